// The game executable's command line: every option, its help line and its checks. Every refusal is
// one line on stderr naming the option and what it accepts, with exit code 2 (docs/headless.md has
// the table of exit codes).
#pragma once

#include <optional>

#include "app/options.h"

namespace app {

// The exit codes of the game executable.
inline constexpr int kExitOk = 0;
inline constexpr int kExitStartFailed = 1;   // the content could not start, or a requested file could not be written
inline constexpr int kExitRefused = 2;       // the command line, the script or the answers file was refused
inline constexpr int kExitWaitTimedOut = 3;  // a script's waitEvent timed out

// The largest --frames: about nineteen days of game time at 60 frames a second.
inline constexpr int64_t kMaxFrames = 100'000'000;

// Parses and checks the command line. Returns the exit code when the program should end now (help,
// version, or a refusal already printed), nothing when it should run with `options`.
std::optional<int> ParseCommandLine(int argc, char** argv, Options& options);

}  // namespace app
