#pragma once
// A memory list of records that a long session must not grow without bound: it keeps the recent
// `kept` to 2 × `kept` of them, forgetting the oldest `kept` at once so each add stays cheap.
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

/// Appends `record` to `list`, first forgetting the oldest `kept` records once it holds 2 × `kept`.
template <typename T>
void KeepRecent(std::vector<T>& list, T record, size_t kept) {
  if (kept > 0 && list.size() >= 2 * kept) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(kept));
  list.push_back(std::move(record));
}

}  // namespace engine
