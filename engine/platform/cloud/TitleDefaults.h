#pragma once
// The default title data a new cloud database starts with (assets/cloud/title_data.json: its
// "title_data" object of key -> text), shared by the embedded back-end and the cloud service.
#include <map>
#include <string>

namespace engine::cloud {

/// The "title_data" object of the file at `path`; a missing or damaged file, or a value that is
/// not a text, is logged and left out.
[[nodiscard]] std::map<std::string, std::string> ReadTitleDataDefaults(const std::string& path);

}  // namespace engine::cloud
