// Names and the parent table of the humanoid bones.
#include "engine/animation/humanoid.h"

#include <array>

#include "engine/core/text_file.h"

namespace engine {
namespace {

// Translates humanoid bones to and from their content names and finds their parents, using two
// tables indexed by the enumerator's integer value. Both tables must therefore follow the order of
// HumanBone exactly. Name and parent lookups check the range and index directly, while name to
// bone is a linear scan that the field codec reuses for text.
constexpr std::array<std::string_view, kHumanBoneCount> kNames = {
    "Hips",          "Spine",         "Chest",        "UpperChest",   "Neck",          "Head",
    "LeftShoulder",  "LeftUpperArm",  "LeftLowerArm", "LeftHand",     "RightShoulder", "RightUpperArm",
    "RightLowerArm", "RightHand",     "LeftUpperLeg", "LeftLowerLeg", "LeftFoot",      "LeftToes",
    "RightUpperLeg", "RightLowerLeg", "RightFoot",    "RightToes",
};

// An entry left out at the end would still compile and become zero, which is Hips. Each parent has
// a lower index than its children.
constexpr std::array<HumanBone, kHumanBoneCount> kParents = {
    HumanBone::None,          HumanBone::Hips,          HumanBone::Spine,      HumanBone::Chest,
    HumanBone::UpperChest,    HumanBone::Neck,          HumanBone::UpperChest, HumanBone::LeftShoulder,
    HumanBone::LeftUpperArm,  HumanBone::LeftLowerArm,  HumanBone::UpperChest, HumanBone::RightShoulder,
    HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::Hips,       HumanBone::LeftUpperLeg,
    HumanBone::LeftLowerLeg,  HumanBone::LeftFoot,      HumanBone::Hips,       HumanBone::RightUpperLeg,
    HumanBone::RightLowerLeg, HumanBone::RightFoot,
};

}  // namespace

std::string_view HumanBoneName(HumanBone bone) {
  const int i = int(bone);
  if (i < 0 || i >= kHumanBoneCount) return "None";
  return kNames[size_t(i)];
}

HumanBone HumanBoneFromName(std::string_view name) {
  for (int i = 0; i < kHumanBoneCount; ++i)
    if (kNames[size_t(i)] == name) return HumanBone(i);
  return HumanBone::None;
}

HumanBone HumanBoneParent(HumanBone bone) {
  const int i = int(bone);
  if (i < 0 || i >= kHumanBoneCount) return HumanBone::None;
  return kParents[size_t(i)];
}

bool FieldCodec<HumanBone>::Read(HumanBone& v, const nlohmann::json& j, LoadContext& ctx) {
  if (j.is_number_integer()) {
    // The range starts at -1 so None can be given as a number; with 22 bones the highest accepted
    // is 21, RightToes.
    const std::optional<int64_t> i = JsonInteger(j, -1, kHumanBoneCount - 1);
    if (!i) return ctx.Fail("no bone numbered " + j.dump()), false;
    v = HumanBone(*i);
    return true;
  }
  if (!j.is_string()) return ctx.Fail("expected a bone name"), false;
  const std::string name = j.get<std::string>();
  const HumanBone b = HumanBoneFromName(name);
  // None comes back both for an unknown name and for the literal "None", so the text itself must
  // tell them apart. On failure v keeps its old value.
  if (b == HumanBone::None && name != "None") return ctx.Fail("unknown bone \"" + name + "\""), false;
  v = b;
  return true;
}

}  // namespace engine
