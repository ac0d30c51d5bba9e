// The ImGui debug overlay: frame statistics, time scale, scene tree, inspector and the game's panels.
#include "platform/sdl/debug_overlay.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/debug/debug_panels.h"
#include "engine/render/render_system.h"
#include "platform/sdl/gl_renderer.h"

namespace platform::sdl {

using namespace engine;
namespace {

// The game's panels draw through this.
class ImGuiDebugUi final : public DebugUi {
 public:
  // Passes both ends, since a string_view need not end in a null character. The widgets below copy
  // their label into a std::string because ImGui expects it terminated.
  void Text(std::string_view line) override { ImGui::TextUnformatted(line.data(), line.data() + line.size()); }
  void Separator() override { ImGui::Separator(); }
  bool Button(std::string_view label) override { return ImGui::Button(std::string(label).c_str()); }
  bool Checkbox(std::string_view label, bool& value) override {
    return ImGui::Checkbox(std::string(label).c_str(), &value);
  }
  bool Slider(std::string_view label, float& value, float min, float max) override {
    return ImGui::SliderFloat(std::string(label).c_str(), &value, min, max);
  }
};

// Draws one object and, while its node is open, its children by recursion. A click anywhere in the
// tree writes the shared selection, which DrawInspector reads.
void TreeOf(GameObject& o, Handle<GameObject>& selected) {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (o.transform().ChildCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected.Get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
  if (!o.ActiveInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1.0f));
  // The object's address is the node's ID, so siblings with the same name open and close
  // separately.
  const bool open = ImGui::TreeNodeEx(static_cast<void*>(&o), flags, "%s", o.Name().c_str());
  if (!o.ActiveInHierarchy()) ImGui::PopStyleColor();
  if (ImGui::IsItemClicked()) selected = Handle<GameObject>(&o);
  // ImGui wants TreePop only for a node that reported open, so a closed one must return before it.
  if (!open) return;
  for (size_t i = 0; i < o.transform().Children().size(); ++i)
    TreeOf(o.transform().Children()[i]->gameObject(), selected);
  ImGui::TreePop();
}

}  // namespace

// Needs a window and a GL context that accepts GLSL 3.30 shaders. Returns null if ImGui cannot
// start, so the caller has to be ready to run without an overlay.
std::unique_ptr<DebugOverlay> DebugOverlay::Create(SDL_Window* window, void* glContext) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the game
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext) || !ImGui_ImplOpenGL3_Init("#version 330 core")) {
    Log::Error("Debug overlay: ImGui cannot start on this window");
    ImGui::DestroyContext();
    return nullptr;
  }
  return std::unique_ptr<DebugOverlay>(new DebugOverlay());
}

DebugOverlay::~DebugOverlay() {
  // The backends keep their state in the ImGui context, so they shut down before it is destroyed.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

// Returns true when ImGui wants the event for itself, which tells the caller to keep it from the
// game. A hidden overlay neither sees nor claims events.
bool DebugOverlay::ProcessEvent(const SDL_Event& event) {
  if (!visible_) return false;
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      // ImGui works these flags out when a frame begins, so the answer reflects the windows as
      // last drawn.
      return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return io.WantCaptureKeyboard;
    default:
      return false;
  }
}

