// The balancing simulator: the bot plays the real headless game from a fresh save at several skills,
// over many seeds and both groups of "adaptive_difficulty", each run a process of its own (as many
// at once as there are cores), until it has won a level or played a number of rounds. It shows a
// progress bar with the time left, stops on Ctrl-C keeping the runs it finished, and writes the raw
// rows (rounds.csv), a table per level (levels.csv), one line per run (runs.csv) and a
// self-contained HTML report of the difficulty and economy curves (report.html). docs/simulator.md.
#pragma once

#include "app/options.h"

namespace app {

// `self` is the program's own path (argv[0]), started again for every run.
int RunSimulation(const Options& options, const char* self);

}  // namespace app
