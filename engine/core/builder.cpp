// Scene and template files to staged objects. See builder.h for the format.
#include "engine/core/builder.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/fields.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/core/world.h"

namespace engine {
namespace {

using nlohmann::json;

// Turns scene and template JSON into a tree of objects owned by a BuildResult. Builder recurses
// through the descriptions, and a template instance pulls in another document, which gets a
// FileContext of its own for its place, error and path scope. References are only queued while
// objects are made and run as fixes later: a template's once its root is built, a scene's after
// its last root. The first failure unwinds the recursion through null or false returns, and the
// entry functions then empty the result and put the file name before the error.
class FileContext final : public LoadContext {
 public:
  GameObject* ResolvePath(std::string_view path) override {
    if (templateRoot) {
      if (path.empty() || path == ".") return templateRoot;
      Transform* t = templateRoot->transform().Find(path);
      return t ? &t->gameObject() : nullptr;
    }
    // For "Arena/Path" the root name is "Arena" and Find gets "Path". Without a slash the whole
    // path is the root's name.
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (GameObject* root : *sceneRoots) {
      if (root->Name() != rootName) continue;
      if (slash == std::string_view::npos) return root;
      // If this root lacks the rest of the path the search goes on, so a later root of the same
      // name can still match.
      if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    }
    return nullptr;
  }
  void Defer(std::function<void()> fix) override { fixes.push_back(std::move(fix)); }

  // Runs the fixes in the order they were deferred and stops at the first failure; the queue is
  // emptied either way.
  bool RunFixes() {
    for (size_t i = 0; i < fixes.size() && !Failed(); ++i) fixes[i]();
    fixes.clear();
    return !Failed();
  }

  std::string file;
  // Stays null in a scene, and in a template until its objects are made. ResolvePath picks the
  // scope by it, so it must be set before a template's fixes run, as sceneRoots is null there.
  GameObject* templateRoot = nullptr;
  std::vector<GameObject*>* sceneRoots = nullptr;
  std::vector<std::function<void()>> fixes;
};

class Builder {
 public:
  Builder(World& world, BuildResult& result) : world_(world), result_(result) {}

  // Returns the object with its whole subtree built, or null with the reason in ctx. depth counts
  // nested templates, not parents, so children get it unchanged.
  GameObject* BuildObject(const json& desc, Transform* parent, FileContext& ctx, const std::string& place, int depth) {
    ctx.place = place;
    if (!desc.is_object()) return Fail(ctx, "expected an object description");
    int level = 0;
    // Counts ancestors: a root has 0, its child 1. A template's root already hangs under the
    // instance's parent, so the count runs on across templates.
    for (const Transform* t = parent; t; t = t->Parent()) ++level;
    if (level >= kMaxObjectDepth)
      return Fail(ctx, "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    if (desc.contains("template")) return BuildInstance(desc, parent, ctx, place, depth);
    for (auto it = desc.begin(); it != desc.end(); ++it) {
      static const char* kKeys[] = {"name",     "tag",   "layer",      "active",  "position",
                                    "rotation", "scale", "components", "children"};
      if (!Known(it.key(), kKeys)) {
        ctx.place = place + "/" + it.key();
        return Fail(ctx, "unknown key \"" + it.key() + "\"");
      }
    }
    // A name that is not a string is refused by ApplyProps, with its place.
    const auto name = desc.find("name");
    GameObject* obj =
        NewObject(name != desc.end() && name->is_string() ? name->get<std::string>() : "GameObject", parent);
    if (!ApplyProps(*obj, desc, ctx, place)) return nullptr;
    if (!AddComponents(*obj, desc, ctx, place)) return nullptr;
    if (!BuildChildren(*obj, desc, ctx, place, depth)) return nullptr;
    return obj;
  }

  // Returns null so that object builders can return the call itself; bool methods write
  // "Fail(...), false", where the comma operator drops the pointer.
  GameObject* Fail(LoadContext& ctx, std::string reason) {
    ctx.Fail(std::move(reason));
    return nullptr;
  }

  std::deque<FileContext>& contexts() { return contexts_; }
  FileContext& NewContext(std::string file) {
    contexts_.emplace_back();
    contexts_.back().file = std::move(file);
    return contexts_.back();
  }

 private:
  template <size_t N>
  static bool Known(const std::string& key, const char* (&keys)[N]) {
    for (const char* k : keys)
      if (key == k) return true;
    return false;
  }

  // The result owns the object before it is filled in, so a build that fails halfway needs no
  // cleanup here. Moving the unique_ptr leaves the object where it is, so obj stays valid.
  GameObject* NewObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(world_, std::move(name));
    GameObject* obj = owned.get();
    if (parent) {
      obj->transform().SetParent(parent, false);
    }
    result_.objects.push_back(std::move(owned));
    return obj;
  }

