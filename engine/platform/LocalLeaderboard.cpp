#include "engine/platform/LocalLeaderboard.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"

namespace engine {
namespace {

std::string FilePath() { return Application::persistentDataPath() + "/leaderboard.json"; }

nlohmann::ordered_json ReadBoards() {
  auto text = ReadFileBounded(FilePath(), 1u << 20);
  if (!text) return nlohmann::ordered_json::object();
  auto boards = ParseJson<nlohmann::ordered_json>(*text, FilePath());
  if (!boards.is_object()) {
    Log::Warning("leaderboard: " + FilePath() + " is damaged; starting a new one");
    return nlohmann::ordered_json::object();
  }
  return boards;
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
  LeaderboardBackend::Current().Report(score, board);
}

void LocalLeaderboard::Report(int64_t score, const std::string& board) {
  auto boards = ReadBoards();
  auto scores = ScoresOf(boards, board);
  scores.insert(std::upper_bound(scores.begin(), scores.end(), score, std::greater<>()), score);
  if (scores.size() > Leaderboard::kKeptPerBoard) scores.resize(Leaderboard::kKeptPerBoard);
  boards[board] = scores;
  WriteFileAtomic(FilePath(), boards.dump());
}

std::vector<int64_t> Leaderboard::Scores(const std::string& board) { return ScoresOf(ReadBoards(), board); }

void LocalLeaderboard::Top(const std::string& board, int64_t count, PageCallback done, FailureCallback) {
  cloud::LeaderboardPage page;
  std::vector<int64_t> scores = Leaderboard::Scores(board);
  for (size_t i = 0; i < scores.size() && static_cast<int64_t>(i) < count; ++i) {
    // Equal scores share the rank of the first of them.
    int64_t rank = i > 0 && scores[i] == scores[i - 1] ? page.entries.back().rank : static_cast<int64_t>(i) + 1;
    page.entries.push_back({rank, "", scores[i]});
  }
  if (done) done(page);
}

}  // namespace engine
