// The combo allowance panel of a bonus level: one icon per combo the player may spend on a
// non-humanoid target, opened when such a target is set and closed when a humanoid opponent is set
// or the target is beaten. The first child of the panel is the first icon; further icons are made
// from `iconTemplate` under the panel and removed from the end. Each icon's first child is an image
// drawn by fill amount, kept at 0.
#pragma once

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "game/core/brio_base.h"

namespace engine {
class GameObject;
}  // namespace engine

namespace game {

class BonusComboCounter : public BrioBase {
 public:
  // Set in the scene: the resource a further icon is made from (the first icon's own template).
  std::string iconTemplate;
  float iconSpacing = 112.0f;  // the icons stand in a row, this far apart, centred on the panel

  std::vector<engine::Handle<engine::GameObject>> icons;
  engine::Handle<engine::GameObject> firstIcon;
  bool isActive = false;
  int currentIcon = -1;
  bool passFirstRun = false;

  // Handlers.
  void CheckUI(int);
  void ShowPanel(int);
  void ClosePanel(int);
  void Hit(int);
  void ChangeToNext(int);

  void OnEnable() override;

 private:
  static void ClearFill(engine::GameObject& icon);
  bool firstEnable_ = true;
};

}  // namespace game
