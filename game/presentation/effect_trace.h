// Who is told when an effect starts or stops: one observer (the headless runner writes a trace line
// for each), none by default. The effects call Note as they play and stop; with no observer that is
// one test of a pointer.
#pragma once

#include <string_view>

namespace game {

class EffectTrace {
 public:
  // component: the effect's kind ("ParticleTrigger", "KOParent", ...); object: its object's name.
  using Observer = void (*)(void* context, std::string_view component, std::string_view object, bool started);

  static void SetObserver(Observer observer, void* context) {
    observer_ = observer;
    context_ = context;
  }
  static void Note(std::string_view component, std::string_view object, bool started) {
    if (observer_) observer_(context_, component, object, started);
  }

 private:
  static inline Observer observer_ = nullptr;
  static inline void* context_ = nullptr;
};

}  // namespace game
