// An equipment item held by a fighter: the slots of the current items of both sides and the values
// the fighters read when they strike with it or throw it away.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class GameObject;
}

namespace game {

// Whose item it is.
enum class TargetType : int32_t { Player = 0, Opponent = 1 };

class EquipmentPlacer : public engine::Component {
 public:
  static inline engine::Handle<EquipmentPlacer> CurrentPlayerEquipment;
  static inline engine::Handle<EquipmentPlacer> CurrentOpponentEquipment;

  TargetType target = TargetType::Player;                              // set on the template before copying
  int extraPowerPercent = 0;                                           // damage bonus in percent
  bool destroyable = false;                                            // removed at a scene change
  std::vector<engine::Handle<engine::GameObject>> deformationObjects;  // looks, intact to most worn
};

}  // namespace game
