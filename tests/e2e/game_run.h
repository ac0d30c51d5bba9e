// Runs the real game executable for end-to-end tests: arguments in, exit code and both output
// streams out (kept as files in a folder of the test's).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace e2e {

struct GameRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs BRIO_GAME_EXE with the arguments (and `env`, "NAME=value ..." put before it); its output
// streams go to files in outDir.
inline GameRun RunGame(const std::vector<std::string>& args, const std::string& outDir, const std::string& env = "") {
  std::string cmd = (env.empty() ? "" : "env " + env + " ") + Quote(BRIO_GAME_EXE);
  for (const std::string& a : args) cmd += " " + Quote(a);
  const std::string outFile = outDir + "/stdout.txt";
  const std::string errFile = outDir + "/stderr.txt";
  cmd += " >" + Quote(outFile) + " 2>" + Quote(errFile) + " </dev/null";
  GameRun run;
  const int status = std::system(cmd.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  run.out = testsupport::ReadFile(outFile);
  run.err = testsupport::ReadFile(errFile);
  return run;
}

}  // namespace e2e
