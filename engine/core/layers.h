// Named layers (0..31) and layer masks. Physics ray casts and camera culling select by mask.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

using LayerMask = uint32_t;

namespace Layers {

inline constexpr int kCount = 32;
inline constexpr int kDefault = 0;
inline constexpr LayerMask kEverything = 0xffffffffu;

// The layer's index, or -1 for an unknown name.
int NameToLayer(std::string_view name);
// The layer's name, or "" for an unnamed index.
const std::string& LayerToName(int layer);
// Names a layer (content may add its own beyond the built-in ones).
void Define(int layer, std::string name);
// The mask of the named layers; unknown names are ignored.
LayerMask GetMask(std::initializer_list<std::string_view> names);
inline LayerMask MaskOf(int layer) { return layer >= 0 && layer < kCount ? (1u << layer) : 0u; }

}  // namespace Layers
}  // namespace engine
