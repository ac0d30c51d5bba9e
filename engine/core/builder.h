// Builds objects from scene and template files. Everything is built staged (no moments run) and
// checked completely first: a file with any fault (unknown key, type or field, a value of the wrong
// type, a dangling reference, a missing or recursive template) is refused as a whole, with the file
// and the JSON place of the first fault, and nothing of it reaches the world.
//
// Scene file:    { "objects": [ <object>, ... ] }
// Template file: { "root": <object> }
// <object>:      { "name", "tag", "layer", "active", "position", "rotation" (Euler degrees), "scale",
//                  "components": [ { "type": "Name", "enabled": bool, <field>: <value>, ... } ],
//                  "children": [ <object>, ... ] }
//            or  { "template": "Resource/Path", <the same keys, overriding the template root's>,
//                  "overrides": { "<path in the template>": { "<Type>": { <field>: <value> } } } }
// Override paths name the template's own objects (not children the instance adds), each object once.
// References are paths: in a scene from a root object ("Arena/Path"), in a template from its root
// ("" is the root itself, "Hand/Spark" a descendant); a template's own references stay inside it.
// Limits: an object sits at most kMaxObjectDepth levels below its root (templates included), and
// templates nest at most kMaxTemplateDepth deep; deeper content is refused with its place.
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class World;

inline constexpr int kMaxObjectDepth = 64;
inline constexpr int kMaxTemplateDepth = 16;

struct BuildResult {
  bool ok = false;
  std::string error;                                 // "<file>: <place>: <reason>"
  std::vector<std::unique_ptr<GameObject>> objects;  // every object built, staged
  std::vector<GameObject*> roots;
};

BuildResult BuildScene(World& world, const nlohmann::json& doc, const std::string& file);
BuildResult BuildTemplate(World& world, const nlohmann::json& doc, const std::string& file);

}  // namespace engine
