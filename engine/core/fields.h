// Field codecs and type builders: how a registered field's C++ type reads from content JSON and
// shows in the inspector. Supported: bool, int, float, double, std::string, Vec2/3/4, Quat (Euler
// degrees), Color ([r,g,b,a] or "#rrggbb[aa]"), enums (as integers), LayerMask (a list of layer
// names or an integer), Handle<GameObject> and Handle<SomeComponent> (a path inside the same file),
// Watched values of these, std::vector of any of these, and records that describe their own fields
// (DescribeFields).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/layers.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/text_file.h"
#include "engine/core/versioned_string.h"
#include "engine/core/watched.h"

namespace engine {

class GameObject;

// What a field reader needs while a file is being built: where it is (for error messages), how to
// find objects by path inside the file, and a list of fixes to run once every object exists.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Records the first failure, at the current place in the file.
  void Fail(std::string reason);
  bool Failed() const { return !error.empty(); }
  // The object at a path in the file's scope ("" is the scope's root in a template), or null.
  virtual GameObject* ResolvePath(std::string_view path) = 0;
  // Runs once every object of the file exists; references resolve here.
  virtual void Defer(std::function<void()> fix) = 0;

  std::string place;  // JSON pointer of the value being read
  std::string error;  // "<place>: <reason>" of the first failure
};

// A record type that describes its own fields for content:
//   struct Step { float time; int value;
//     template <class B> static void DescribeFields(B& b) { b.Field("time", &Step::time); ... } };
template <class T>
class RecordFields;

template <class T, class = void>
struct FieldCodec;

template <class T, class = void>
struct HasDescribe : std::false_type {};
template <class T>
struct HasDescribe<T, std::void_t<decltype(T::template DescribeFields<RecordFields<T>>)>> : std::true_type {};

template <>
struct FieldCodec<bool> {
  static const char* Kind() { return "bool"; }
  static bool Read(bool& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_boolean()) return ctx.Fail("expected true or false"), false;
    v = j.get<bool>();
    return true;
  }
  static nlohmann::json Show(bool v) { return v; }
};

template <>
struct FieldCodec<int> {
  static const char* Kind() { return "int"; }
  static bool Read(int& v, const nlohmann::json& j, LoadContext& ctx) {
    const std::optional<int64_t> i = JsonInteger(j, INT32_MIN, INT32_MAX);
    if (!i) return ctx.Fail(j.is_number_integer() ? "expected an integer of 32 bits" : "expected an integer"), false;
    v = int(*i);
    return true;
  }
  static nlohmann::json Show(int v) { return v; }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
  static const char* Kind() { return "float"; }
  static bool Read(F& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number()) return ctx.Fail("expected a number"), false;
    v = j.get<F>();
    return true;
  }
  static nlohmann::json Show(F v) { return v; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const char* Kind() { return "enum"; }
  static bool Read(E& v, const nlohmann::json& j, LoadContext& ctx) {
    using U = std::underlying_type_t<E>;
    const std::optional<int64_t> i = JsonInteger(j, int64_t(std::numeric_limits<U>::min()),
                                                 int64_t(std::min<uint64_t>(std::numeric_limits<U>::max(), INT64_MAX)));
    if (!i) return ctx.Fail("expected an integer (enum value)"), false;
    v = E(U(*i));
    return true;
  }
  static nlohmann::json Show(E v) { return std::underlying_type_t<E>(v); }
};

template <>
struct FieldCodec<std::string> {
  static const char* Kind() { return "string"; }
  static bool Read(std::string& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_string()) return ctx.Fail("expected a string"), false;
    v = j.get<std::string>();
    return true;
  }
  static nlohmann::json Show(const std::string& v) { return v; }
};

template <>
struct FieldCodec<VersionedString> {
  static const char* Kind() { return "string"; }
  static bool Read(VersionedString& v, const nlohmann::json& j, LoadContext& ctx) {
    std::string s;
    if (!FieldCodec<std::string>::Read(s, j, ctx)) return false;
    v = std::move(s);
    return true;
  }
  static nlohmann::json Show(const VersionedString& v) { return v.str(); }
};

