// A loaded scene: a name and its root objects in order. Objects marked to survive scene loads live
// in the world's persistent scene.
#pragma once

#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
 public:
  explicit Scene(std::string name, bool persistent = false) : name_(std::move(name)), persistent_(persistent) {}
  const std::string& Name() const { return name_; }
  bool Persistent() const { return persistent_; }
  const std::vector<GameObject*>& Roots() const { return roots_; }

 private:
  friend class World;
  std::string name_;
  bool persistent_;
  std::vector<GameObject*> roots_;
};

}  // namespace engine
