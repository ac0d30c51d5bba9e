// Instructions per operation, counted by callgrind. Times on a shared machine move by a factor of two
// from one run to the next; the instructions a piece of code carries out do not, so goals whose
// time ratio sits within that noise are stated in instructions (the kernel here offers no hardware
// counters). A program with counted cases takes `--instructions`: run under
//   valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=F
// it runs each case once with collection on and dumps it as its own part (F.1, F.2, ...), labelled
// "NAME OPS"; bench_report divides each part's total by OPS and shows it as the case's `instr/op`.
#pragma once

#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace bench {

inline bool WantsInstructions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--instructions") == 0) return true;
  return false;
}

// Runs `body`, which carries out `ops` operations of the case `name`, with callgrind collecting.
template <class Body>
void CountInstructions(const std::string& name, long long ops, Body&& body) {
  const std::string label = name + " " + std::to_string(ops);
  CALLGRIND_ZERO_STATS;
  CALLGRIND_TOGGLE_COLLECT;
  body();
  CALLGRIND_TOGGLE_COLLECT;
  CALLGRIND_DUMP_STATS_AT(label.c_str());
  if (!RUNNING_ON_VALGRIND) std::fprintf(stderr, "%s: not under callgrind, nothing counted\n", label.c_str());
}

}  // namespace bench
