// Humanoid avatars: which object under an animated character is which bone. An avatar file
// (content/animation/avatars/<Name>.json, { "bones": { "Hips": "Rig/Hips", ... } }) names a path
// per bone; without one, each bone is the first descendant named after it ("Hips", "LeftHand").
// Avatars are shared definitions: binding them to objects is the animator's job (Rebind).
#pragma once

#include <array>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/animation/humanoid.h"

namespace engine {

class Transform;

struct AvatarDef {
  std::string name;
  std::array<std::string, kHumanBoneCount> paths;  // empty: the bone is not in this rig
};

struct AvatarLoad {
  std::shared_ptr<const AvatarDef> avatar;
  std::string error;
};
AvatarLoad LoadAvatar(const nlohmann::json& doc, const std::string& name);

// The transform of a bone under `root`: by the avatar's path, or (no avatar) the first descendant,
// depth first, named after the bone. Null when the rig has no such bone.
Transform* FindBone(Transform& root, const AvatarDef* avatar, HumanBone bone);

}  // namespace engine
