#include "engine/platform/LocalLeaderboard.h"

#include <algorithm>
#include <functional>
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
    case StoreFile::State::TooLarge: break;
    case StoreFile::State::Read: {
      auto boards = ParseJson<nlohmann::ordered_json>(file.content, FilePath());
      if (boards.is_object()) return boards;
      file.problem = "not a JSON object";
    }
  }
  if (!SetDamagedStoreAside("leaderboard", FilePath(), file.problem)) return std::nullopt;
  return nlohmann::ordered_json::object();
}

std::vector<int64_t> ScoresOf(const nlohmann::ordered_json& boards, const std::string& board) {
  std::vector<int64_t> scores;
  if (auto it = boards.find(board); it != boards.end() && it->is_array())
    for (auto& s : *it)
      if (s.is_number_integer()) scores.push_back(s.get<int64_t>());
  std::sort(scores.begin(), scores.end(), std::greater<>());
  return scores;
}

}  // namespace

void Leaderboard::ReportScore(int64_t score, const std::string& board) {
  Trace::Emit("leaderboard", {{"board", board}, {"score", score}});
  auto boards = ReadBoards();
  if (!boards) return;  // the file that could not be read stays as it is; the score is not kept
  auto scores = ScoresOf(*boards, board);
  scores.insert(std::upper_bound(scores.begin(), scores.end(), score, std::greater<>()), score);
  if (scores.size() > kKeptPerBoard) scores.resize(kKeptPerBoard);
  (*boards)[board] = scores;
  WriteFileAtomic(FilePath(), boards->dump());
}

std::vector<int64_t> Leaderboard::Scores(const std::string& board) {
  auto boards = ReadBoards();
  return boards ? ScoresOf(*boards, board) : std::vector<int64_t>{};
}

}  // namespace engine
