/*
 * Reads a bounded JSON file into a map of text values, logging what it cannot use instead of
 * throwing it at the caller; an unusable file gives an empty map.
 */
#include "engine/platform/cloud/TitleDefaults.h"

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"

namespace engine::cloud {

std::map<std::string, std::string> ReadTitleDataDefaults(const std::string& path) {
  std::map<std::string, std::string> out;
  auto text = ReadFileBounded(path, 64 * 1024);
  if (!text) {
    Log::Error("cloud: cannot read the default title data " + path);
    return out;
  }
  auto doc = ParseJson(*text, path);
  // A root that is not an object yields end() here, so the next test covers both that and a
  // missing key before data is dereferenced.
  auto data = doc.is_object() ? doc.find("title_data") : doc.end();
  if (data == doc.end() || !data->is_object()) {
    Log::Error("cloud: " + path + " has no \"title_data\" object; no default title data");
    return out;
  }
  for (auto& [key, value] : data->items()) {
    if (value.is_string())
      out[key] = value.get<std::string>();
    else
      Log::Error("cloud: the default title data \"" + key + "\" in " + path + " is not a text; left out");
  }
  return out;
}

}  // namespace engine::cloud
