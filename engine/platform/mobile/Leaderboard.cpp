/*
 * Draws one leaderboard over the scene and fills it when the current back-end answers. Show builds
 * the card with a loading line and a close button, then asks for the top rows; the answer either
 * replaces that line with rows or turns it into the reason for the failure. The handle in
 * OpenScreen ties the parts together: Show sets it, Close clears it, and both callbacks compare
 * against it before touching any widget.
 */
#include "engine/platform/mobile/Leaderboard.h"

#include "engine/core/Engine.h"
#include "engine/core/Trace.h"
#include "engine/platform/LocalLeaderboard.h"
#include "engine/platform/mobile/Dialog.h"
#include "engine/platform/mobile/LeaderboardBackend.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {
Ref<GameObject>& OpenScreen() {
  static Ref<GameObject> screen;
  return screen;
}

constexpr Vector2 kSize{900, 1400};

// Fills the panel with a view of the board.
void ShowRows(Transform* panel, const std::string& board, const LeaderboardView& view) {
  using Role = DialogLabelRole;
  if (GameObject* loading = GameObject::Find("LeaderboardScreen/Panel/Loading")) Engine::Destroy(loading);
  if (view.rows.empty())
    ServiceDialog::Label(panel, "Empty", ServiceDialog::Word(DialogWord::LeaderboardEmpty), {0, 300}, {760, 200}, 44,
                         Role::Body);
  // Centre of the first row, measured from the panel's centre: 1400 / 2 - 160 - 70 = 470. Rows are
  // 100 apart, so the tenth sits at 470 - 900 = -430.
  const float top = kSize.y / 2 - kDialogHeadingBand - 70;
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  // The limit holds here too, so a back-end that returns more rows than were asked for cannot run
  // past the panel.
  for (size_t i = 0; i < view.rows.size() && i < LeaderboardScreen::kShownEntries; ++i) {
    const LeaderboardRow& r = view.rows[i];
    float y = top - static_cast<float>(i) * 100;
    std::string row = "Row" + std::to_string(i + 1);
    ServiceDialog::Label(panel, row + "Rank", std::to_string(r.rank), {-330, y}, {110, 90}, 44, Role::Detail);
    // Without a name the score takes the middle of the row, which leaves the right side to the
    // date; with one, the name takes the middle and the score moves right.
    if (r.name.empty()) {
      ServiceDialog::Label(panel, row + "Score", std::to_string(r.score), {-50, y}, {400, 90}, 52, Role::Figure);
    } else {
      ServiceDialog::Label(panel, row + "Name", r.name, {-90, y}, {330, 90}, 36, Role::Detail);
      ServiceDialog::Label(panel, row + "Score", std::to_string(r.score), {250, y}, {260, 90}, 48, Role::Figure);
    }
    if (r.time)
      ServiceDialog::Label(panel, row + "Date", ServiceDialog::Date(*r.time), {260, y}, {300, 90}, 34, Role::Detail);
    rows.push_back({{"rank", r.rank}, {"name", r.name}, {"score", r.score}});
  }
  // Stays null in the trace when the board does not know the player's own place.
  nlohmann::ordered_json own = nullptr;
  if (view.own) {
    ServiceDialog::Label(panel, "Own", "#" + std::to_string(view.own->rank) + "  " + std::to_string(view.own->score),
                         {0, -kSize.y / 2 + 230}, {760, 80}, 44, Role::Figure);
    own = {{"rank", view.own->rank}, {"score", view.own->score}};
  }
  Trace::Emit("leaderboard_rows", {{"board", board}, {"rows", rows}, {"own", own}});
}

}  // namespace

void LeaderboardScreen::Show(const std::string& board) {
  // One screen at a time: the old one goes before its successor is built.
  Close();
  GameObject* root = ServiceDialog::MakeOverlay("LeaderboardScreen", 900);
  // Must be set before Top is called: a back-end may answer inside that call, and the callbacks
  // drop an answer whose screen is not the one held here.
  OpenScreen() = root;
  DialogCard card{"Panel", DialogKind::Leaderboard,
                  {0, 0},  kSize,
                  "Board", ServiceDialog::Word(DialogWord::LeaderboardHeading, board),
                  nullptr};
  Transform* panel = ServiceDialog::Card(root->transform(), card)->transform();
  ServiceDialog::Label(panel, "Loading", "…", {0, 300}, {760, 200}, 44, DialogLabelRole::Body);
  Button* close =
      ServiceDialog::Action(panel, "LeaderboardClose", ServiceDialog::Word(DialogWord::Close), {0, -kSize.y / 2 + 110},
                            {420, 116}, DialogButtonRole::Dismiss, [] { Close(); });
  close->gameObject()->AddComponent<BackKey>();
  Trace::Emit("leaderboard_screen", {{"board", board}});
  Ref<GameObject> shown = root;
  // The local board answers at once; the shared one in a later frame, when the screen may be gone.
  LeaderboardBackend::Current().Top(
      board, static_cast<int64_t>(kShownEntries),
      [shown, board](const LeaderboardView& view) {
        GameObject* r = shown.get();
        // Drops an answer that comes after the screen was closed or replaced. If board A is shown
        // and then board B, A's late rows find a different screen here and are not drawn into B's.
        if (!r || OpenScreen().get() != r) return;
        if (Transform* p = r->transform()->Find("Panel")) ShowRows(p, board, view);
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
  // Cleared at once, so shown() is false on return whatever the moment the object itself is taken
  // down.
  OpenScreen() = nullptr;
}

}  // namespace engine
