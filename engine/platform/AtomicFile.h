#pragma once
// Crash-safe file writes and bounded reads.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Writes the whole content to a temporary file beside `path`, flushes it and its directory,
/// then renames it over `path`: a crash leaves either the old or the new file, never a torn one.
/// Returns false (and logs) on any failure, leaving the old file as it was.
bool WriteFileAtomic(const std::string& path, std::string_view content);
/// Reads a whole file of at most maxBytes; nullopt when it is missing, unreadable or larger.
std::optional<std::string> ReadFileBounded(const std::string& path, size_t maxBytes = 64u << 20);
/// Creates a directory and its parents; false when it cannot.
bool MakeDirectories(const std::string& path);

}  // namespace engine
