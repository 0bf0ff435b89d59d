#pragma once
// Crash-safe file writes and bounded reads, and the reading of the stores in the data directory.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The most bytes a store of the data directory may hold. Its writer refuses more and its reader
/// refuses a larger file, so that nothing saved is refused at the next start.
inline constexpr size_t kMaxStoreBytes = 16u << 20;
/// How many damaged copies of a store are kept beside it (name.bad, name.bad.1, ...).
inline constexpr int kKeptDamagedCopies = 3;

/// Writes the whole content to a new temporary file beside `path` (created exclusively under a
/// name of its own, never through a link), flushes it and its directory, then renames it over
/// `path`: a crash leaves either the old or the new file, never a torn one, and `path` ends as a
/// regular file even where a link stood. Returns false (and logs) on any failure, leaving the old
/// file as it was.
bool WriteFileAtomic(const std::string& path, std::string_view content);
/// Reads a whole regular file of at most maxBytes, without blocking (a named pipe is refused, not
/// waited on); nullopt when it is missing, unreadable, not a regular file or larger.
std::optional<std::string> ReadFileBounded(const std::string& path, size_t maxBytes = 64u << 20);
/// Appends to a regular file (created when missing) of the data directory, never through a link
/// and never waiting on a named pipe; false when it cannot.
bool AppendToFile(const std::string& path, std::string_view content);
/// Creates a directory and its parents; false when it cannot.
bool MakeDirectories(const std::string& path);

/// A store file as reading found it.
struct StoreFile {
  enum class State {
    Read,        ///< `content` holds the whole file
    Missing,     ///< no file there
    TooLarge,    ///< a regular file beyond the limit, not read
    Unreadable,  ///< not a regular file (a directory, a named pipe, a link), or reading it failed
  };
  State state = State::Missing;
  std::string content;
  /// Why the file was not read (TooLarge, Unreadable), for the log.
  std::string problem;
};
/// Reads a store of the data directory: as ReadFileBounded, and links are not followed.
StoreFile ReadStoreFile(const std::string& path, size_t maxBytes = kMaxStoreBytes);

/// Moves a damaged store aside as path.bad; the copies kept before move on to path.bad.1,
/// path.bad.2, ..., and the oldest beyond kKeptDamagedCopies goes. False (logged) when the file
/// cannot be moved without losing a copy.
bool KeepDamagedCopy(const std::string& path);

/// Logs, at error level, that a store cannot be read and is left as it is: the caller then writes
/// nothing over it in this run. `tag` starts the line ("settings", "leaderboard", ...).
void LogUnreadableStore(const std::string& tag, const std::string& path, const std::string& problem);
/// A store that was read and does not parse (or is beyond its limit) is damaged: keeps it aside
/// (KeepDamagedCopy) and logs it; true when kept aside, and the store starts empty. False when it
/// cannot be moved: logged, and the caller treats it as unreadable (writes nothing over it).
bool SetDamagedStoreAside(const std::string& tag, const std::string& path, const std::string& problem);

/// The steps of WriteFileAtomic, for fault injection.
enum class WriteStep { Open, Write, Sync, Rename };
/// Test seam: from now on the step fails with the error number (ENOSPC, EROFS, ENOENT, ...) in
/// every atomic write, as a full disk or a read-only or vanished directory would make it fail; a
/// failing Write step writes half of the content first. Error 0 ends the fault.
void InjectWriteFault(WriteStep step, int error);
/// Test seam: from now on every read of the file at `path` fails with the error number (EIO,
/// EACCES, ...), as a failing disk or a file of another user would make it fail. Error 0 ends it.
void InjectReadFault(const std::string& path, int error);

}  // namespace engine
