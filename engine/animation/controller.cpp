// Controller loading: parameters first, then each layer's machines and states, then the names that
// transitions point at, then the pose slots of every clip the controller plays. The first fault
// refuses the file; its place is a JSON pointer into the file.
#include "engine/animation/controller.h"

#include <algorithm>
#include <map>

#include "engine/animation/behaviour.h"
#include "engine/animation/json_read.h"

namespace engine {

// Builds an AnimatorController from a JSON document and answers lookups on the result by name
// hash. LoadController hands the document to a Loader, which fills the controller in place and
// gives up at the first false return. Within a layer, Machine and State give out indices and queue
// whatever refers to other names; Resolve then parses those queues and turns names into indices.
// Once all layers stand, Slots numbers everything the clips write and Dependencies lists the
// parameters that conditions and blends read.
int AnimatorHash(std::string_view name) {
  // FNV-1a in 32 bits: each byte is mixed in before the multiply, and unsigned arithmetic wraps
  // instead of overflowing. The uint8_t cast keeps bytes above 127 from being sign-extended where
  // char is signed, so a name hashes alike on every platform. The result may be negative as an
  // int, so no hash value can serve as "none".
  uint32_t h = 2166136261u;
  for (char ch : name) {
    h ^= uint8_t(ch);
    h *= 16777619u;
  }
  return int(h);
}

// Climbs from the state's own machine through its parents until it meets the wanted one or runs
// past the root, whose parent is negative. For a state in machine 2, with parents 2 to 1 to 0, it
// is true for 2, 1 and 0. The state index must be valid; it is not checked.
bool LayerDef::MachineContains(int machine, int state) const {
  for (int m = states[size_t(state)].machine; m >= 0; m = machines[size_t(m)].parent)
    if (m == machine) return true;
  return false;
}

// Returns an index into parameters, or -1. The loader fills parameterHashes as its last step, so
// while a file is being read the sizes differ and the definitions are searched instead. The two
// lists must keep the same order, because a position in one is returned as an index into the
// other.
int AnimatorController::FindParameter(int hash) const {
  // The game looks parameters up by hash every frame: the hashes side by side are a short scan.
  if (parameterHashes.size() == parameters.size()) {
    const auto it = std::find(parameterHashes.begin(), parameterHashes.end(), hash);
    return it == parameterHashes.end() ? -1 : int(it - parameterHashes.begin());
  }
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].hash == hash) return int(i);
  return -1;
}

// Accepts either the hash of the bare name or that of the full path, such as "Run" or
// "Base.Move.Run". The first match in file order wins, and a layer out of range gives -1 like an
// unknown state.
int AnimatorController::FindState(int layer, int hash) const {
  if (layer < 0 || layer >= int(layers.size())) return -1;
  const auto& states = layers[size_t(layer)].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].shortHash == hash || states[i].fullHash == hash) return int(i);
  return -1;
}

namespace {

using nlohmann::json;
using namespace jsonread;

// The list a transition was read from. It decides which keys are allowed, whether the transition
// must have a trigger of its own, and where its target may lie.
enum class TransitionKind { State, Any, Entry, Exits };

// Fills one controller and is meant for a single Load. The methods return false after noting the
// fault in ctx, and callers pass that straight up, so a half-built layer is never processed
// further. Names, pending targets and mask names start afresh with each layer; layerMasks_ grows
// across them.
class Loader {
 public:
  Loader(AnimatorController& c, const ClipSource& clips) : c_(c), clips_(clips) {}

  // The order matters: layers look parameters up by name, and Slots needs the clips of every layer
  // before it can number anything. "parameters" may be missing, but at least one layer is
  // required.
  bool Load(const json& doc) {
    if (!OnlyKeys(doc, "", {"parameters", "layers"}, ctx)) return false;
    if (auto p = doc.find("parameters"); p != doc.end() && !Parameters(*p)) return false;
    auto layers = doc.find("layers");
    if (layers == doc.end() || !layers->is_array() || layers->empty())
      return ctx.Fail("/layers", "expected a list of at least one layer");
    for (size_t i = 0; i < layers->size(); ++i)
      if (!Layer((*layers)[i], At("/layers", i))) return false;
    if (!Slots()) return false;
    Dependencies();
    for (const auto& p : c_.parameters) c_.parameterHashes.push_back(p.hash);
    return true;
  }

  Context ctx;

 private:
  // A transition target still known by name. Resolve looks the name up once the layer is complete
  // and writes the answer through the pointer.
  struct Pending {
    // Points at the `to` of a TransitionDef inside a vector. Those vectors are resized to full
    // length before their transitions are parsed; growing one before Resolve ends would leave this
    // dangling.
    Target* target;
    std::string name;
    std::string place;
    TransitionKind kind;
    int machine;  // the machine the transition belongs to (its source's, or the machine itself)
    bool isDefault;
  };

