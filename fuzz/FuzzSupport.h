#pragma once
// Helpers shared by the fuzz targets: a quiet log, a private scratch directory for the parsers
// that only read files, and the raw input as text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace fuzz {

/// Lines go nowhere unless VELMORA_FUZZ_LOG is set (printing them would slow the run to a crawl).
inline void QuietLog() { engine::Log::SetConsole(std::getenv("VELMORA_FUZZ_LOG") != nullptr); }

/// The input as a string.
inline std::string Text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

/// A directory of this process, removed when it exits. (The name outlives every static, since
/// the exit handler that removes the directory runs after the statics are gone.)
inline const std::string& ScratchDir() {
  static const std::string* dir = [] {
    auto* path = new std::string((std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string());
    if (!::mkdtemp(path->data())) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(*dir, ec);
    });
    return path;
  }();
  return *dir;
}

/// Replaces a file with these bytes (plain write: the target reads it back at once).
inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Splits the input at the first "\n====\n": the part before and the part after (empty when
/// there is no separator), so that one input can feed two files or two calls.
inline std::pair<std::string_view, std::string_view> SplitTwo(std::string_view text) {
  constexpr std::string_view sep = "\n====\n";
  size_t at = text.find(sep);
  if (at == std::string_view::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + sep.size())};
}

}  // namespace fuzz
