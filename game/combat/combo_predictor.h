// Which input sequences make a combo, and the two input queues (player, opponent) that feed the
// fighters' animation integer "Hit". The tree: the root has children 1 and 2, each of them children 1
// and 2, each of those leaves 1 and 2, so a combo is one to three inputs from {1, 2}. Inputs come in
// through PlayerGoFor / OpponentGoFor (the combo scoring calls them); attack states take the queued
// input when they begin (fight_anim_state.cpp).
//
// The statics live for the run. The tree is built when a ComboPredictor component is created, and on
// first use if no scene holds one. ResetStatics() empties queues and positions (test fixtures).
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string_view>

#include "engine/core/component.h"

namespace game {

// A first-in first-out queue of input ids without heap allocation. The player's never holds more
// than one input and the opponent's more than two, so the capacity is only a guard.
class InputQueue {
 public:
  static constexpr int kCapacity = 8;
  bool Empty() const { return count_ == 0; }
  int Count() const { return count_; }
  bool Enqueue(int input);
  // The oldest input; 0 when empty.
  int Dequeue();
  int Peek() const { return count_ ? items_[head_] : 0; }
  void Clear() { head_ = count_ = 0; }

 private:
  std::array<int, kCapacity> items_{};
  int head_ = 0;
  int count_ = 0;
};

class ComboPredictor : public engine::Component {
 public:
  struct ComboData {
    std::map<int, std::unique_ptr<ComboData>> subComboData;  // empty on a leaf
    bool CanMoveForward(int inputID) const { return subComboData.count(inputID) != 0; }
    ComboData* GetNext(int inputID) const;
  };

  void OnCreate() override;

  // Offers an input. False (and the fighter's tree position back at the root) when it cannot
  // continue the combo: the caller then offers it once more to start a new combo.
  static bool PlayerGoFor(int inputID);
  static bool OpponentGoFor(int inputID);
  static void PlayerInterrupt(std::string_view src);
  static void OpponentInterrupt();
  // The one or the other of the two above.
  static void Interrupt(bool isOpponent, std::string_view src);
  // Empties that fighter's queue, then interrupts it.
  static void ResetInputQueue(bool isOpponent);
  // The player's queue holds an input.
  static bool IsFightActive();
  static ComboData* AddComboTo(ComboData& node, int inputID);

  static InputQueue PlayerInputQueue;
  static InputQueue OpponentInputQueue;

  // How deep each fighter is in the tree (0 at the root); for the tests and the debug inspector.
  static int PlayerDepth();
  static int OpponentDepth();
  static void BuildTree();
  static void ResetStatics();

 private:
  static bool GoFor(bool isOpponent, int inputID);

  static std::unique_ptr<ComboData> ParentComboData;
  static ComboData* PlayerComboData;
  static ComboData* OpponentComboData;
};

}  // namespace game