  bool Parameters(const json& list) {
    if (!list.is_array()) return ctx.Fail("/parameters", "expected a list");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string at = At("/parameters", i);
      const json& j = list[i];
      if (!OnlyKeys(j, at, {"name", "type", "default"}, ctx)) return false;
      ParameterDef p;
      std::string type;
      if (!j.contains("name") || !String(j["name"], At(at, "name"), p.name, ctx))
        return ctx.Fail(at, "needs a \"name\"");
      if (!j.contains("type") || !String(j["type"], At(at, "type"), type, ctx)) return ctx.Fail(at, "needs a \"type\"");
      p.hash = AnimatorHash(p.name);
      // Duplicates are found by hash, not by text, so two different names that share a hash are
      // refused too. Later lookups by hash could not tell them apart.
      if (c_.FindParameter(p.hash) >= 0) return ctx.Fail(At(at, "name"), "a second parameter \"" + p.name + "\"");
      const std::string d = At(at, "default");
      if (type == "float") {
        p.type = ParameterType::Float;
        if (!Optional(j, at, "default", p.defaultFloat, Float, ctx)) return false;
      } else if (type == "int") {
        p.type = ParameterType::Int;
        if (!Optional(j, at, "default", p.defaultInt, Int, ctx)) return false;
      } else if (type == "bool") {
        p.type = ParameterType::Bool;
        if (!Optional(j, at, "default", p.defaultBool, Bool, ctx)) return false;
      } else if (type == "trigger") {
        p.type = ParameterType::Trigger;
        if (j.contains("default")) return ctx.Fail(d, "a trigger has no default");
      } else {
        return ctx.Fail(At(at, "type"), "expected \"float\", \"int\", \"bool\" or \"trigger\"");
      }
      c_.parameters.push_back(std::move(p));
    }
    return true;
  }

  // Turns a parameter name into its index in c_.parameters. Speeds and blends pass numericOnly, as
  // they need a number; conditions take the other types as well and check the test against the
  // type themselves.
  bool ParameterOf(const json& j, const std::string& place, int& out, bool numericOnly) {
    std::string name;
    if (!String(j, place, name, ctx)) return false;
    out = c_.FindParameter(name);
    if (out < 0) return ctx.Fail(place, "no parameter \"" + name + "\"");
    const ParameterType t = c_.parameters[size_t(out)].type;
    if (numericOnly && t != ParameterType::Float && t != ParameterType::Int)
      return ctx.Fail(place, "\"" + name + "\" is not a float or int parameter");
    return true;
  }

  bool Layer(const json& j, const std::string& place) {
    // Adding a layer may move the earlier ones in memory, so layer_ is set again here. Pointers
    // into an earlier layer are finished with by then, since its Resolve ran before this call.
    c_.layers.emplace_back();
    layer_ = &c_.layers.back();
    names_.clear();
    pending_.clear();
    maskNames_.clear();
    if (!OnlyKeys(j, place, {"name", "weight", "mask", "anyState", "default", "entry", "states", "machines"}, ctx))
      return false;
    if (!j.contains("name") || !String(j["name"], At(place, "name"), layer_->name, ctx))
      return ctx.Fail(place, "a layer needs a \"name\"");
    // Stops one short of the end, because the last entry is the layer being read.
    for (size_t i = 0; i + 1 < c_.layers.size(); ++i)
      if (c_.layers[i].name == layer_->name)
        return ctx.Fail(At(place, "name"), "a second layer \"" + layer_->name + "\"");
    if (!Optional(j, place, "weight", layer_->weight, Float, ctx)) return false;
    if (c_.layers.size() == 1) layer_->weight = 1.0f;  // the base layer is always whole
    if (auto m = j.find("mask"); m != j.end()) {
      if (!m->is_array()) return ctx.Fail(At(place, "mask"), "expected a list of bone names or paths");
      for (size_t i = 0; i < m->size(); ++i) {
        std::string s;
        if (!String((*m)[i], At(At(place, "mask"), i), s, ctx)) return false;
        maskNames_.push_back(std::move(s));
      }
    }
    // The layer's own JSON object doubles as its root machine, which therefore gets index 0. Its
    // keys were checked above against the layer's longer list, so Machine skips its own check for
    // a root.
    if (!Machine(j, place, -1, "")) return false;
    if (auto any = j.find("anyState"); any != j.end()) {
      if (!any->is_array()) return ctx.Fail(At(place, "anyState"), "expected a list of transitions");
      // Sized before parsing, because Transition keeps the address of each element's target.
      layer_->anyState.resize(any->size());
      for (size_t i = 0; i < any->size(); ++i)
        if (!Transition((*any)[i], At(At(place, "anyState"), i), TransitionKind::Any, 0, layer_->anyState[i]))
          return false;
    }
    if (!Resolve()) return false;
    layer_->mask.clear();
    // Slots do not exist yet, so the names wait for Slots(). A layer without a mask adds an empty
    // list, which keeps layerMasks_[l] in step with layers[l].
    layerMasks_.push_back(maskNames_);
    return true;
  }

