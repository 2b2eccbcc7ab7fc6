// Runs the real program headless on a script and collects what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

struct ScriptResult {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
  // "name value" lines of print, by name (the last one wins).
  std::map<std::string, std::string> values;
};

// Writes the script to a file named after the test and runs
// pulmo --script FILE --headless [extra] in the test's working directory.
inline ScriptResult RunScript(const std::string &name, const std::string &script,
                              const std::string &extra = "") {
  std::string file = name + ".pls";
  std::ofstream(file) << script;
  std::string outFile = name + ".out", errFile = name + ".err";
  std::string cmd = std::string(PULMO_EXE) + " --script " + file + " --headless " + extra +
                    " >" + outFile + " 2>" + errFile;
  int status = std::system(cmd.c_str());
  ScriptResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::stringstream so, se;
  so << std::ifstream(outFile).rdbuf();
  se << std::ifstream(errFile).rdbuf();
  r.out = so.str();
  r.err = se.str();
  std::istringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    size_t blank = line.find(' ');
    if (blank != std::string::npos) r.values[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return r;
}
