// libFuzzer target: the headless script loader. Any bytes go in; the loader must accept or refuse
// them in one line, never crash, hang or throw. Built by the fuzz preset (docs/headless.md).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/input/keys.h"
#include "platform/headless/script.h"

namespace {

platform::headless::ScriptVocabulary Vocabulary() {
  platform::headless::ScriptVocabulary v;
  v.eventNames = {"PlayerHit", "RoundBegin", "RoundEnd", "FinishHim"};
  for (int k = 1; k < engine::kKeyCount; ++k) v.keyNames.emplace_back(engine::KeyName(engine::Key(k)));
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const platform::headless::ScriptVocabulary vocabulary = Vocabulary();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const platform::headless::ScriptParseResult r = platform::headless::ParseScript("fuzz.json", text, vocabulary);
  // Exactly one of a script and a refusal, and a refusal names the file.
  if (r.script.has_value() == !r.error.empty()) __builtin_trap();
  if (!r.script && r.error.rfind("fuzz.json: ", 0) != 0) __builtin_trap();
  return 0;
}
