// Registration of the equipment item's content fields.
#include "game/shop/equipment_placer.h"

#include "engine/core/fields.h"

namespace game {
namespace {
const engine::Registration<EquipmentPlacer> kEquipmentPlacer("EquipmentPlacer", [](auto& t) {
  t.Field("target", &EquipmentPlacer::target);
  t.Field("extraPowerPercent", &EquipmentPlacer::extraPowerPercent);
  t.Field("destroyable", &EquipmentPlacer::destroyable);
  t.Field("deformationObjects", &EquipmentPlacer::deformationObjects);
});
}  // namespace
}  // namespace game
