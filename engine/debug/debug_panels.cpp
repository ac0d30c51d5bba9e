// The registry of debug panels.
#include "engine/debug/debug_panels.h"

#include <algorithm>
#include <vector>

namespace engine::DebugPanels {
namespace {
struct Entry {
  int id;
  std::string title;
  Draw draw;
};
// Built on first use, so a panel added from another file's static initializer finds the list
// ready.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}
int gNextId = 1;
std::function<void(float)>& TimeScaleHandler() {
  static std::function<void(float)> handler;
  return handler;
}
}  // namespace

int Add(std::string title, Draw draw) {
  Entries().push_back({gNextId, std::move(title), std::move(draw)});
  // Ids are not reused, so a stale one passed to Remove matches nothing.
  return gNextId++;
}

void Remove(int id) {
  auto& e = Entries();
  e.erase(std::remove_if(e.begin(), e.end(), [id](const Entry& x) { return x.id == id; }), e.end());
}

void ForEach(const std::function<void(const std::string&, const Draw&)>& visit) {
  // A panel may remove itself while drawn: walk a snapshot of the ids.
  std::vector<int> ids;
  for (const Entry& x : Entries()) ids.push_back(x.id);
  for (int id : ids) {
    auto& e = Entries();
    // An earlier panel may have removed this one: with ids 1, 2, 3, if 1 removes 2, the walk goes
    // on to 3. A panel added meanwhile waits for the next call.
    auto it = std::find_if(e.begin(), e.end(), [id](const Entry& x) { return x.id == id; });
    if (it == e.end()) continue;
    // Copies, because the panel may call Add or Remove while it runs, which can move or destroy
    // the entry.
    const std::string title = it->title;
    const Draw draw = it->draw;
    visit(title, draw);
  }
}

void SetTimeScaleHandler(std::function<void(float)> handler) { TimeScaleHandler() = std::move(handler); }
bool HasTimeScaleHandler() { return bool(TimeScaleHandler()); }

bool RequestTimeScale(float timeScale) {
  if (!TimeScaleHandler()) return false;
  // Copied: the handler may replace itself.
  const std::function<void(float)> handler = TimeScaleHandler();
  handler(timeScale);
  return true;
}

}  // namespace engine::DebugPanels