void DebugOverlay::Draw(World& world, const DrawStats& stats, float frameSeconds) {
  // Stored as milliseconds in a ring, before the visibility test, so the graph already has its
  // history when the overlay is shown. After the step frameIndex_ points at the oldest entry.
  frameTimes_[frameIndex_] = frameSeconds * 1000.0f;
  frameIndex_ = (frameIndex_ + 1) % int(std::size(frameTimes_));
  if (!visible_) {
    // Without this a hidden overlay would go on reporting the focus it had when last drawn.
    focused_ = false;
    return;
  }
  // Both backends must start their frame before ImGui::NewFrame, which uses the input and display
  // size they supply. All windows have to be submitted between it and Render.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  DrawFrameWindow(world, stats);
  DrawSceneWindow(world);
  DrawInspector();
  ImGuiDebugUi ui;
  DebugPanels::ForEach([&ui](const std::string& title, const DebugPanels::Draw& draw) {
    ImGui::SetNextWindowSize(ImVec2(320, 240), ImGuiCond_FirstUseEver);
    // Begin returns false for a collapsed window, whose contents are then skipped, but End must
    // follow in either case.
    if (ImGui::Begin(title.c_str())) draw(ui);
    ImGui::End();
  });
  const ImGuiIO& io = ImGui::GetIO();
  focused_ = ImGui::IsWindowFocused(ImGuiFocusedFlags_AnyWindow) || io.WantCaptureMouse || io.WantCaptureKeyboard;
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void DebugOverlay::DrawFrameWindow(World& world, const DrawStats& stats) {
  // Applies only on first use, so the user can move the window. With no ini file the layout starts
  // afresh on each run.
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(300, 210), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Frame")) {
    float sum = 0.0f, worst = 0.0f;
    for (float t : frameTimes_) {
      sum += t;
      worst = std::max(worst, t);
    }
    const float average = sum / float(std::size(frameTimes_));
    // An average of 20 ms shows as 50 fps; an average of 0 shows 0 instead of dividing by it.
    ImGui::Text("%.2f ms (%.0f fps), worst %.2f ms", average, average > 0 ? 1000.0f / average : 0.0f, worst);
    // The offset frameIndex_ makes the plot start at the oldest entry and end at the newest. The
    // scale is fixed at 0 to 40 ms, so heights stay comparable from frame to frame.
    ImGui::PlotLines("##frames", frameTimes_, int(std::size(frameTimes_)), frameIndex_, nullptr, 0.0f, 40.0f,
                     ImVec2(0, 40));
    ImGui::Text("draw calls %d, triangles %d, passes %d", stats.drawCalls, stats.triangles, stats.passes);
    if (const RenderSystem* r = world.FindSystem<RenderSystem>()) {
      const RenderFrame& f = r->Frame();
      ImGui::Text("renderers %d seen, %d culled; %zu particles", f.renderersConsidered, f.renderersCulled,
                  f.billboards.size());
    }
    const Time& time = world.time();
    ImGui::Text("frame %lld, game time %.2f s", static_cast<long long>(time.frameCount), time.time);
    // The scale goes through the game's time control; without one the slider only shows it.
    float scale = time.timeScale;
    if (DebugPanels::HasTimeScaleHandler()) {
      // scale is a local copy read from the world each frame, so a request that is not taken up
      // shows as the slider springing back.
      if (ImGui::SliderFloat("time scale", &scale, 0.0f, 2.0f, "%.2f")) DebugPanels::RequestTimeScale(scale);
      if (ImGui::Button("1x")) DebugPanels::RequestTimeScale(1.0f);
      ImGui::SameLine();
      if (ImGui::Button("0x")) DebugPanels::RequestTimeScale(0.0f);
    } else {
      ImGui::Text("time scale %.2f (no time control)", scale);
    }
  }
  ImGui::End();
}

void DebugOverlay::DrawSceneWindow(World& world) {
  // Sits below the Frame window: 8 + 210 is its lower edge, and 8 more is the gap.
  ImGui::SetNextWindowPos(ImVec2(8, 226), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(300, 360), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Scene")) {
    for (const auto& scene : world.Scenes()) {
      if (scene->Roots().empty()) continue;
      if (!ImGui::TreeNodeEx(scene.get(), ImGuiTreeNodeFlags_DefaultOpen, "%s", scene->Name().c_str())) continue;
      for (size_t i = 0; i < scene->Roots().size(); ++i) TreeOf(*scene->Roots()[i], selected_);
      ImGui::TreePop();
    }
  }
  ImGui::End();
}

void DebugOverlay::DrawInspector() {
  GameObject* o = selected_.Get();
  if (!o) return;
  ImGui::SetNextWindowSize(ImVec2(340, 420), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Inspector")) {
    // This is the object's own flag, while the tree greys by ActiveInHierarchy, so a ticked object
    // can still appear grey.
    bool active = o->ActiveSelf();
    if (ImGui::Checkbox(o->Name().c_str(), &active)) o->SetActive(active);
    ImGui::Text("tag %s, layer %s", o->Tag().c_str(), Layers::LayerToName(o->Layer()).c_str());
    Transform& t = o->transform();
    // Edits go to copies and return through the setters only on a change. DragFloat3 writes three
    // floats from the address of x, so Vec3 must hold x, y and z side by side. Dragging 100 pixels
    // moves a position by 1.
    Vec3 p = t.LocalPosition(), e = t.LocalEulerAngles(), s = t.LocalScale();
    if (ImGui::DragFloat3("position", &p.x, 0.01f)) t.SetLocalPosition(p);
    if (ImGui::DragFloat3("rotation", &e.x, 0.5f)) t.SetLocalEulerAngles(e);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.SetLocalScale(s);
    for (const auto& c : o->Components()) {
      const ComponentType* type = c->Type();
      // Each row uses the same label "##enabled"; the component's address keeps their IDs apart,
      // even for two components of one type.
      ImGui::PushID(c.get());
      bool enabled = c->Enabled();
      if (ImGui::Checkbox("##enabled", &enabled)) c->SetEnabled(enabled);
      ImGui::SameLine();
      // type is tested after the header call, so an unregistered component still gets its header
      // but lists no fields.
      if (ImGui::CollapsingHeader(type ? type->name.c_str() : "(unregistered component)",
                                  ImGuiTreeNodeFlags_DefaultOpen) &&
          type) {
        for (const FieldInfo* f : type->AllFields()) {
          nlohmann::json value;
          // A field without a show function leaves value untouched and prints as null.
          if (f->show) f->show(*c, value);
          std::string text = value.dump();
          // Long values are cut to 160 characters in all, 157 of the text and three dots.
          if (text.size() > 160) text = text.substr(0, 157) + "...";
          ImGui::TextWrapped("%s: %s", f->name.c_str(), text.c_str());
        }
      }
      ImGui::PopID();
    }
  }
  ImGui::End();
}

}  // namespace platform::sdl
