// Avatar files and bone lookup under a character's object.
#include "engine/animation/avatar.h"

#include "engine/animation/json_read.h"
#include "engine/core/object.h"

namespace engine {
namespace {

// Depth first: a child is tested before its own subtree, and that subtree before the next sibling,
// so of two objects with the same name the one in the earlier branch wins, even when the other is
// nearer the root. `t` itself is not tested.
Transform* FindByName(Transform& t, std::string_view name) {
  for (Transform* child : t.Children()) {
    if (child->gameObject().Name() == name) return child;
    if (Transform* found = FindByName(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

AvatarLoad LoadAvatar(const nlohmann::json& doc, const std::string& name) {
  using namespace jsonread;
  Context ctx;
  auto avatar = std::make_shared<AvatarDef>();
  avatar->name = name;
  if (!OnlyKeys(doc, "", {"bones"}, ctx)) return {nullptr, ctx.error};
  auto bones = doc.find("bones");
  if (bones == doc.end() || !bones->is_object()) return {nullptr, "/bones: expected an object of bone name to path"};
  for (auto it = bones->begin(); it != bones->end(); ++it) {
    const HumanBone b = HumanBoneFromName(it.key());
    if (b == HumanBone::None) return {nullptr, "/bones/" + it.key() + ": unknown bone \"" + it.key() + "\""};
    // Bones the file doesn't list keep their empty path; one bad entry refuses the whole file.
    if (!String(*it, At("/bones", it.key()), avatar->paths[size_t(b)], ctx)) return {nullptr, ctx.error};
  }
  return {std::move(avatar), {}};
}

Transform* FindBone(Transform& root, const AvatarDef* avatar, HumanBone bone) {
  const int i = int(bone);
  if (i < 0 || i >= kHumanBoneCount) return nullptr;
  if (avatar) {
    const std::string& path = avatar->paths[size_t(i)];
    // No fallback to the name search: a bone the avatar leaves out is null even if a descendant
    // bears its name.
    return path.empty() ? nullptr : root.Find(path);
  }
  return FindByName(root, HumanBoneName(bone));
}

}  // namespace engine