  // Reads a machine, then its states, then its sub-machines by recursion. A parent is added before
  // its children and so has the lower index. Paths grow on the way down: in layer "Base",
  // sub-machine "Move" becomes "Base.Move" and its state "Run" becomes "Base.Move.Run".
  bool Machine(const json& j, const std::string& place, int parent, const std::string& name) {
    const bool root = parent < 0;
    if (!root && !OnlyKeys(j, place, {"name", "default", "entry", "exits", "states", "machines"}, ctx)) return false;
    // Kept as an index, since the recursion below adds machines and may move the list; a reference
    // to this one would not survive that.
    const int m = int(layer_->machines.size());
    MachineDef def;
    def.name = name;
    def.parent = parent;
    def.fullPath = root ? layer_->name : layer_->machines[size_t(parent)].fullPath + "." + name;
    def.fullHash = AnimatorHash(def.fullPath);
    layer_->machines.push_back(std::move(def));

    auto states = j.find("states");
    auto machines = j.find("machines");
    // A machine holding nothing but sub-machines passes; one with neither is refused. Resolve
    // relies on this to find a default in every machine. A value of the wrong type falls through
    // to the list checks below.
    if ((states == j.end() || (states->is_array() && states->empty())) &&
        (machines == j.end() || (machines->is_array() && machines->empty())))
      return ctx.Fail(place, "a state machine needs states");
    if (states != j.end()) {
      if (!states->is_array()) return ctx.Fail(At(place, "states"), "expected a list");
      for (size_t i = 0; i < states->size(); ++i)
        if (!State((*states)[i], At(At(place, "states"), i), m)) return false;
    }
    if (machines != j.end()) {
      if (!machines->is_array()) return ctx.Fail(At(place, "machines"), "expected a list");
      for (size_t i = 0; i < machines->size(); ++i) {
        const std::string at = At(At(place, "machines"), i);
        const json& sub = (*machines)[i];
        std::string subName;
        if (!sub.is_object() || !sub.contains("name") || !String(sub["name"], At(at, "name"), subName, ctx))
          return ctx.Fail(at, "a sub-machine needs a \"name\"");
        // The sub-machine is registered under the index it is about to get, which is the current
        // size of the list. That holds because Machine adds its own entry before any other, so
        // nothing that adds machines may come between these two calls.
        if (!Name(subName, At(at, "name"), Target{Target::Kind::Machine, int(layer_->machines.size())})) return false;
        if (!Machine(sub, at, m, subName)) return false;
      }
    }
    // Pending targets point into the machine list, so they are recorded once it stops growing:
    // resolution stores them by index instead.
    if (auto d = j.find("default"); d != j.end()) {
      std::string target;
      if (!String(*d, At(place, "default"), target, ctx)) return false;
      defaults_.push_back({m, target, At(place, "default")});
    } else {
      // An empty name asks Resolve to choose the default itself, so machines that name none are
      // queued as well.
      defaults_.push_back({m, "", At(place, "default")});
    }
    if (auto e = j.find("entry"); e != j.end()) {
      if (!e->is_array()) return ctx.Fail(At(place, "entry"), "expected a list of transitions");
      entryJson_.push_back({m, &*e, At(place, "entry")});
    }
    if (auto x = j.find("exits"); x != j.end()) {
      if (!x->is_array()) return ctx.Fail(At(place, "exits"), "expected a list of transitions");
      exitsJson_.push_back({m, &*x, At(place, "exits")});
    }
    return true;
  }

  // States and machines of a layer share one set of names, since a transition's "to" may mean
  // either. A '.' would blur the full paths, where it separates the parts, and "Exit" is kept free
  // because Resolve handles that target before looking at names.
  bool Name(const std::string& name, const std::string& place, Target t) {
    if (name.empty()) return ctx.Fail(place, "empty name");
    if (name == "Exit") return ctx.Fail(place, "\"Exit\" is the name of a sub-machine's exit");
    if (name.find('.') != std::string::npos) return ctx.Fail(place, "names may not hold '.'");
    if (!names_.emplace(name, t).second)
      return ctx.Fail(place, "a second state or machine \"" + name + "\" in this layer");
    return true;
  }