  // Touches only what desc names, so an instance's keys replace the template root's values and
  // absent keys keep them. Each step sets the place first, because readers report a fault at
  // whatever place ctx holds.
  bool ApplyProps(GameObject& obj, const json& desc, LoadContext& ctx, const std::string& place) {
    auto at = [&](const char* key) { ctx.place = place + "/" + key; };
    if (desc.contains("name")) {
      at("name");
      std::string name;
      if (!FieldCodec<std::string>::Read(name, desc["name"], ctx)) return false;
      obj.SetName(name);
    }
    if (desc.contains("tag")) {
      at("tag");
      std::string tag;
      if (!FieldCodec<std::string>::Read(tag, desc["tag"], ctx)) return false;
      obj.SetTag(tag);
    }
    if (desc.contains("layer")) {
      at("layer");
      const json& l = desc["layer"];
      // A value that is neither a string nor an integer leaves -1 and meets the same refusal as an
      // unknown name.
      int layer = -1;
      if (l.is_string()) layer = Layers::NameToLayer(l.get<std::string>());
      else if (l.is_number_integer()) layer = l.get<int>();
      if (layer < 0 || layer >= Layers::kCount) return Fail(ctx, "unknown layer " + l.dump()), false;
      obj.SetLayer(layer);
    }
    if (desc.contains("active")) {
      at("active");
      bool active = true;
      if (!FieldCodec<bool>::Read(active, desc["active"], ctx)) return false;
      obj.SetActive(active);
    }
    Transform& t = obj.transform();
    if (desc.contains("position")) {
      at("position");
      Vec3 p;
      if (!FieldCodec<Vec3>::Read(p, desc["position"], ctx)) return false;
      t.SetLocalPosition(p);
    }
    if (desc.contains("rotation")) {
      at("rotation");
      Quat q;
      if (!FieldCodec<Quat>::Read(q, desc["rotation"], ctx)) return false;
      t.SetLocalRotation(q);
    }
    if (desc.contains("scale")) {
      at("scale");
      const json& s = desc["scale"];
      Vec3 scale;
      // One number scales all axes alike: 2 gives (2, 2, 2).
      if (s.is_number()) {
        scale = Vec3(s.get<float>());
      } else if (!FieldCodec<Vec3>::Read(scale, s, ctx)) {
        return false;
      }
      t.SetLocalScale(scale);
    }
    return true;
  }

  // typeKeys is true for entries of a components list, where "type" names the component and is no
  // field. Overrides are keyed by type, so there "type" is looked up like other field names. The
  // component must have a registered type, as Type() is dereferenced.
  bool LoadFields(Component& c, const json& fields, LoadContext& ctx, const std::string& place, bool typeKeys) {
    const ComponentType& type = *c.Type();
    // nlohmann::json keeps object keys sorted, so fields load, and the first fault is found, in
    // key order rather than file order.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      ctx.place = place + "/" + it.key();
      if (typeKeys && it.key() == "type") continue;
      // The flag belongs to Component, not to the type's field table, so it is handled before
      // FindField. On a staged object SetEnabled only stores it.
      if (it.key() == "enabled") {
        bool enabled = true;
        if (!FieldCodec<bool>::Read(enabled, it.value(), ctx)) return false;
        c.SetEnabled(enabled);
        continue;
      }
      const FieldInfo* f = type.FindField(it.key());
      if (!f) return Fail(ctx, "unknown field \"" + it.key() + "\" of " + type.name), false;
      if (!f->load(c, it.value(), ctx)) return false;
    }
    return true;
  }

