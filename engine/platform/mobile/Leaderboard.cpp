#include "engine/platform/mobile/Leaderboard.h"

#include "engine/core/Engine.h"
#include "engine/core/Trace.h"
#include "engine/platform/LocalLeaderboard.h"
#include "engine/platform/mobile/Dialog.h"
#include "engine/platform/mobile/LeaderboardBackend.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {
Ref<GameObject>& OpenScreen() {
  static Ref<GameObject> screen;
  return screen;
}
}  // namespace

namespace {

// Fills the panel with a page of the board (when the screen is still the one that asked).
void ShowPage(GameObject* root, const std::string& board, const cloud::LeaderboardPage& page) {
  Transform* panel = root->transform()->Find("Panel");
  if (!panel) return;
  if (GameObject* loading = GameObject::Find("LeaderboardScreen/Panel/Loading")) Engine::Destroy(loading);
  if (page.entries.empty()) ServiceDialog::MakeLabel(panel, "Empty", "-", {0, 400}, {800, 90}, 48, nullptr);
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (size_t i = 0; i < page.entries.size() && i < LeaderboardScreen::kShownEntries; ++i) {
    const cloud::LeaderboardEntry& e = page.entries[i];
    float y = 480.0f - static_cast<float>(i) * 100;
    std::string row = "Row" + std::to_string(i + 1);
    if (e.displayName.empty()) {
      ServiceDialog::MakeLabel(panel, row + "Rank", std::to_string(e.rank), {-300, y}, {120, 90}, 44, nullptr);
      ServiceDialog::MakeLabel(panel, row + "Score", std::to_string(e.score), {60, y}, {500, 90}, 52, nullptr);
    } else {
      ServiceDialog::MakeLabel(panel, row + "Rank", std::to_string(e.rank), {-350, y}, {100, 90}, 44, nullptr);
      ServiceDialog::MakeLabel(panel, row + "Name", e.displayName, {-60, y}, {440, 90}, 40, nullptr);
      ServiceDialog::MakeLabel(panel, row + "Score", std::to_string(e.score), {290, y}, {240, 90}, 48, nullptr);
    }
    rows.push_back({{"rank", e.rank}, {"name", e.displayName}, {"score", e.score}});
  }
  nlohmann::ordered_json own = nullptr;
  if (page.own) {
    ServiceDialog::MakeLabel(panel, "Own",
                             "#" + std::to_string(page.own->rank) + "  " + std::to_string(page.own->score), {0, -520},
                             {800, 80}, 44, nullptr);
    own = {{"rank", page.own->rank}, {"score", page.own->score}};
  }
  Trace::Emit("leaderboard_rows", {{"board", board}, {"rows", rows}, {"own", own}});
}

}  // namespace

void LeaderboardScreen::Show(const std::string& board) {
  Close();
  GameObject* root = ServiceDialog::MakeOverlay("LeaderboardScreen", 900);
  OpenScreen() = root;
  Transform* panel = ServiceDialog::MakePanel(root->transform(), "Panel", {0, 0}, {900, 1400})->transform();
  ServiceDialog::MakeLabel(panel, "Board", board, {0, 610}, {800, 100}, 60, nullptr);
  ServiceDialog::MakeLabel(panel, "Loading", "…", {0, 400}, {800, 90}, 48, nullptr);
  ServiceDialog::MakeButton(panel, "LeaderboardClose", "×", {0, -610}, {200, 110}, nullptr, [] { Close(); });
  Trace::Emit("leaderboard_screen", {{"board", board}});
  Ref<GameObject> shown = root;
  LeaderboardBackend::Current().Top(
      board, static_cast<int64_t>(kShownEntries),
      [shown, board](const cloud::LeaderboardPage& page) {
        if (GameObject* r = shown.get(); r && OpenScreen().get() == r) ShowPage(r, board, page);
      },
      [shown](const std::string& why) {
        GameObject* r = shown.get();
        if (!r || OpenScreen().get() != r) return;
        if (GameObject* loading = GameObject::Find("LeaderboardScreen/Panel/Loading"))
          if (auto* text = loading->GetComponent<Text>()) text->text = "- (" + why + ")";
      });
}

bool LeaderboardScreen::shown() { return static_cast<bool>(OpenScreen()); }

void LeaderboardScreen::Close() {
  if (GameObject* s = OpenScreen().get()) Engine::Destroy(s);
  OpenScreen() = nullptr;
}

}  // namespace engine
