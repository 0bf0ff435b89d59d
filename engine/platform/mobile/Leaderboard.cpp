#include "engine/platform/mobile/Leaderboard.h"

#include "engine/core/Engine.h"
#include "engine/core/Trace.h"
#include "engine/platform/LocalLeaderboard.h"
#include "engine/platform/mobile/Dialog.h"

namespace engine {
namespace {
Ref<GameObject>& OpenScreen() {
  static Ref<GameObject> screen;
  return screen;
}
}  // namespace

void LeaderboardScreen::Show(const std::string& board) {
  Close();
  GameObject* root = ServiceDialog::MakeOverlay("LeaderboardScreen", 900);
  OpenScreen() = root;
  Transform* panel = ServiceDialog::MakePanel(root->transform(), "Panel", {0, 0}, {900, 1400})->transform();
  ServiceDialog::MakeLabel(panel, "Board", board, {0, 610}, {800, 100}, 60, nullptr);
  std::vector<int64_t> scores = Leaderboard::Scores(board);
  if (scores.empty()) ServiceDialog::MakeLabel(panel, "Empty", "-", {0, 400}, {800, 90}, 48, nullptr);
  for (size_t i = 0; i < scores.size() && i < kShownEntries; ++i) {
    float y = 480.0f - static_cast<float>(i) * 100;
    std::string row = "Row" + std::to_string(i + 1);
    ServiceDialog::MakeLabel(panel, row + "Rank", std::to_string(i + 1), {-300, y}, {120, 90}, 44, nullptr);
    ServiceDialog::MakeLabel(panel, row + "Score", std::to_string(scores[i]), {60, y}, {500, 90}, 52, nullptr);
  }
  ServiceDialog::MakeButton(panel, "LeaderboardClose", "×", {0, -610}, {200, 110}, nullptr, [] { Close(); });
  Trace::Emit("leaderboard_screen", {{"board", board}});
}

bool LeaderboardScreen::shown() { return static_cast<bool>(OpenScreen()); }

void LeaderboardScreen::Close() {
  if (GameObject* s = OpenScreen().get()) Engine::Destroy(s);
  OpenScreen() = nullptr;
}

}  // namespace engine