  bool AddComponents(GameObject& obj, const json& desc, LoadContext& ctx, const std::string& place) {
    if (!desc.contains("components")) return true;
    const json& list = desc["components"];
    ctx.place = place + "/components";
    if (!list.is_array()) return Fail(ctx, "expected a list of components"), false;
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string cplace = place + "/components/" + std::to_string(i);
      ctx.place = cplace;
      const json& cs = list[i];
      if (!cs.is_object() || !cs.contains("type") || !cs["type"].is_string())
        return Fail(ctx, "expected a component with a \"type\""), false;
      const std::string typeName = cs["type"].get<std::string>();
      const ComponentType* type = TypeRegistry::Instance().Find(typeName);
      ctx.place = cplace + "/type";
      if (!type) return Fail(ctx, "unknown component type \"" + typeName + "\""), false;
      Component* c = obj.AddComponent(*type);
      if (!c) return Fail(ctx, "component type \"" + typeName + "\" cannot be created"), false;
      if (!LoadFields(*c, cs, ctx, cplace, true)) return false;
    }
    return true;
  }

  bool BuildChildren(GameObject& obj, const json& desc, FileContext& ctx, const std::string& place, int depth) {
    if (!desc.contains("children")) return true;
    const json& list = desc["children"];
    ctx.place = place + "/children";
    if (!list.is_array()) return Fail(ctx, "expected a list of child objects"), false;
    // The third child of a scene's first root gets the place "/objects/0/children/2".
    for (size_t i = 0; i < list.size(); ++i)
      if (!BuildObject(list[i], &obj.transform(), ctx, place + "/children/" + std::to_string(i), depth)) return false;
    return true;
  }

  GameObject* BuildInstance(const json& desc, Transform* parent, FileContext& ctx, const std::string& place,
                            int depth) {
    for (auto it = desc.begin(); it != desc.end(); ++it) {
      static const char* kKeys[] = {"template", "name",  "tag",        "layer",    "active",   "position",
                                    "rotation", "scale", "components", "children", "overrides"};
      if (!Known(it.key(), kKeys)) {
        ctx.place = place + "/" + it.key();
        return Fail(ctx, "unknown key \"" + it.key() + "\"");
      }
    }
    ctx.place = place + "/template";
    if (!desc["template"].is_string()) return Fail(ctx, "expected a template resource path");
    const std::string path = desc["template"].get<std::string>();
    // A template that includes itself would recurse without end. depth grows by one with each
    // template entered, from 0 in the file first opened, and an instance met at the limit is
    // refused.
    if (depth >= kMaxTemplateDepth)
      return Fail(ctx, "templates nested too deeply (does \"" + path + "\" include itself?)");
    auto doc = world_.resources().LoadResource(path);
    if (!doc) return Fail(ctx, "missing or unreadable template \"" + path + "\"");
    // With a context of its own the template resolves references from its own root, and ctx.place
    // still names this instance's "template" key if the build fails.
    FileContext& inner = NewContext(Resources::ResourceFile(path));
    GameObject* root = BuildTemplateRoot(*doc, parent, inner, depth + 1);
    if (!root) {
      // Faults chain through nested templates, as in: /objects/0/template: in template "Hand":
      // (its file): /root/name: expected a string.
      ctx.Fail("in template \"" + path + "\": " + inner.file + ": " + inner.error);
      return nullptr;
    }
    if (!ApplyProps(*root, desc, ctx, place)) return nullptr;
    // Overrides come before the instance's own components and children: they reach the template's
    // objects only, each once. A value read again while references read the first time are still
    // pending (they resolve when the whole file is built) would leave those pointing into a list
    // that has been replaced.
    if (desc.contains("overrides")) {
      const json& ov = desc["overrides"];
      ctx.place = place + "/overrides";
      if (!ov.is_object()) return Fail(ctx, "expected an object of paths");
      std::vector<const Transform*> overridden;
      for (auto p = ov.begin(); p != ov.end(); ++p) {
        const std::string pplace = place + "/overrides/" + p.key();
        ctx.place = pplace;
        Transform* target = p.key().empty() ? &root->transform() : root->transform().Find(p.key());
        if (!target) return Fail(ctx, "no object \"" + p.key() + "\" in template \"" + path + "\"");
        // Compares the Transforms found, not the keys, so two spellings that reach one object
        // count as a repeat.
        if (std::find(overridden.begin(), overridden.end(), target) != overridden.end())
          return Fail(ctx, "overrides the same object again");
        overridden.push_back(target);
        if (!p.value().is_object()) return Fail(ctx, "expected an object of component types");
        for (auto ty = p.value().begin(); ty != p.value().end(); ++ty) {
          const std::string tplace = pplace + "/" + ty.key();
          ctx.place = tplace;
          Component* c = nullptr;
          // Takes the first component whose own type name matches; a base type's name does not
          // count, and unregistered components are skipped.
          for (const auto& comp : target->gameObject().Components())
            if (comp->Type() && comp->Type()->name == ty.key()) {
              c = comp.get();
              break;
            }
          if (!c) return Fail(ctx, "\"" + p.key() + "\" has no " + ty.key() + " component");
          if (!ty.value().is_object()) return Fail(ctx, "expected an object of fields");
          // Loads with the including file's ctx, so a reference written in an override resolves in
          // that file's scope and waits for its fixes.
          if (!LoadFields(*c, ty.value(), ctx, tplace, false)) return nullptr;
        }
      }
    }
    if (!AddComponents(*root, desc, ctx, place)) return nullptr;
    if (!BuildChildren(*root, desc, ctx, place, depth)) return nullptr;
    return root;
  }

