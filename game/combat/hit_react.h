// Where a blow lands and which reaction the struck fighter plays. The value is written as is into
// the fighter's animation integer "GetHitIndex", so the numbers are part of the animation content.
#pragma once

#include <cstdint>

namespace game {

enum class HitReact : int32_t {
  Guard = -2,   // guarded block
  KO = -1,      // knock-out
  Kafa = 0,     // head
  Karin = 1,    // belly
  Tepeden = 2,  // from above
  SagAlt = 3,   // right, low
  SolAlt = 4,   // left, low
  SagOrta = 5,  // right, middle
  SolOrta = 6,  // left, middle
  SagUst = 7,   // right, high
  SolUst = 8,   // left, high
  OnOrta = 9,   // front, middle
};

// The reaction's name as the animation content spells its states ("Kafa", "Guard", ...).
const char* HitReactName(HitReact react);

}  // namespace game
