// Writes docs/events.md, the hub's event list, from game/core/event_table.inc, or checks that the
// page still matches the table.
//
//   event_table                 prints the page
//   event_table --write FILE    writes it to FILE
//   event_table --check FILE    exits 1 when FILE differs, naming the first line that does
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
  const char* name;
  int32_t value;  // -1 for the events without an EventName
  const char* argument;
  const char* raisedBy;
};

const std::vector<Row>& Events() {
  static const std::vector<Row> rows = {
#define BRIO_EVENT(Name, value, argument, raisedBy) {#Name, value, argument, raisedBy},
#define BRIO_UNNAMED_EVENT(Name, argument, raisedBy) {#Name, -1, argument, raisedBy},
#include "game/core/event_table.inc"
  };
  return rows;
}

const std::vector<Row>& KeyNames() {
  static const std::vector<Row> rows = {
#define BRIO_KEY_NAME(Name, value) {#Name, value, "", ""},
#include "game/core/event_table.inc"
  };
  return rows;
}

std::string Page() {
  std::ostringstream out;
  out << "# Hub events\n\n"
         "Generated from `game/core/event_table.inc` by `tools/event_table.cpp`: do not edit this page, edit\n"
         "the table and run `build/dev/bin/event_table --write docs/events.md`. The test `EventTableDocs`\n"
         "fails while the two differ. How the hub works: `docs/core-framework.md`.\n\n"
         "Every event carries one 32-bit integer. \"0\" means it carries nothing; \"none\" that nothing\n"
         "raises the event. A progress level is the cached current level of the persisted attributes at the\n"
         "moment of the raise; a hit step is the `step` of the attack state playing for the attacker.\n\n"
         "## Events with a name, by value\n\n"
         "Values are fixed, gaps included: scene files store lists of event names by value.\n\n"
         "| `EventName` | Value | Argument | Raised by |\n"
         "|---|---|---|---|\n";
  std::vector<Row> named;
  for (const Row& r : Events())
    if (r.value >= 0) named.push_back(r);
  std::stable_sort(named.begin(), named.end(), [](const Row& a, const Row& b) { return a.value < b.value; });
  for (const Row& r : named)
    out << "| `" << r.name << "` | " << r.value << " | " << r.argument << " | " << r.raisedBy << " |\n";

  out << "\n## Events without a name\n\n"
         "They can be raised and observed (the headless trace sees them), but not subscribed through\n"
         "`AddEvent`.\n\n"
         "| Event | Argument | Raised by |\n"
         "|---|---|---|\n";
  for (const Row& r : Events())
    if (r.value < 0) out << "| `" << r.name << "` | " << r.argument << " | " << r.raisedBy << " |\n";

  out << "\n## Keyboard names\n\n"
         "`EventName` values with no event behind them: nothing raises them and subscribing one changes\n"
         "nothing.\n\n";
  for (const Row& r : KeyNames()) out << "- `" << r.name << "` " << r.value << "\n";

  out << "\n## Creation order\n\n"
         "The order of the `Events` members. Nothing depends on it beyond every event existing before\n"
         "the first subscription.\n\n";
  int n = 0;
  for (const Row& r : Events()) out << ++n << ". `" << r.name << "`\n";
  return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int Check(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "%s: cannot be read\n", path);
    return 1;
  }
  const std::string found((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string wanted = Page();
  if (found == wanted) return 0;
  const std::vector<std::string> a = Lines(found), b = Lines(wanted);
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  std::fprintf(stderr, "%s:%zu: differs from game/core/event_table.inc\n  found:  %s\n  wanted: %s\n", path, i + 1,
               i < a.size() ? a[i].c_str() : "(end of file)", i < b.size() ? b[i].c_str() : "(end of page)");
  std::fprintf(stderr, "Run build/dev/bin/event_table --write %s\n", path);
  return 1;
}

int Write(const char* path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << Page();
  if (!file) {
    std::fprintf(stderr, "%s: cannot be written\n", path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc == 1) {
    std::fputs(Page().c_str(), stdout);
    return 0;
  }
  if (argc == 3 && mode == "--check") return Check(argv[2]);
  if (argc == 3 && mode == "--write") return Write(argv[2]);
  std::fprintf(stderr, "usage: event_table [--check FILE | --write FILE]\n");
  return 2;
}
