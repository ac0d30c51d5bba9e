// The key-hint line (see key_hint.h).
#include "game/ui/key_hint.h"

#include <string>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "engine/ui/text.h"
#include "game/core/player_prefs.h"

namespace game {
namespace {

// Keeps a line of key hints in step with a bit mask of the entries already used. OnStart loads the
// mask, OnUpdate adds bits and stores it only when it changed, and Show turns it into text through
// LineFor. Bit i stands for row i of the table, so reordering the rows changes what a stored mask
// means.
struct Entry {
  engine::Key key, alternate;
  const char* label;
};
constexpr Entry kEntryKeys[KeyHint::kEntries] = {{engine::Key::X, engine::Key::J, "X or J punch"},
                                                 {engine::Key::O, engine::Key::K, "O or K kick"},
                                                 {engine::Key::Space, engine::Key::L, "Space guard"},
                                                 {engine::Key::Enter, engine::Key::None, "Enter start"}};

}  // namespace

std::string KeyHint::LineFor(int32_t usedMask) {
  std::string line;
  for (int i = 0; i < kEntries; ++i) {
    // Mask 5 (bits 0 and 2) gives "keys: O or K kick   Enter start": the prefix goes before the
    // first entry kept, whichever that is.
    if (usedMask & (1 << i)) continue;
    line += line.empty() ? "keys: " : "   ";
    line += kEntryKeys[i].label;
  }
  return line;
}

void KeyHint::OnStart() {
  if (!text) text = GetComponent<engine::Text>();
  // Stray stored bits are dropped, or the comparison with kAllUsed could never succeed.
  used_ = PlayerPrefs().GetInt(kStoreKey, 0) & kAllUsed;
  Show();
}

void KeyHint::OnUpdate() {
  if (used_ == kAllUsed) return;
  const engine::InputSystem& input = world().GetSystem<engine::InputSystem>();
  int32_t used = used_;
  for (int i = 0; i < kEntries; ++i) {
    const Entry& e = kEntryKeys[i];
    if (input.GetKeyDown(e.key) || (e.alternate != engine::Key::None && input.GetKeyDown(e.alternate))) used |= 1 << i;
  }
  if (used == used_) return;
  used_ = used;
  PlayerPrefs().SetInt(kStoreKey, used_);
  Show();
}

void KeyHint::Show() {
  engine::Text* t = text.Get();
  if (!t) return;
  const std::string line = LineFor(used_);
  t->SetText(line);
  if (line.empty()) t->SetEnabled(false);
}

namespace {
const engine::Registration<KeyHint> kKeyHint("KeyHint", [](auto& t) { t.Field("text", &KeyHint::text); });
}  // namespace

}  // namespace game
