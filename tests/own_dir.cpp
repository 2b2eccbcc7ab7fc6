// Every test process works in a folder of its own: ctest runs the cases of
// the suite side by side, and many of them write files of fixed names
// (foto0001.pcx, plot0001.dat, scripts, res/ trees) into the working
// directory. The folder is removed when the process ends.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
std::filesystem::path OwnDir;
pid_t Owner;  // a death test's forked child must not remove its parent's folder

void RemoveOwnDir() {
  if (getpid() != Owner) return;
  std::error_code ignored;
  std::filesystem::current_path(OwnDir.parent_path(), ignored);
  std::filesystem::remove_all(OwnDir, ignored);
}

struct OwnWorkingDirectory {
  OwnWorkingDirectory() {
    Owner = getpid();
    OwnDir = std::filesystem::current_path() / ("run-" + std::to_string(Owner));
    std::filesystem::create_directories(OwnDir);
    std::filesystem::current_path(OwnDir);
    atexit(RemoveOwnDir);
  }
} TheOwnWorkingDirectory;
}  // namespace
