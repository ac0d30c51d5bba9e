// The registry of the current fighters (see fighter.h).
#include "game/combat/fighter.h"

#include <algorithm>

#include "game/combat/fighter_controller.h"

namespace game {

std::vector<FighterController*> Fighter::MinionsSnapshot() {
  std::vector<FighterController*> out;
  out.reserve(Minions.size());
  for (const auto& m : Minions)
    if (FighterController* fc = m.Get()) out.push_back(fc);
  return out;
}

bool Fighter::HasMinion(const FighterController* fc) {
  return std::any_of(Minions.begin(), Minions.end(), [fc](const auto& m) { return m.Get() == fc; });
}

void Fighter::AddMinion(FighterController* fc) {
  if (fc && !HasMinion(fc)) Minions.emplace_back(fc);
}

void Fighter::RemoveMinion(const FighterController* fc) {
  // Destroyed minions read as null; drop them too so the list never grows stale.
  Minions.erase(std::remove_if(Minions.begin(), Minions.end(),
                               [fc](const auto& m) { return m.Get() == nullptr || m.Get() == fc; }),
                Minions.end());
}

void Fighter::Reset() {
  Player.Reset();
  Opponent.Reset();
  Minions.clear();
  IsResurrectionEnabled = false;
}

}  // namespace game
