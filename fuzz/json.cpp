// The depth-limited JSON reader against the library's own parser over the same text: a document
// is refused exactly when the library refuses it or it is nested deeper than the limit, and an
// accepted one equals the library's reading.
#include "engine/core/Json.h"

#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"

namespace {

// The nesting of a document, counted without recursion (the library's document may be deep).
int Depth(const nlohmann::json& root) {
  int deepest = 0;
  std::vector<std::pair<const nlohmann::json*, int>> todo = {{&root, 0}};
  while (!todo.empty()) {
    auto [j, depth] = todo.back();
    todo.pop_back();
    if (!j->is_structured()) continue;
    deepest = std::max(deepest, depth + 1);
    for (const auto& child : *j) todo.emplace_back(&child, depth + 1);
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = fuzz::Text(data, size);
  std::string error;
  auto checked = engine::ParseJson(text, "fuzz input", &error);
  auto library = nlohmann::json::parse(text, nullptr, false);
  if (checked.is_discarded()) {
    if (error.empty()) std::abort();  // a refusal always says why
    if (!library.is_discarded() && Depth(library) <= engine::kMaxJsonDepth) std::abort();
  } else {
    if (library.is_discarded() || Depth(library) > engine::kMaxJsonDepth) std::abort();
    if (checked != library) std::abort();
  }
  return 0;
}
