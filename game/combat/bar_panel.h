// The finish-him panel's flag that the combo predictor reads: while the panel waits for its tap,
// every player input is refused. The panel itself (its bar, button and texts) builds on this.
#pragma once

namespace game {

class BarPanel {
 public:
  // The panel is open and waits for the tap.
  static inline bool WaitingForBarTap = false;
};

}  // namespace game
