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

/// The steps of WriteFileAtomic, for fault injection.
enum class WriteStep { Open, Write, Sync, Rename };
/// Test seam: from now on the step fails with the error number (ENOSPC, EROFS, ENOENT, ...) in
/// every atomic write, as a full disk or a read-only or vanished directory would make it fail; a
/// failing Write step writes half of the content first. Error 0 ends the fault.
void InjectWriteFault(WriteStep step, int error);

}  // namespace engine
