/*
 * Keeps scores in one JSON file that is read afresh on each call, with no copy held in memory.
 * Leaderboard::ReportScore traces a score and hands it to the current back-end; when that is
 * LocalLeaderboard, Report reads the boards, inserts the score in order, trims the board and
 * rewrites the whole file. Scores, Entries and Top read the same file, whichever back-end is
 * current.
 */
#include "engine/platform/LocalLeaderboard.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"

namespace engine {
namespace {

std::string FilePath() { return Application::persistentDataPath() + "/leaderboard.json"; }

// The boards of the file; nullopt when the file cannot be read (logged: nothing is written over
// it). A damaged file is kept aside and reads as no boards.
std::optional<nlohmann::ordered_json> ReadBoards() {
  StoreFile file = ReadStoreFile(FilePath());
  switch (file.state) {
    case StoreFile::State::Missing: return nlohmann::ordered_json::object();
    case StoreFile::State::Unreadable: LogUnreadableStore("leaderboard", FilePath(), file.problem); return std::nullopt;
    // Leaves the switch with the problem text the reader gave, and is then set aside like a file
    // that does not parse.
    case StoreFile::State::TooLarge: break;
    case StoreFile::State::Read: {
      auto boards = ParseJson<nlohmann::ordered_json>(file.content, FilePath());
      if (boards.is_object()) return boards;
      file.problem = "not a JSON object";
    }
  }
  // If the damaged file could not be set aside, nullopt keeps Report from writing over it.
  if (!SetDamagedStoreAside("leaderboard", FilePath(), file.problem)) return std::nullopt;
  return nlohmann::ordered_json::object();
}

// A missing or non-array board gives an empty list, and elements of another shape are skipped, so
// one bad element does not cost the rest.
std::vector<LeaderboardEntry> EntriesOf(const nlohmann::ordered_json& boards, const std::string& board) {
  std::vector<LeaderboardEntry> entries;
  if (auto it = boards.find(board); it != boards.end() && it->is_array())
    for (auto& e : *it) {
      if (e.is_number_integer()) {
        entries.push_back({e.get<int64_t>(), std::nullopt});
      } else if (e.is_object() && e.contains("score") && e["score"].is_number_integer()) {
        LeaderboardEntry entry{e["score"].get<int64_t>(), std::nullopt};
        if (auto t = e.find("time"); t != e.end() && t->is_number_integer())
          entry.time = DateTime::FromUnixMicros(t->get<int64_t>());
        entries.push_back(entry);
      }
    }
  // Report's binary search needs this descending order; the stable sort keeps equal scores in file
  // order, so the earlier report stays ahead.
  std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.score > b.score; });
  return entries;
}

}  // namespace

void Leaderboard::ReportScore(int64_t score, const std::string& board) {
  Trace::Emit("leaderboard", {{"board", board}, {"score", score}});
  LeaderboardBackend::Current().Report(score, board);
}

void LocalLeaderboard::Report(int64_t score, const std::string& board) {
  auto boards = ReadBoards();
  if (!boards) return;  // the file that could not be read stays as it is; the score is not kept
  auto entries = EntriesOf(*boards, board);
  // After the scores it equals: the earlier of two equal scores ranks first.
  auto at = std::upper_bound(entries.begin(), entries.end(), score,
                             [](int64_t s, const LeaderboardEntry& e) { return s > e.score; });
  // With 90, 80, 80, 70 kept, a new 80 goes in at index 3, just before the 70.
  entries.insert(at, LeaderboardEntry{score, DateTime::Now()});
  // A score that ranks below a full board is inserted last and dropped again here.
  if (entries.size() > Leaderboard::kKeptPerBoard) entries.resize(Leaderboard::kKeptPerBoard);
  nlohmann::ordered_json kept = nlohmann::ordered_json::array();
  for (const LeaderboardEntry& e : entries) {
    nlohmann::ordered_json j = {{"score", e.score}};
    if (e.time) j["time"] = e.time->unixMicros();
    kept.push_back(std::move(j));
  }
  (*boards)[board] = std::move(kept);
  // The object still holds the other boards, so they are written back along with this one.
  WriteFileAtomic(FilePath(), boards->dump());
}

std::vector<int64_t> Leaderboard::Scores(const std::string& board) {
  std::vector<int64_t> scores;
  for (const LeaderboardEntry& e : Entries(board)) scores.push_back(e.score);
  return scores;
}

std::vector<LeaderboardEntry> Leaderboard::Entries(const std::string& board) {
  auto boards = ReadBoards();
  return boards ? EntriesOf(*boards, board) : std::vector<LeaderboardEntry>{};
}

void LocalLeaderboard::Top(const std::string& board, int64_t count, PageCallback done, FailureCallback) {
  LeaderboardView view;
  std::vector<LeaderboardEntry> entries = Leaderboard::Entries(board);
  // A count of zero or less gives no rows, and the callback still gets the empty view.
  for (size_t i = 0; i < entries.size() && static_cast<int64_t>(i) < count; ++i) {
    // Equal scores share the rank of the first of them.
    bool tie = i > 0 && entries[i].score == entries[i - 1].score;
    // Scores 90, 80, 80, 70 get ranks 1, 2, 2, 4: after a tie, the next lower score takes its
    // index plus one.
    view.rows.push_back(
        {tie ? view.rows.back().rank : static_cast<int64_t>(i) + 1, "", entries[i].score, entries[i].time});
  }
  if (done) done(view);
}

}  // namespace engine
