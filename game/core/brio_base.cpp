// The scene components' event base.
#include "game/core/brio_base.h"

namespace game {

void BrioBase::OnDisable() { DropEvents(); }

// Through the virtual slot, so a derived disable handling runs again; the drop finds nothing left
// when the disable before already dropped.
void BrioBase::OnDestroy() { OnDisable(); }

}  // namespace game
