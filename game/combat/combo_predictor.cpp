// The combo tree and the input queues (see combo_predictor.h).
#include "game/combat/combo_predictor.h"

#include "engine/animation/animator.h"
#include "engine/core/fields.h"
#include "game/combat/bar_panel.h"
#include "game/combat/fighter.h"
#include "game/combat/fighter_controller.h"
#include "game/core/events.h"

namespace game {

// Decides whether an offered input continues a fighter's combo and passes accepted ones to the
// animator. Both fighters share one tree, each with its own position in it and its own queue.
// GoFor moves the position and queues the input, then sends it on if "Hit" is free; otherwise it
// waits for the next attack state. A refusal puts the position back at the root but leaves the
// queue as it is.
InputQueue ComboPredictor::PlayerInputQueue;
InputQueue ComboPredictor::OpponentInputQueue;
std::unique_ptr<ComboPredictor::ComboData> ComboPredictor::ParentComboData;
ComboPredictor::ComboData* ComboPredictor::PlayerComboData = nullptr;
ComboPredictor::ComboData* ComboPredictor::OpponentComboData = nullptr;

bool InputQueue::Enqueue(int input) {
  if (count_ == kCapacity) return false;
  // The slots form a ring: with the head at 6 and three inputs held, the next one goes to slot 9 %
  // 8 = 1.
  items_[size_t((head_ + count_) % kCapacity)] = input;
  ++count_;
  return true;
}

int InputQueue::Dequeue() {
  if (count_ == 0) return 0;
  const int v = items_[size_t(head_)];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return v;
}

ComboPredictor::ComboData* ComboPredictor::ComboData::GetNext(int inputID) const {
  auto it = subComboData.find(inputID);
  return it == subComboData.end() ? nullptr : it->second.get();
}

ComboPredictor::ComboData* ComboPredictor::AddComboTo(ComboData& node, int inputID) {
  // An existing child for this input is replaced and its subtree freed, so no position may point
  // into it.
  auto& child = node.subComboData[inputID];
  child = std::make_unique<ComboData>();
  return child.get();
}

// The tree always has the same shape, so it is built once for the run; every predictor component
// created later finds it ready, and the fighters' positions in it stay valid.
void ComboPredictor::BuildTree() {
  // Building again would free the nodes that the two raw position pointers refer to.
  if (ParentComboData) return;
  ParentComboData = std::make_unique<ComboData>();
  for (int a : {1, 2}) {
    ComboData* first = AddComboTo(*ParentComboData, a);
    for (int b : {1, 2}) {
      ComboData* second = AddComboTo(*first, b);
      for (int c : {1, 2}) AddComboTo(*second, c);
    }
  }
  PlayerComboData = ParentComboData.get();
  OpponentComboData = ParentComboData.get();
}

void ComboPredictor::OnCreate() { BuildTree(); }

namespace {

engine::Animator* AnimatorOf(const engine::Handle<FighterController>& fc) { return fc ? fc->animator.Get() : nullptr; }

}  // namespace

bool ComboPredictor::GoFor(bool isOpponent, int inputID) {
  // Makes sure the position is not null before it is followed below.
  BuildTree();
  InputQueue& queue = isOpponent ? OpponentInputQueue : PlayerInputQueue;
  ComboData*& position = isOpponent ? OpponentComboData : PlayerComboData;
  // The player may have one input waiting, the opponent two.
  const bool queueFull = isOpponent ? queue.Count() > 1 : !queue.Empty();
  // A leaf has no children, so a fourth input in a row is refused here and the combo starts over.
  if (queueFull || !position->CanMoveForward(inputID) || (!isOpponent && BarPanel::WaitingForBarTap)) {
    Interrupt(isOpponent, "GoFor");
    return false;
  }
  position = position->GetNext(inputID);
  queue.Enqueue(inputID);
  if (engine::Animator* a = AnimatorOf(isOpponent ? Fighter::Opponent : Fighter::Player)) {
    // Example for the player: 1 with "Hit" at 0 goes out at once and leaves the queue empty; 2
    // offered while "Hit" is still 1 stays queued; a third input before that one is taken is
    // refused.
    if (a->GetInteger("Hit") <= 0) a->SetInteger("Hit", queue.Dequeue());
  }
  return true;
}

bool ComboPredictor::PlayerGoFor(int inputID) { return GoFor(false, inputID); }
bool ComboPredictor::OpponentGoFor(int inputID) { return GoFor(true, inputID); }

void ComboPredictor::PlayerInterrupt(std::string_view) {
  BuildTree();
  PlayerComboData = ParentComboData.get();
  Events::PlayerComboInterrupted(0);
}

void ComboPredictor::OpponentInterrupt() {
  BuildTree();
  OpponentComboData = ParentComboData.get();
  Events::OpponentComboInterrupted(0);
}

void ComboPredictor::Interrupt(bool isOpponent, std::string_view src) {
  if (isOpponent) {
    OpponentInterrupt();
  } else {
    PlayerInterrupt(src);
  }
}

// Interrupt alone keeps queued inputs, so they are dropped here first.
void ComboPredictor::ResetInputQueue(bool isOpponent) {
  (isOpponent ? OpponentInputQueue : PlayerInputQueue).Clear();
  Interrupt(isOpponent, "ResetInputQueue");
}

bool ComboPredictor::IsFightActive() { return !PlayerInputQueue.Empty(); }

// Depth-first search that adds one per level on the way back: for the node reached by 1 then 2,
// the inner call returns 1 and the outer 2. A node not found gives -1, which the d > 0 test skips;
// a missing tree gives 0.
static int DepthOf(const ComboPredictor::ComboData* root, const ComboPredictor::ComboData* at) {
  if (!root || root == at) return 0;
  for (const auto& [input, child] : root->subComboData) {
    if (child.get() == at) return 1;
    if (int d = DepthOf(child.get(), at); d > 0) return d + 1;
  }
  return -1;
}

int ComboPredictor::PlayerDepth() { return DepthOf(ParentComboData.get(), PlayerComboData); }
int ComboPredictor::OpponentDepth() { return DepthOf(ParentComboData.get(), OpponentComboData); }

// Unlike ResetInputQueue, this raises no interrupt events.
void ComboPredictor::ResetStatics() {
  BuildTree();
  PlayerInputQueue.Clear();
  OpponentInputQueue.Clear();
  PlayerComboData = ParentComboData.get();
  OpponentComboData = ParentComboData.get();
}

namespace {
const engine::Registration<ComboPredictor> kComboPredictor("ComboPredictor", [](auto&) {});
}  // namespace

}  // namespace game