  // Adds the state and reads all but its transitions, which are queued. The state's position in
  // the layer's flat list is its index, whichever machine it sits in; `machine` records the owner.
  bool State(const json& j, const std::string& place, int machine) {
    if (!OnlyKeys(j, place, {"name", "clip", "blend", "speed", "speedParameter", "behaviours", "transitions"}, ctx))
      return false;
    const int index = int(layer_->states.size());
    layer_->states.emplace_back();
    // Valid for the whole method, because nothing called from here adds another state.
    StateDef& s = layer_->states.back();
    s.machine = machine;
    if (!j.contains("name") || !String(j["name"], At(place, "name"), s.name, ctx))
      return ctx.Fail(place, "a state needs a \"name\"");
    if (!Name(s.name, At(place, "name"), Target{Target::Kind::State, index})) return false;
    s.fullPath = layer_->machines[size_t(machine)].fullPath + "." + s.name;
    s.shortHash = AnimatorHash(s.name);
    s.fullHash = AnimatorHash(s.fullPath);
    if (!Optional(j, place, "speed", s.speed, Float, ctx)) return false;
    if (auto sp = j.find("speedParameter");
        sp != j.end() && !ParameterOf(*sp, At(place, "speedParameter"), s.speedParameter, true))
      return false;
    // Giving neither is allowed and leaves the state without motions.
    if (j.contains("clip") && j.contains("blend")) return ctx.Fail(place, "a state plays a clip or a blend, not both");
    if (auto clip = j.find("clip"); clip != j.end()) {
      MotionDef motion;
      if (!Clip(*clip, At(place, "clip"), motion)) return false;
      s.motions.push_back(std::move(motion));
    }
    if (auto blend = j.find("blend"); blend != j.end() && !Blend(*blend, At(place, "blend"), s)) return false;
    // In a blend the first motion's clip decides for the whole state; a state without motions does
    // not loop.
    s.loop = !s.motions.empty() && s.motions.front().clip->loop;
    if (auto b = j.find("behaviours"); b != j.end()) {
      if (!b->is_array()) return ctx.Fail(At(place, "behaviours"), "expected a list");
      for (size_t i = 0; i < b->size(); ++i)
        if (!Behaviour((*b)[i], At(At(place, "behaviours"), i), layer_->states[size_t(index)])) return false;
    }
    if (auto t = j.find("transitions"); t != j.end()) {
      if (!t->is_array()) return ctx.Fail(At(place, "transitions"), "expected a list");
      // Transitions are parsed after the whole layer exists (they may name later states).
      stateTransitions_.push_back({index, &*t, At(place, "transitions")});
    }
    return true;
  }

  // Fetches the clip through the source given to the loader. A null result refuses the file, so
  // motions that get past here have a clip, and State and Slots use it unchecked.
  bool Clip(const json& j, const std::string& place, MotionDef& motion) {
    std::string name;
    if (!String(j, place, name, ctx)) return false;
    motion.clip = clips_(name);
    if (!motion.clip) return ctx.Fail(place, "clip \"" + name + "\" could not be loaded");
    return true;
  }

  // Reads the blend type first, since it settles what each motion must carry: a threshold on one
  // axis, a position on two, or a weight parameter of its own. The blend's own inputs go to blendX
  // and blendY, and only "2d" fills the second.
  bool Blend(const json& j, const std::string& place, StateDef& s) {
    if (!OnlyKeys(j, place, {"type", "parameter", "parameters", "motions"}, ctx)) return false;
    std::string type;
    if (!j.contains("type") || !String(j["type"], At(place, "type"), type, ctx))
      return ctx.Fail(place, "needs a \"type\"");
    if (type == "1d") {
      s.blend = BlendType::OneD;
      if (!j.contains("parameter")) return ctx.Fail(place, "a 1d blend needs a \"parameter\"");
      if (!ParameterOf(j["parameter"], At(place, "parameter"), s.blendX, true)) return false;
    } else if (type == "2d") {
      s.blend = BlendType::TwoD;
      auto ps = j.find("parameters");
      if (ps == j.end() || !ps->is_array() || ps->size() != 2)
        return ctx.Fail(place, "a 2d blend needs two \"parameters\"");
      if (!ParameterOf((*ps)[0], At(At(place, "parameters"), size_t(0)), s.blendX, true)) return false;
      if (!ParameterOf((*ps)[1], At(At(place, "parameters"), size_t(1)), s.blendY, true)) return false;
    } else if (type == "direct") {
      s.blend = BlendType::Direct;
    } else {
      return ctx.Fail(At(place, "type"), "expected \"1d\", \"2d\" or \"direct\"");
    }
    auto motions = j.find("motions");
    if (motions == j.end() || !motions->is_array() || motions->empty())
      return ctx.Fail(place, "a blend needs a list of \"motions\"");
    for (size_t i = 0; i < motions->size(); ++i) {
      const std::string at = At(At(place, "motions"), i);
      const json& m = (*motions)[i];
      if (!OnlyKeys(m, at, {"clip", "threshold", "position", "parameter"}, ctx)) return false;
      MotionDef motion;
      if (!m.contains("clip")) return ctx.Fail(at, "a motion needs a \"clip\"");
      if (!Clip(m["clip"], At(at, "clip"), motion)) return false;
      if (s.blend == BlendType::OneD) {
        if (!m.contains("threshold")) return ctx.Fail(at, "a 1d motion needs a \"threshold\"");
        if (!Float(m["threshold"], At(at, "threshold"), motion.threshold, ctx)) return false;
        // The comparison is strict: 0, 0.5, 1 passes, while 0, 0.5, 0.5 is refused at the third
        // motion. The motions are therefore stored already sorted by threshold.
        if (!s.motions.empty() && motion.threshold <= s.motions.back().threshold)
          return ctx.Fail(At(at, "threshold"), "thresholds must rise from motion to motion");
      } else if (s.blend == BlendType::TwoD) {
        Vec2 p;
        auto pos = m.find("position");
        // The shape is checked in full before the get<float>() calls, which would throw on
        // anything that is not a number.
        if (pos == m.end() || !pos->is_array() || pos->size() != 2 || !(*pos)[0].is_number() || !(*pos)[1].is_number())
          return ctx.Fail(At(at, "position"), "a 2d motion needs a \"position\" [x, y]");
        p = Vec2((*pos)[0].get<float>(), (*pos)[1].get<float>());
        for (const auto& other : s.motions)
          if (other.position == p) return ctx.Fail(At(at, "position"), "two motions at the same position");
        motion.position = p;
      } else {
        if (!m.contains("parameter")) return ctx.Fail(at, "a direct motion needs a weight \"parameter\"");
        if (!ParameterOf(m["parameter"], At(at, "parameter"), motion.parameter, true)) return false;
      }
      s.motions.push_back(std::move(motion));
    }
    return true;
  }