// A watched field reads and shows as its value; reading it assigns, so its mark moves on.
template <class T>
struct FieldCodec<Watched<T>> {
  static const char* Kind() { return FieldCodec<T>::Kind(); }
  static bool Read(Watched<T>& w, const nlohmann::json& j, LoadContext& ctx) {
    T v = w.Get();
    if (!FieldCodec<T>::Read(v, j, ctx)) return false;
    w = v;
    return true;
  }
  static nlohmann::json Show(const Watched<T>& w) { return FieldCodec<T>::Show(w.Get()); }
};

namespace fields_detail {
bool ReadFloats(float* out, int n, const nlohmann::json& j, LoadContext& ctx);
bool ReadColor(Color& c, const nlohmann::json& j, LoadContext& ctx);
bool ReadLayerMask(LayerMask& m, const nlohmann::json& j, LoadContext& ctx);
}  // namespace fields_detail

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static const char* Kind() { return N == 2 ? "vec2" : N == 3 ? "vec3" : "vec4"; }
  static bool Read(V& v, const nlohmann::json& j, LoadContext& ctx) {
    return fields_detail::ReadFloats(&v[0], N, j, ctx);
  }
  static nlohmann::json Show(const V& v) {
    auto a = nlohmann::json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};

template <>
struct FieldCodec<Quat> {
  static const char* Kind() { return "rotation"; }
  static bool Read(Quat& q, const nlohmann::json& j, LoadContext& ctx) {
    Vec3 e;
    if (!fields_detail::ReadFloats(&e[0], 3, j, ctx)) return false;
    q = QuatFromEuler(e);
    return true;
  }
  static nlohmann::json Show(const Quat& q) { return FieldCodec<Vec3>::Show(EulerFromQuat(q)); }
};

template <>
struct FieldCodec<Color> {
  static const char* Kind() { return "color"; }
  static bool Read(Color& c, const nlohmann::json& j, LoadContext& ctx) { return fields_detail::ReadColor(c, j, ctx); }
  static nlohmann::json Show(const Color& c) { return {c.r, c.g, c.b, c.a}; }
};

// Layer masks are plain uint32; a field of this wrapper type reads layer names.
struct LayerMaskField {
  LayerMask value = 0;
  operator LayerMask() const { return value; }
};
template <>
struct FieldCodec<LayerMaskField> {
  static const char* Kind() { return "layer mask"; }
  static bool Read(LayerMaskField& m, const nlohmann::json& j, LoadContext& ctx) {
    return fields_detail::ReadLayerMask(m.value, j, ctx);
  }
  static nlohmann::json Show(const LayerMaskField& m) { return m.value; }
};

template <class T>
struct FieldCodec<Handle<T>> {
  static const char* Kind() { return "reference"; }
  static bool Read(Handle<T>& h, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
      h.Reset();
      return true;
    }
    if (!j.is_string()) return ctx.Fail("expected a path to an object in this file, or null"), false;
    // Resolve once the whole file is built: the target may come later in it.
    ctx.Defer([&h, &ctx, path = j.get<std::string>(), place = ctx.place] {
      GameObject* target = ctx.ResolvePath(path);
      if (!target) {
        ctx.place = place;
        ctx.Fail("dangling reference \"" + path + "\"");
        return;
      }
      if constexpr (std::is_same_v<T, GameObject>) {
        h = Handle<GameObject>(target);
      } else {
        T* c = target->GetComponent<T>();
        if (!c) {
          ctx.place = place;
          ctx.Fail("\"" + path + "\" has no " + std::string(typeid(T).name()) + " component");
          return;
        }
        h = Handle<T>(c);
      }
    });
    return true;
  }
  static nlohmann::json Show(const Handle<T>& h) {
    if (!h) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      return h->Name();
    } else {
      return h->gameObject().Name();
    }
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static const char* Kind() { return "list"; }
  static bool Read(std::vector<T>& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) return ctx.Fail("expected a list"), false;
    // Elements are read in place; references keep pointers into the vector, so size it first.
    v.clear();
    v.resize(j.size());
    const std::string base = ctx.place;
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.place = base + "/" + std::to_string(i);
      if (!FieldCodec<T>::Read(v[i], j[i], ctx)) return false;
    }
    ctx.place = base;
    return true;
  }
  static nlohmann::json Show(const std::vector<T>& v) {
    auto a = nlohmann::json::array();
    for (const auto& e : v) a.push_back(FieldCodec<T>::Show(e));
    return a;
  }
};

