// An equipment item held by a fighter: the slots of the current items of both sides and the values
// the fighters read when they strike with it or throw it away.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class GameObject;
}

namespace game {

class EquipmentPlacer : public engine::Component {
 public:
  static inline engine::Handle<EquipmentPlacer> CurrentPlayerEquipment;
  static inline engine::Handle<EquipmentPlacer> CurrentOpponentEquipment;

  int extraPowerPercent = 0;                                           // damage bonus in percent
  bool destroyable = false;                                            // removed at a scene change
  std::vector<engine::Handle<engine::GameObject>> deformationObjects;  // looks, intact to most worn
};

}  // namespace game
