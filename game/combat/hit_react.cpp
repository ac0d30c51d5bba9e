// Names of the hit reactions, as the fighters' reaction states are named.
#include "game/combat/hit_react.h"

namespace game {

// Turns a reaction into a fixed string literal, so the caller never frees it. The switch has no
// default, which lets compilers that check enum switches report a new enumerator without a name.
const char* HitReactName(HitReact react) {
  switch (react) {
    case HitReact::Guard:
      return "Guard";
    case HitReact::KO:
      return "KO";
    case HitReact::Kafa:
      return "Kafa";
    case HitReact::Karin:
      return "Karin";
    case HitReact::Tepeden:
      return "Tepeden";
    case HitReact::SagAlt:
      return "SagAlt";
    case HitReact::SolAlt:
      return "SolAlt";
    case HitReact::SagOrta:
      return "SagOrta";
    case HitReact::SolOrta:
      return "SolOrta";
    case HitReact::SagUst:
      return "SagUst";
    case HitReact::SolUst:
      return "SolUst";
    case HitReact::OnOrta:
      return "OnOrta";
  }
  // Reached only by a number outside the enumerators, cast to HitReact.
  return "Unknown";
}

}  // namespace game
