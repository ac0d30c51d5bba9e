// The damage rule of one blow (see damage_rule.h).
#include "game/combat/damage_rule.h"

#include <algorithm>

namespace game {

float FatigueFactor(const DamageInput& in) {
  float c = std::min(1.0f, in.victimCondition);
  if (!in.victimDefending) {
    c *= 0.5f;
  } else if (in.victimIsOpponent && !in.victimIsBoss) {
    c *= 0.6f;
  } else if (in.opponentDifficulty == 2) {
    c *= 0.8f;
  }
  return std::min(1.0f, 1.0f - c + 0.25f);
}

float HitDamage(const DamageInput& in) {
  float d = FatigueFactor(in) * in.hitRate * float(in.power);
  if (in.attackDoubled) d *= 1.5f;
  if (in.victimIsOpponent) {
    if (in.playerHasEquipment) d += d * float(in.equipmentExtraPowerPercent) / 100.0f;
    if (in.setEasierOnLost) d += d * float(in.playerLoseLevel) * 0.15f;
    if (in.evenEasier) d += d * 0.15f;
  } else if (in.setEasierOnLost) {
    d += d * float(in.playerLoseLevel) * -0.2f;
    // From a streak of five on the factor 1 - 0.2 n would turn blows into healing past the
    // capacity; a blow that does nothing is as easy as the game gets.
    d = std::max(0.0f, d);
  }
  return d;
}

}  // namespace game
