#include "engine/platform/mobile/Leaderboard.h"

#include "engine/core/Engine.h"
#include "engine/core/Trace.h"
#include "engine/platform/LocalLeaderboard.h"
#include "engine/platform/mobile/Dialog.h"
#include "engine/ui/BackKey.h"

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
  constexpr Vector2 kSize{900, 1400};
  DialogCard card{"Panel", DialogKind::Leaderboard,
                  {0, 0},  kSize,
                  "Board", ServiceDialog::Word(DialogWord::LeaderboardHeading, board),
                  nullptr};
  Transform* panel = ServiceDialog::Card(root->transform(), card)->transform();
  using Role = DialogLabelRole;
  std::vector<LeaderboardEntry> entries = Leaderboard::Entries(board);
  if (entries.empty())
    ServiceDialog::Label(panel, "Empty", ServiceDialog::Word(DialogWord::LeaderboardEmpty), {0, 300}, {760, 200}, 44,
                         Role::Body);
  const float top = kSize.y / 2 - kDialogHeadingBand - 70;
  for (size_t i = 0; i < entries.size() && i < kShownEntries; ++i) {
    float y = top - static_cast<float>(i) * 100;
    std::string row = "Row" + std::to_string(i + 1);
    ServiceDialog::Label(panel, row + "Rank", std::to_string(i + 1), {-330, y}, {110, 90}, 44, Role::Detail);
    ServiceDialog::Label(panel, row + "Score", std::to_string(entries[i].score), {-50, y}, {400, 90}, 52, Role::Figure);
    if (entries[i].time)
      ServiceDialog::Label(panel, row + "Date", ServiceDialog::Date(*entries[i].time), {260, y}, {300, 90}, 34,
                           Role::Detail);
  }
  Button* close =
      ServiceDialog::Action(panel, "LeaderboardClose", ServiceDialog::Word(DialogWord::Close), {0, -kSize.y / 2 + 110},
                            {420, 116}, DialogButtonRole::Dismiss, [] { Close(); });
  close->gameObject()->AddComponent<BackKey>();
  Trace::Emit("leaderboard_screen", {{"board", board}});
}

bool LeaderboardScreen::shown() { return static_cast<bool>(OpenScreen()); }

void LeaderboardScreen::Close() {
  if (GameObject* s = OpenScreen().get()) Engine::Destroy(s);
  OpenScreen() = nullptr;
}

}  // namespace engine
