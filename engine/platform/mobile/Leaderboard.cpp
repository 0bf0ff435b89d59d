#include "engine/platform/mobile/Leaderboard.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/mobile/Dialog.h"

namespace engine::mobile {
namespace {

Ref<GameObject>& Screen() {
  static Ref<GameObject> screen;
  return screen;
}

std::string BoardsPath() { return Application::persistentDataPath() + "/leaderboard.json"; }

// Every board: {"Score": [{"score": 1200, "date": micros}, ...], ...}. A damaged file reads as
// empty boards.
nlohmann::json LoadBoards() {
  auto text = ReadFileBounded(BoardsPath(), 4u << 20);
  if (!text) return nlohmann::json::object();
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) {
    Log::Warning("Leaderboard: " + BoardsPath() + " is damaged; starting afresh");
    return nlohmann::json::object();
  }
  return j;
}

// A board's well-formed entries, best first, at most kMaxEntries.
std::vector<LeaderboardEntry> Entries(const nlohmann::json& boards, const std::string& board) {
  std::vector<LeaderboardEntry> out;
  auto it = boards.find(board);
  if (it == boards.end() || !it->is_array()) return out;
  for (auto& e : *it) {
    if (!e.is_object() || !e.contains("score") || !e["score"].is_number_integer()) continue;
    LeaderboardEntry entry;
    entry.score = e["score"].get<int64_t>();
    if (e.contains("date") && e["date"].is_number_integer())
      entry.date = DateTime::FromUnixMicros(e["date"].get<int64_t>());
    out.push_back(entry);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.score > b.score; });
  if (out.size() > Leaderboard::kMaxEntries) out.resize(Leaderboard::kMaxEntries);
  return out;
}

}  // namespace

void Leaderboard::ReportScore(int64_t score, const std::string& board) {
  nlohmann::json boards = LoadBoards();
  std::vector<LeaderboardEntry> entries = Entries(boards, board);
  LeaderboardEntry added{score, DateTime::Now()};
  auto at = std::upper_bound(entries.begin(), entries.end(), added,
                             [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.score > b.score; });
  entries.insert(at, added);
  if (entries.size() > kMaxEntries) entries.resize(kMaxEntries);
  nlohmann::json list = nlohmann::json::array();
  for (auto& e : entries) list.push_back({{"score", e.score}, {"date", e.date.unixMicros()}});
  boards[board] = std::move(list);
  WriteFileAtomic(BoardsPath(), boards.dump() + "\n");
  Trace::Emit("leaderboard", {{"board", board}, {"score", score}});
}

std::vector<LeaderboardEntry> Leaderboard::Scores(const std::string& board) { return Entries(LoadBoards(), board); }

void Leaderboard::ShowLeaderboardUI(const std::string& board) {
  Close();
  GameObject* root = Dialog::MakeOverlay("LeaderboardScreen", 900);
  Screen() = root;
  Transform* panel = Dialog::MakePanel(root->transform(), "Panel", {0, 0}, {900, 1400})->transform();
  Dialog::MakeLabel(panel, "Board", board, {0, 610}, {800, 100}, 60, nullptr);
  std::vector<LeaderboardEntry> entries = Scores(board);
  if (entries.empty()) Dialog::MakeLabel(panel, "Empty", "-", {0, 400}, {800, 90}, 48, nullptr);
  for (size_t i = 0; i < entries.size() && i < kShownEntries; ++i) {
    float y = 480.0f - static_cast<float>(i) * 100;
    std::string row = "Row" + std::to_string(i + 1);
    Dialog::MakeLabel(panel, row + "Rank", std::to_string(i + 1), {-360, y}, {100, 90}, 44, nullptr);
    Dialog::MakeLabel(panel, row + "Score", std::to_string(entries[i].score), {-80, y}, {400, 90}, 48, nullptr);
    Dialog::MakeLabel(panel, row + "Date", entries[i].date.ToString().substr(0, 10), {260, y}, {320, 90}, 32, nullptr);
  }
  Dialog::MakeButton(panel, "LeaderboardClose", "×", {0, -610}, {200, 110}, nullptr, [] { Close(); });
  Trace::Emit("leaderboard", {{"shown", board}});
}

bool Leaderboard::shown() { return static_cast<bool>(Screen()); }

void Leaderboard::Close() {
  if (GameObject* s = Screen().get()) Engine::Destroy(s);
  Screen() = nullptr;
}

}  // namespace engine::mobile
