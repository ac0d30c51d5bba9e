// Frames of an interface with fingers held and moving, hit tests and the draw list, without heap
// allocations.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "support/alloc_counter.h"

namespace engine {
namespace {

// Builds a canvas of a hundred labelled elements, puts two fingers down and runs ten uncounted
// frames, then requires sixty more, with touch moves, key changes, hit tests and element list
// reads, to leave the allocation counter where it was.
TEST(UiSteadyState, HeldFingersHitTestsAndTheDrawListDoNotAllocate) {
  World world;
  GameObject& root = world.CreateObject("Canvas");
  root.AddComponent<RectTransform>();
  root.AddComponent<Canvas>();
  for (int i = 0; i < 100; ++i) {
    GameObject& o = world.CreateObject("Element", &root.transform());
    auto& rt = o.AddComponent<RectTransform>();
    // Ten columns by ten rows: i = 37 is column 7, row 3, so it lands at (250, -250).
    rt.anchoredPosition = {float(i % 10) * 100.0f - 450.0f, float(i / 10) * 150.0f - 700.0f};
    if (i % 3 == 0) o.AddComponent<CanvasGroup>().alpha = 0.5f;
    o.AddComponent<Image>();
    if (i % 2 == 0) o.AddComponent<Button>();
    GameObject& label = world.CreateObject("Label", &o.transform());
    label.AddComponent<RectTransform>();
    label.AddComponent<Text>().text = "a label long enough not to fit in a small string";
  }
  InputSystem& input = world.GetSystem<InputSystem>();
  EventSystem& events = world.GetSystem<EventSystem>();
  input.FeedTouch(0, TouchPhase::Began, {540, 960});
  input.FeedTouch(1, TouchPhase::Began, {100, 100});
  for (int i = 0; i < 10; ++i) world.Frame(1 / 60.f);
  // Sampled after the ten frames, so whatever the setup, the touch starts and the first frames
  // allocate stays out of the difference.
  const std::size_t before = testsupport::AllocationCount();
  int over = 0;
  for (int i = 0; i < 60; ++i) {
    // Finger 0 slides from x = 540 to 599, one unit a frame, while finger 1 is fed nothing more
    // after its start.
    input.FeedTouch(0, TouchPhase::Moved, {540.0f + float(i), 960});
    input.FeedKey(Key::Space, i % 2 == 0);
    world.Frame(1 / 60.f);
    over += events.IsPointerOverElement(0);
    over += events.Raycast({300, 300}) != nullptr;
    over += int(events.Elements().size());
  }
  EXPECT_EQ(testsupport::AllocationCount() - before, 0u);
  EXPECT_GT(over, 0);
}

}  // namespace
}  // namespace engine
