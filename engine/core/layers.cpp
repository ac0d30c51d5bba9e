// The layer table. The built-in names are the ones the game and its content rely on.
#include "engine/core/layers.h"

#include <array>

namespace engine::Layers {
namespace {

// Keeps the 32 layer names in one table, filled on first use, which name lookups and masks search
// in index order and Define rewrites in place.
std::array<std::string, kCount>& Table() {
  static std::array<std::string, kCount> table = [] {
    std::array<std::string, kCount> t{};
    t[0] = "Default";
    t[1] = "TransparentFX";
    t[2] = "Ignore Raycast";
    t[3] = "Environment";
    t[4] = "Player";
    t[5] = "UI";
    t[6] = "Opponent";
    t[7] = "Portrait";
    t[8] = "Shop";
    t[9] = "Effects";
    return t;
  }();
  return table;
}

}  // namespace

int NameToLayer(std::string_view name) {
  const auto& t = Table();
  // Unnamed slots are skipped, so an empty name gives -1; of two equal names the lower index wins.
  for (int i = 0; i < kCount; ++i)
    if (!t[size_t(i)].empty() && t[size_t(i)] == name) return i;
  return -1;
}

const std::string& LayerToName(int layer) {
  static const std::string empty;
  return layer >= 0 && layer < kCount ? Table()[size_t(layer)] : empty;
}

void Define(int layer, std::string name) {
  if (layer >= 0 && layer < kCount) Table()[size_t(layer)] = std::move(name);
}

LayerMask GetMask(std::initializer_list<std::string_view> names) {
  LayerMask mask = 0;
  // An unknown name comes back as -1, for which MaskOf gives no bit; "Player" and "UI" give 16 |
  // 32 = 48.
  for (auto n : names) mask |= MaskOf(NameToLayer(n));
  return mask;
}

}  // namespace engine::Layers