  // Looks the type up in the registry and keeps it with its JSON and place. The instance made as a
  // test is dropped; what stays is the recipe for making more.
  bool Behaviour(const json& j, const std::string& place, StateDef& s) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
      return ctx.Fail(place, "a behaviour needs a \"type\"");
    const std::string typeName = j["type"].get<std::string>();
    const BehaviourType* type = BehaviourRegistry::Instance().Find(typeName);
    if (!type) return ctx.Fail(At(place, "type"), "unknown behaviour type \"" + typeName + "\"");
    // Make one now so that a bad field refuses the file instead of failing per animator later.
    std::string error;
    if (!CreateBehaviour(*type, j, error)) {
      // An error may open with a pointer relative to the behaviour. At place
      // "/layers/0/states/2/behaviours/0", the text "/speed: expected a number" is reported at
      // "/layers/0/states/2/behaviours/0/speed" as "expected a number"; the +2 skips the colon and
      // space. Other errors are reported at the behaviour itself.
      const size_t colon = error.find(": ");
      if (!error.empty() && error[0] == '/' && colon != std::string::npos)
        return ctx.Fail(place + error.substr(0, colon), error.substr(colon + 2));
      return ctx.Fail(place, error);
    }
    s.behaviours.push_back({type, j, place});
    return true;
  }

  // A condition is an object with "if" and at most one test, and the parameter's type decides
  // which tests it may use. The result is an operator plus, for numbers, a value to compare with.
  bool ConditionOf(const json& j, const std::string& place, Condition& c) {
    if (!j.is_object() || !j.contains("if")) return ctx.Fail(place, "a condition needs \"if\": a parameter name");
    if (!ParameterOf(j["if"], At(place, "if"), c.parameter, false)) return false;
    const ParameterDef& p = c_.parameters[size_t(c.parameter)];
    if (j.size() > 2) return ctx.Fail(place, "a condition has one test");
    // "if" alone means that the trigger or bool is set. A number has no such reading and needs a
    // test.
    if (j.size() == 1) {
      if (p.type != ParameterType::Trigger && p.type != ParameterType::Bool)
        return ctx.Fail(place, "\"" + p.name + "\" needs a test (equals, notEquals, greater, less)");
      c.op = ConditionOp::If;
      return true;
    }
    // Exactly two keys are left here. The JSON library iterates them in sorted order, so "equals"
    // and "greater" come before "if" while "is", "less" and "notEquals" come after it. Stepping
    // over a leading "if" lands on the test in both cases.
    auto it = j.begin();
    if (it.key() == "if") ++it;
    const std::string key = it.key();
    const std::string at = At(place, key);
    switch (p.type) {
      case ParameterType::Trigger:
        return ctx.Fail(at, "a trigger condition has no test");
      case ParameterType::Bool: {
        if (key != "is") return ctx.Fail(at, "a bool condition tests with \"is\"");
        bool v = true;
        if (!Bool(*it, at, v, ctx)) return false;
        // An "is" of false becomes IfNot, so bools need no stored comparison value.
        c.op = v ? ConditionOp::If : ConditionOp::IfNot;
        return true;
      }
      case ParameterType::Int:
        if (key == "equals") c.op = ConditionOp::Equals;
        else if (key == "notEquals") c.op = ConditionOp::NotEquals;
        else if (key == "greater") c.op = ConditionOp::Greater;
        else if (key == "less") c.op = ConditionOp::Less;
        else return ctx.Fail(at, "an int condition tests with equals, notEquals, greater or less");
        // Ints are stored in value and floats in threshold; a reader of the condition has to pick
        // the field by the parameter's type.
        return Int(*it, at, c.value, ctx);
      case ParameterType::Float:
        if (key == "greater") c.op = ConditionOp::Greater;
        else if (key == "less") c.op = ConditionOp::Less;
        else return ctx.Fail(at, "a float condition tests with greater or less");
        return Float(*it, at, c.threshold, ctx);
    }
    return false;
  }

  // Parses everything but the target, which joins pending_ by name. Entry and exits transitions
  // may carry conditions but no times, as their key list shows.
  bool Transition(const json& j, const std::string& place, TransitionKind kind, int machine, TransitionDef& t) {
    const bool timed = kind == TransitionKind::State || kind == TransitionKind::Any;
    if (kind == TransitionKind::State) {
      if (!OnlyKeys(j, place, {"to", "conditions", "exitTime", "duration", "offset"}, ctx)) return false;
    } else if (kind == TransitionKind::Any) {
      if (!OnlyKeys(j, place, {"to", "conditions", "duration", "offset", "canTransitionToSelf"}, ctx)) return false;
    } else if (!OnlyKeys(j, place, {"to", "conditions"}, ctx)) {
      return false;
    }
    std::string to;
    if (!j.contains("to") || !String(j["to"], At(place, "to"), to, ctx))
      return ctx.Fail(place, "a transition needs \"to\"");
    if (auto c = j.find("conditions"); c != j.end()) {
      if (!c->is_array()) return ctx.Fail(At(place, "conditions"), "expected a list");
      t.conditions.resize(c->size());
      for (size_t i = 0; i < c->size(); ++i)
        if (!ConditionOf((*c)[i], At(At(place, "conditions"), i), t.conditions[i])) return false;
    }
    if (auto e = j.find("exitTime"); e != j.end()) {
      if (!Float(*e, At(place, "exitTime"), t.exitTime, ctx)) return false;
      if (t.exitTime < 0.0f) return ctx.Fail(At(place, "exitTime"), "an exit time cannot be negative");
      // A flag of its own, because 0 is a valid exit time and cannot stand for "none".
      t.hasExitTime = true;
    }
    if (!Optional(j, place, "duration", t.duration, Float, ctx)) return false;
    if (t.duration < 0.0f) return ctx.Fail(At(place, "duration"), "a duration cannot be negative");
    if (!Optional(j, place, "offset", t.offset, Float, ctx)) return false;
    if (t.offset < 0.0f) return ctx.Fail(At(place, "offset"), "an offset cannot be negative");
    if (!Optional(j, place, "canTransitionToSelf", t.canTransitionToSelf, Bool, ctx)) return false;
    // Something has to set off a state or any-state transition. As "exitTime" is not among the
    // keys of an any-state transition, that kind in effect needs conditions. Entry and exits
    // transitions may do without.
    if (timed && t.conditions.empty() && !t.hasExitTime)
      return ctx.Fail(place, "a transition needs conditions or an exit time");
    pending_.push_back({&t.to, to, At(place, "to"), kind, machine, false});
    return true;
  }

  // Every name of the layer is known: parse what names them, then resolve.
  bool Resolve() {
    // Defaults go first, then the queued transitions are parsed, and the targets they add to
    // pending_ are settled last. Each queue is emptied after use, because its indices belong to
    // this layer and would point at the wrong machines or states in the next.
    for (auto& d : defaults_) {
      MachineDef& m = layer_->machines[size_t(d.machine)];
      if (d.name.empty()) {
        // No default named: the first state directly in the machine, else its first sub-machine.
        for (size_t i = 0; i < layer_->states.size() && m.defaultTarget.kind == Target::Kind::None; ++i)
          if (layer_->states[i].machine == d.machine) m.defaultTarget = {Target::Kind::State, int(i)};
        // Runs on only if no state was found, as both loops stop once the target is set. Machine
        // has refused empty machines, so one of the two finds something.
        for (size_t i = 0; i < layer_->machines.size() && m.defaultTarget.kind == Target::Kind::None; ++i)
          if (layer_->machines[i].parent == d.machine) m.defaultTarget = {Target::Kind::Machine, int(i)};
        continue;
      }
      auto it = names_.find(d.name);
      if (it == names_.end()) return ctx.Fail(d.place, "no state or machine \"" + d.name + "\"");
      const Target t = it->second;
      // Compares the immediate owner, not any ancestor. If "Run" lies in sub-machine "Move", the
      // root cannot name "Run" as its default, but it can name "Move" and leave the choice to that
      // machine's own default.
      const bool direct = t.kind == Target::Kind::State ? layer_->states[size_t(t.index)].machine == d.machine
                                                        : layer_->machines[size_t(t.index)].parent == d.machine;
      if (!direct) return ctx.Fail(d.place, "the default must be directly in this machine");
      m.defaultTarget = t;
    }
    defaults_.clear();
    for (auto& s : stateTransitions_) {
      StateDef& state = layer_->states[size_t(s.owner)];
      // Must reach its final size before the loop, which hands out addresses of its elements.
      state.transitions.resize(s.list->size());
      for (size_t i = 0; i < s.list->size(); ++i)
        if (!Transition((*s.list)[i], At(s.place, i), TransitionKind::State, state.machine, state.transitions[i]))
          return false;
    }
    stateTransitions_.clear();
    for (auto& e : entryJson_) {
      auto& list = layer_->machines[size_t(e.owner)].entry;
      list.resize(e.list->size());
      for (size_t i = 0; i < e.list->size(); ++i)
        if (!Transition((*e.list)[i], At(e.place, i), TransitionKind::Entry, e.owner, list[i])) return false;
    }
    entryJson_.clear();
    for (auto& e : exitsJson_) {
      auto& list = layer_->machines[size_t(e.owner)].exits;
      list.resize(e.list->size());
      for (size_t i = 0; i < e.list->size(); ++i)
        if (!Transition((*e.list)[i], At(e.place, i), TransitionKind::Exits, e.owner, list[i])) return false;
    }
    exitsJson_.clear();
    for (auto& p : pending_) {
      // Handled before the name lookup, since Name keeps "Exit" out of names_ and the search would
      // fail.
      if (p.name == "Exit") {
        if (p.kind == TransitionKind::Any || p.kind == TransitionKind::Entry)
          return ctx.Fail(p.place, "only a state in a sub-machine can go to \"Exit\"");
        // A state's exit leaves its machine; a machine's exit transition leaves the machine's parent.
        const int leaving = p.kind == TransitionKind::State ? p.machine : layer_->machines[size_t(p.machine)].parent;
        // Index 0 is the root, which cannot be left, and a negative index means no parent. With
        // machine 1 under the root and 2 under 1, a state in 2 leaves 2, and an exits transition
        // of 2 leaves 1. An exits transition of 1 would leave 0 and is refused.
        if (leaving <= 0) return ctx.Fail(p.place, "\"Exit\" needs a sub-machine to leave");
        *p.target = {Target::Kind::Exit, leaving};
        continue;
      }
      auto it = names_.find(p.name);
      if (it == names_.end()) return ctx.Fail(p.place, "no state or machine \"" + p.name + "\"");
      const Target t = it->second;
      if (p.kind == TransitionKind::Entry) {
        // Depth does not matter here: a state several sub-machines down still counts as inside.
        const bool inside =
            t.kind == Target::Kind::State ? layer_->MachineContains(p.machine, t.index) : IsInside(t.index, p.machine);
        if (!inside) return ctx.Fail(p.place, "an entry transition goes to a state inside its machine");
      }
      if (p.kind == TransitionKind::Exits && t.kind == Target::Kind::Machine && IsInside(t.index, p.machine))
        return ctx.Fail(p.place, "an exit transition leaves its machine");
      *p.target = t;
    }
    pending_.clear();
    return true;
  }

  // The machine counterpart of MachineContains. A machine counts as inside itself, so an exits
  // transition that names its own machine is refused.
  bool IsInside(int machine, int ancestor) const {
    for (int m = machine; m >= 0; m = layer_->machines[size_t(m)].parent)
      if (m == ancestor) return true;
    return false;
  }

  // What the animators' per-update shortcuts depend on: which parameters each set of conditions
  // and each blend reads.
  void Dependencies() {
    // Drops negative indices and those already listed. Conditions on parameters 2, 0 and 2 give
    // the list 2, 0.
    auto add = [](std::vector<int>& list, int parameter) {
      if (parameter >= 0 && std::find(list.begin(), list.end(), parameter) == list.end()) list.push_back(parameter);
    };
    for (auto& layer : c_.layers) {
      layer.anyStateParameters.clear();
      for (const auto& t : layer.anyState)
        for (const auto& c : t.conditions) add(layer.anyStateParameters, c.parameter);
      for (auto& state : layer.states) {
        state.conditionParameters.clear();
        for (const auto& t : state.transitions)
          for (const auto& c : t.conditions) add(state.conditionParameters, c.parameter);
        state.blendParameters.clear();
        add(state.blendParameters, state.blendX);
        add(state.blendParameters, state.blendY);
        for (const auto& m : state.motions) add(state.blendParameters, m.parameter);
      }
    }
  }

  // Gives every animated transform or value one index shared by all layers, then works out per
  // motion what it leaves unwritten, then turns mask names into flags. Each stage needs the one
  // before it complete, for the controller as a whole.
  bool Slots() {
    // Every bone gets a slot, used or not, so that a bone's enum value is its slot index. Slots
    // for paths and properties follow from kHumanBoneCount on.
    for (int b = 0; b < kHumanBoneCount; ++b) c_.slots.push_back({HumanBone(b), {}});
    for (auto& layer : c_.layers) {
      for (auto& state : layer.states) {
        for (auto& motion : state.motions) {
          c_.hasRootMotion = c_.hasRootMotion || motion.clip->HasRootMotion();
          motion.trackSlots.clear();
          for (const auto& track : motion.clip->tracks) {
            int slot = track.bone != HumanBone::None ? int(track.bone) : SlotOf(track.path, nullptr, true);
            // Taken after SlotOf, which may add a slot and move the list; a reference held across
            // that call could dangle.
            SlotDef& s = c_.slots[size_t(slot)];
            // The flags gather over all clips: a channel is on as soon as one track anywhere has
            // keys for it.
            s.rotation = s.rotation || !track.rotation.empty();
            s.position = s.position || !track.position.empty();
            s.scale = s.scale || !track.scale.empty();
            motion.trackSlots.push_back(slot);
          }
          motion.propertySlots.clear();
          for (const auto& track : motion.clip->properties) {
            int slot = SlotOf(track.path, track.property, true);
            // A property slot holds a single value, so one flag is enough to mark it as written;
            // the passes below test for any flag.
            c_.slots[size_t(slot)].position = true;
            motion.propertySlots.push_back(slot);
          }
        }
      }
    }
    // What each motion leaves to the rest pose, now that the written channels are known.
    for (auto& layer : c_.layers)
      for (auto& state : layer.states)
        for (auto& motion : state.motions) {
          // True where this motion covers each channel that any clip writes on the slot. Say one
          // clip keys rotation and another adds position: a motion with rotation alone is not
          // whole there, and the slot joins its restSlots. A motion with both is whole, and one
          // without a track for the slot stays false.
          std::vector<bool> whole(c_.slots.size(), false);
          for (size_t k = 0; k < motion.trackSlots.size(); ++k) {
            const TransformTrack& track = motion.clip->tracks[k];
            const SlotDef& s = c_.slots[size_t(motion.trackSlots[k])];
            whole[size_t(motion.trackSlots[k])] = (!s.rotation || !track.rotation.empty()) &&
                                                  (!s.position || !track.position.empty()) &&
                                                  (!s.scale || !track.scale.empty());
          }
          for (int slot : motion.propertySlots) whole[size_t(slot)] = true;
          motion.restSlots.clear();
          for (size_t i = 0; i < c_.slots.size(); ++i) {
            const SlotDef& s = c_.slots[i];
            // Slots that no clip writes, such as unused bones, are passed over; they need no rest
            // pose.
            if ((s.rotation || s.position || s.scale) && !whole[i]) motion.restSlots.push_back(int(i));
          }
        }
    for (size_t l = 0; l < c_.layers.size(); ++l) {
      // The mask stays empty here, rather than becoming a full list of false.
      if (layerMasks_[l].empty()) continue;
      auto& mask = c_.layers[l].mask;
      mask.assign(c_.slots.size(), false);
      for (const auto& name : layerMasks_[l]) {
        const HumanBone b = HumanBoneFromName(name);
        // A bone name is tried before a path. With add set to false, a name nothing animates
        // creates no slot and is ignored, so the mask keeps the size it was just given.
        const int slot = b != HumanBone::None ? int(b) : SlotOf(name, nullptr, false);
        if (slot >= 0) mask[size_t(slot)] = true;
        // A path in a mask covers the values animated on that object too.
        for (size_t i = kHumanBoneCount; i < c_.slots.size(); ++i)
          if (c_.slots[i].property && c_.slots[i].path == name) mask[i] = true;
      }
    }
    return true;
  }

  // The slot of the transform at a path (no property) or of a value on it; added when missing if
  // `add`, else -1.
  int SlotOf(const std::string& path, const AnimatedProperty* property, bool add) {
    // Bone slots carry no path and are found by index, so the search starts after them. Both path
    // and property must match: an object whose transform and one value are animated gets two
    // slots.
    for (size_t i = kHumanBoneCount; i < c_.slots.size(); ++i)
      if (c_.slots[i].property == property && c_.slots[i].path == path) return int(i);
    if (!add) return -1;
    c_.slots.push_back({HumanBone::None, path, property});
    return int(c_.slots.size() - 1);
  }

  // A machine's chosen default, held by index because the machine list is still growing when it is
  // queued.
  struct DefaultName {
    int machine;
    std::string name, place;
  };
  // A list of transitions to parse later. It points into the document passed to Load, which must
  // stay unchanged until then. The owner is a state index in stateTransitions_ and a machine index
  // in the other two queues.
  struct JsonList {
    int owner;
    const json* list;
    std::string place;
  };

  AnimatorController& c_;
  const ClipSource& clips_;
  // The layer being read. Slots and Dependencies go over c_.layers instead.
  LayerDef* layer_ = nullptr;
  // Name to state or machine index for the current layer, so two layers may reuse a name.
  std::map<std::string, Target, std::less<>> names_;
  std::vector<Pending> pending_;
  std::vector<DefaultName> defaults_;
  std::vector<JsonList> stateTransitions_, entryJson_, exitsJson_;
  std::vector<std::string> maskNames_;
  std::vector<std::vector<std::string>> layerMasks_;
};

}  // namespace

// On failure the result holds no controller, just the error, and the partly filled one is freed
// with the last pointer to it. The loader writes through a reference, so this function's
// shared_ptr must outlive the Load call.
ControllerLoad LoadController(const nlohmann::json& doc, const std::string& name, const ClipSource& clips) {
  auto c = std::make_shared<AnimatorController>();
  c->name = name;
  Loader loader(*c, clips);
  if (!loader.Load(doc)) return {nullptr, loader.ctx.error};
  return {std::move(c), {}};
}

}  // namespace engine
