// A fighter's levels, health and power: a plain value record copied by value, one per FighterData.
// Health is fractional because blows subtract single-precision damage; capacity and power are whole.
#pragma once

namespace game {

struct AttributeData {
  int powerLevel = 0;       // the player's: the persisted power upgrade level
  int healthLevel = 0;      // the player's: the persisted health upgrade level
  int healthCapacity = 0;   // maximum health
  float healthCurrent = 0;  // 0 .. healthCapacity; below 1 the fighter counts as beaten
  int powerCurrent = 0;     // the base amount of one blow before its per-hit factors

  template <class B>
  static void DescribeFields(B& b) {
    b.Field("powerLevel", &AttributeData::powerLevel);
    b.Field("healthLevel", &AttributeData::healthLevel);
    b.Field("healthCapacity", &AttributeData::healthCapacity);
    b.Field("healthCurrent", &AttributeData::healthCurrent);
    b.Field("powerCurrent", &AttributeData::powerCurrent);
  }
};

}  // namespace game
