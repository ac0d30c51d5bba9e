// The hit-text counters that the fighters advance at every hit moment: the combo texts pick the
// instance whose order matches the count, so the counters run for the whole run.
#pragma once

namespace game {

class ComboCountUI {
 public:
  // The player's hit moments so far.
  static inline int uiCount = 0;
  // The hit moments of every other fighter so far.
  static inline int guardCount = 0;
};

}  // namespace game
