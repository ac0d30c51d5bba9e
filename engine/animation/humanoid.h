// The humanoid skeleton every fighter shares: the bones clips key and the game asks for by name
// (the striking hand, the head a stun effect sits on, the toes a dust puff leaves from). Bone names
// in content are the enumerator names ("LeftUpperArm"); fields of type HumanBone read a name.
#pragma once

#include <string_view>

#include "engine/core/fields.h"

namespace engine {

enum class HumanBone : int {
  Hips,
  Spine,
  Chest,
  UpperChest,
  Neck,
  Head,
  LeftShoulder,
  LeftUpperArm,
  LeftLowerArm,
  LeftHand,
  RightShoulder,
  RightUpperArm,
  RightLowerArm,
  RightHand,
  LeftUpperLeg,
  LeftLowerLeg,
  LeftFoot,
  LeftToes,
  RightUpperLeg,
  RightLowerLeg,
  RightFoot,
  RightToes,
  Count,
  None = -1,
};

inline constexpr int kHumanBoneCount = int(HumanBone::Count);

// "LeftUpperArm" for HumanBone::LeftUpperArm; "None" for None or an out-of-range value.
std::string_view HumanBoneName(HumanBone bone);
// The bone of that name, or None.
HumanBone HumanBoneFromName(std::string_view name);
// The parent in the humanoid hierarchy (Hips has none). Used for a default rig's layout.
HumanBone HumanBoneParent(HumanBone bone);

// Fields of bone type read a bone name, or an integer for data written before names were used.
template <>
struct FieldCodec<HumanBone> {
  static const char* Kind() { return "bone"; }
  static bool Read(HumanBone& v, const nlohmann::json& j, LoadContext& ctx);
  static nlohmann::json Show(HumanBone v) { return std::string(HumanBoneName(v)); }
};

}  // namespace engine
