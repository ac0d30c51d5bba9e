// The keyboard hint line of the desktop build: "keys: X or J punch   O or K kick   Space guard   Enter
// start", each entry shown until the player has pressed one of its keys once. The keys used so far
// are stored (the store's "KeyHintKeysUsed", a bit per entry), so a player who knows the keys never
// sees the line again, and one who has only punched is still told about kick, guard and start. The
// line hides itself once every entry is used.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Text;
}

namespace game {

class KeyHint : public engine::Component {
 public:
  static constexpr const char* kStoreKey = "KeyHintKeysUsed";
  static constexpr int kEntries = 4;
  static constexpr int32_t kAllUsed = (1 << kEntries) - 1;

  engine::Handle<engine::Text> text;  // default: the Text on this object

  void OnStart() override;
  void OnUpdate() override;

  // The line for the entries not yet used ("" when all are).
  static std::string LineFor(int32_t usedMask);

 private:
  void Show();
  int32_t used_ = 0;
};

}  // namespace game