 public:
  // Builds a template's root and resolves the template's own references at once, so that
  // overrides applied afterwards replace resolved values.
  GameObject* BuildTemplateRoot(const json& doc, Transform* parent, FileContext& ctx, int depth) {
    ctx.place = "";
    if (!doc.is_object() || !doc.contains("root")) {
      ctx.Fail("expected a template { \"root\": { ... } }");
      return nullptr;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      if (it.key() != "root") {
        ctx.place = "/" + it.key();
        ctx.Fail("unknown key \"" + it.key() + "\"");
        return nullptr;
      }
    }
    GameObject* root = BuildObject(doc["root"], parent, ctx, "/root", depth);
    if (!root) return nullptr;
    ctx.templateRoot = root;
    if (!ctx.RunFixes()) return nullptr;
    return root;
  }

 private:
  World& world_;
  BuildResult& result_;
  // A deque, because emplace_back leaves references to its elements valid: callers up the
  // recursion still hold their ctx, and deferred fixes capture its address. A growing vector would
  // move them.
  std::deque<FileContext> contexts_;
};

}  // namespace

// An empty "objects" list is a valid scene without roots. On failure ok stays false and both lists
// come back empty.
BuildResult BuildScene(World& world, const json& doc, const std::string& file) {
  BuildResult result;
  Builder b(world, result);
  FileContext& ctx = b.NewContext(file);
  ctx.sceneRoots = &result.roots;
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    result.error = file + ": /: expected a scene { \"objects\": [ ... ] }";
    result.objects.clear();
    return result;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() != "objects") {
      result.error = file + ": /" + it.key() + ": unknown key \"" + it.key() + "\"";
      result.objects.clear();
      return result;
    }
  }
  const json& list = doc["objects"];
  for (size_t i = 0; i < list.size(); ++i) {
    GameObject* root = b.BuildObject(list[i], nullptr, ctx, "/objects/" + std::to_string(i), 0);
    if (!root) break;
    result.roots.push_back(root);
  }
  // All roots are listed by now, so a reference can name one that comes later in the file. After a
  // failed root the fixes are not run.
  if (!ctx.Failed()) ctx.RunFixes();
  if (ctx.Failed()) {
    result.error = file + ": " + ctx.error;
    result.roots.clear();
    result.objects.clear();
    return result;
  }
  result.ok = true;
  return result;
}

// BuildTemplateRoot has already run the template's fixes when it returns, so none are left to run
// here.
BuildResult BuildTemplate(World& world, const json& doc, const std::string& file) {
  BuildResult result;
  Builder b(world, result);
  FileContext& ctx = b.NewContext(file);
  GameObject* root = b.BuildTemplateRoot(doc, nullptr, ctx, 0);
  if (!root) {
    result.error = file + ": " + ctx.error;
    result.objects.clear();
    return result;
  }
  result.roots.push_back(root);
  result.ok = true;
  return result;
}

}  // namespace engine
