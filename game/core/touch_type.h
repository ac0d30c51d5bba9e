// The input identifiers carried by PlayerInputDecided and OpponentInputDecided, and the input keys of
// the combo tables. Only Tap and TapAndHold become attacks; Defence is the guard.
#pragma once

#include <cstdint>

namespace game {

enum class TouchType : int32_t {
  Defence = -1,
  FalseInput = 0,
  Tap = 1,
  TapAndHold = 2,
  SwipeUp = 3,
  SwipeDown = 4,
  SwipeRight = 5,
  SwipeLeft = 6,
  SwipeUpRight = 7,
  SwipeUpLeft = 8,
  SwipeDownRight = 9,
  SwipeDownLeft = 10,
};

}  // namespace game