// Describes the fields of a record; used by the record codec below.
template <class T>
class RecordFields {
 public:
  struct Entry {
    std::string name;
    std::function<bool(T&, const nlohmann::json&, LoadContext&)> read;
    std::function<nlohmann::json(const T&)> show;
  };
  template <class F>
  RecordFields& Field(const char* name, F T::*member) {
    entries.push_back(
        {name,
         [member](T& r, const nlohmann::json& j, LoadContext& ctx) { return FieldCodec<F>::Read(r.*member, j, ctx); },
         [member](const T& r) { return nlohmann::json(FieldCodec<F>::Show(r.*member)); }});
    return *this;
  }
  std::vector<Entry> entries;
};

namespace fields_detail {
template <class T>
const RecordFields<T>& RecordOf() {
  static const RecordFields<T> fields = [] {
    RecordFields<T> f;
    T::DescribeFields(f);
    return f;
  }();
  return fields;
}
}  // namespace fields_detail

template <class T>
struct FieldCodec<T, std::enable_if_t<HasDescribe<T>::value>> {
  static const char* Kind() { return "record"; }
  static bool Read(T& r, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Fail("expected an object"), false;
    const auto& fields = fields_detail::RecordOf<T>();
    const std::string base = ctx.place;
    for (auto it = j.begin(); it != j.end(); ++it) {
      ctx.place = base + "/" + it.key();
      const typename RecordFields<T>::Entry* e = nullptr;
      for (const auto& f : fields.entries)
        if (f.name == it.key()) e = &f;
      if (!e) return ctx.Fail("unknown field \"" + it.key() + "\""), false;
      if (!e->read(r, it.value(), ctx)) return false;
    }
    ctx.place = base;
    return true;
  }
  static nlohmann::json Show(const T& r) {
    nlohmann::json o = nlohmann::json::object();
    for (const auto& f : fields_detail::RecordOf<T>().entries) o[f.name] = f.show(r);
    return o;
  }
};

// Builds a ComponentType for T.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& type) : type_(type) {}

  template <class F, class C>
  TypeBuilder& Field(const char* name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.kind = FieldCodec<F>::Kind();
    f.load = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      return FieldCodec<F>::Read(static_cast<T&>(c).*member, j, ctx);
    };
    f.show = [member](const Component& c, nlohmann::json& out) {
      out = FieldCodec<F>::Show(static_cast<const T&>(c).*member);
    };
    Replace(type_.fields, std::move(f));
    return *this;
  }

  template <class C>
  TypeBuilder& Operation(const char* name, void (C::*op)()) {
    static_assert(std::is_base_of_v<C, T>);
    Replace(type_.operations, OperationInfo{name, [op](Component& c, int) { (static_cast<T&>(c).*op)(); }});
    return *this;
  }
  template <class C>
  TypeBuilder& Operation(const char* name, void (C::*op)(int)) {
    static_assert(std::is_base_of_v<C, T>);
    Replace(type_.operations, OperationInfo{name, [op](Component& c, int a) { (static_cast<T&>(c).*op)(a); }});
    return *this;
  }

  // Inherits the fields and operations of a registered base type. Looked up when used, so the
  // base may register in another file, in any order.
  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    type_.bases.push_back(typeid(B));
    return *this;
  }

 private:
  template <class E>
  static void Replace(std::vector<E>& list, E entry) {
    for (auto& e : list) {
      if (e.name == entry.name) {
        e = std::move(entry);
        return;
      }
    }
    list.push_back(std::move(entry));
  }
  ComponentType& type_;
};

// Registers T under a name when constructed (use one at namespace scope in T's source file).
template <class T>
struct Registration {
  template <class Describe>
  Registration(const char* name, Describe describe) {
    ComponentType& type = TypeRegistry::Instance().Add(name, typeid(T));
    type.emptyMoments = EmptyMomentsOf<T>();
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      type.create = [] { return std::unique_ptr<Component>(new T()); };
    }
    type.animationMove = !std::is_same_v<decltype(&T::OnAnimationMove), void (Component::*)()>;
    TypeBuilder<T> builder(type);
    describe(builder);
  }
};

}  // namespace engine
