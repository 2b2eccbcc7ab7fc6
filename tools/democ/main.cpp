// democ: the demonstration compiler (see README.md beside this file).
//
//   democ [--res DIR] FILE.demo [-o OUT.log]   compile one source
//   democ --all ROOT                           demos/*.demo -> res/log/*.log
//   democ --check ROOT                         fails when a res/log file is
//                                              stale against its source
//   democ --decompile IN.log [R L] [-o OUT]    a recording as a source
//   democ --summary IN.log                     length and events of a recording
//
// Every compiled recording is reported with its length and events.
#include <dirent.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "democ.h"
#include "registry.h"

void Fail(const char *format, ...) {
  va_list args;
  va_start(args, format);
  fputs("democ: ", stderr);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
  exit(1);
}

namespace {
void Usage() {
  fputs("usage: democ [--res DIR] FILE.demo [-o OUT.log]\n"
        "       democ --all ROOT | --check ROOT\n"
        "       democ --decompile IN.log [R L] [-o OUT.demo]\n"
        "       democ --summary IN.log\n",
        stderr);
  exit(2);
}

bool ReadFile(const std::string &name, Bytes &bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void WriteFile(const std::string &name, const void *data, size_t size) {
  std::string temp = name + ".tmp";
  FILE *f = fopen(temp.c_str(), "wb");
  if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) Fail("cannot write %s", temp.c_str());
  if (rename(temp.c_str(), name.c_str()) != 0) Fail("cannot write %s", name.c_str());
}

// The sources of ROOT/demos, sorted.
std::vector<std::string> Sources(const std::string &root) {
  std::vector<std::string> files;
  std::string dir = root + "/demos";
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 5 && n.compare(n.size() - 5, 5, ".demo") == 0) files.push_back(dir + "/" + n);
    }
    closedir(d);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The recording a source compiles to: res/log/<R><L>.log by its start line,
// which its file name must match, so that no two sources write one file.
std::string LogOf(const std::string &root, const std::string &source, char r, char l) {
  std::string base = source.substr(source.rfind('/') + 1);
  char expected[16];
  snprintf(expected, sizeof expected, "%c%c.demo", r, l);
  if (base != expected) Fail("%s starts %c %c: its name must be %s", source.c_str(), r, l, expected);
  return root + "/res/log/" + std::string(expected, 2) + ".log";
}
}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) Usage();
  std::string out;
  for (size_t i = 0; i + 1 < args.size(); i++)
    if (args[i] == "-o") {
      out = args[i + 1];
      args.erase(args.begin() + i, args.begin() + i + 2);
      break;
    }
  if (args[0] == "--all" || args[0] == "--check") {
    if (args.size() != 2) Usage();
    bool check = args[0] == "--check";
    const std::string &root = args[1];
    std::vector<std::string> sources = Sources(root);
    int stale = 0;
    for (const std::string &source : sources) {
      char r, l;
      Bytes bytes = CompileDemo(source, root + "/res", &r, &l);
      std::string log = LogOf(root, source, r, l);
      printf("%s: %s\n", source.c_str(), SummaryText(Summarise(bytes)).c_str());
      if (check) {
        Bytes shipped;
        if (!ReadFile(log, shipped) || shipped != bytes) {
          fprintf(stderr, "%s is stale against %s: run democ --all %s\n", log.c_str(), source.c_str(), root.c_str());
          stale++;
        }
      } else {
        WriteFile(log, bytes.data(), bytes.size());
      }
    }
    // A recording whose source is gone is stale as well.
    if (check)
      if (DIR *d = opendir((root + "/res/log").c_str())) {
        while (dirent *e = readdir(d)) {
          std::string n = e->d_name;
          if (n.size() != 6 || n.compare(2, 4, ".log") != 0) continue;
          std::string source = root + "/demos/" + n.substr(0, 2) + ".demo";
          if (std::find(sources.begin(), sources.end(), source) == sources.end()) {
            fprintf(stderr, "%s/res/log/%s has no source %s\n", root.c_str(), n.c_str(), source.c_str());
            stale++;
          }
        }
        closedir(d);
      }
    return stale ? 1 : 0;
  }
  if (args[0] == "--decompile" || args[0] == "--summary") {
    if (args.size() != 2 && !(args[0] == "--decompile" && args.size() == 4)) Usage();
    Bytes bytes;
    if (!ReadFile(args[1], bytes)) Fail("cannot read %s", args[1].c_str());
    if (args[0] == "--summary") {
      printf("%s: %s\n", args[1].c_str(), SummaryText(Summarise(bytes)).c_str());
      return 0;
    }
    std::string base = args[1].substr(args[1].rfind('/') + 1);
    char r = args.size() == 4 ? args[2][0] : base[0], l = args.size() == 4 ? args[3][0] : base.size() > 1 ? base[1] : 0;
    if (!IsVentilatorCode(r) || !strchr("eg", l) || !l)
      Fail("which ventilator and language? give them: democ --decompile %s R L", args[1].c_str());
    std::string text = DecompileRecording(bytes, r, l);
    if (out.empty()) fputs(text.c_str(), stdout);
    else WriteFile(out, text.data(), text.size());
    return 0;
  }
  std::string res = "res";
  if (args[0] == "--res") {
    if (args.size() < 3) Usage();
    res = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 1) Usage();
  char r, l;
  Bytes bytes = CompileDemo(args[0], res, &r, &l);
  printf("%s: %s\n", args[0].c_str(), SummaryText(Summarise(bytes)).c_str());
  if (!out.empty()) WriteFile(out, bytes.data(), bytes.size());
  return 0;
}
