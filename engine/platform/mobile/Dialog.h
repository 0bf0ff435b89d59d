#pragma once
// Building blocks of the in-game dialogs that stand in for the phone's system screens (review
// prompt, leaderboard, purchase sheet, share sheet): a canvas over the scene whose dimmed
// backdrop takes every press, a panel, labels and buttons. Sizes and positions are in canvas
// units (a world unit).
//
// The screens the player meets as the phone's own (purchase sheet, leaderboard, review prompt,
// share notice) are drawn through a DialogSkin: the game sets one at start to draw them with its
// own cards, buttons and fonts and to say the dialogs' own words in the player's language. Every
// hook left empty draws or says it the plain way, so the dialogs work without a game. Object
// names stay the same whatever the skin, so scripts and tests find the same buttons.
#include <functional>
#include <string>

#include "engine/platform/DateTime.h"
#include "engine/ui/Font.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

/// Which dialog a card belongs to.
enum class DialogKind { Purchase, Leaderboard, Review, ShareNotice };

/// What a label says, so that a skin can set it in its own type.
enum class DialogLabelRole {
  /// The main text of the card (a product's name, a question).
  Body,
  /// A figure the player looks for (a price, a score).
  Figure,
  /// Small print (a rank, a date, a file's place).
  Detail,
};

/// What a button does.
enum class DialogButtonRole {
  /// The answer the dialog asks for (buy, rate, open).
  Confirm,
  /// The way out (cancel, later, close).
  Dismiss,
  /// One of several equal choices (a star).
  Choice,
};

/// The words the dialogs say themselves (the caller's texts are given to them).
enum class DialogWord {
  /// The purchase sheet's heading.
  PurchaseHeading,
  /// The purchase sheet's confirm button.
  PurchaseConfirm,
  /// Cancel buttons.
  Cancel,
  /// Close buttons.
  Close,
  /// The leaderboard's heading; the subject is the board's name.
  LeaderboardHeading,
  /// What an empty leaderboard says.
  LeaderboardEmpty,
  /// The share notice's heading once the picture is saved.
  ShareSaved,
  /// The share notice's heading when no picture could be saved (the message was still shared).
  ShareNoPicture,
  /// The share notice's button that opens the folder of the picture.
  ShareOpenFolder,
};

/// The English word the dialogs say without a skin.
[[nodiscard]] std::string DefaultDialogWord(DialogWord word, const std::string& subject);

/// Height at the top of a card that its heading takes, unless the card says otherwise.
inline constexpr float kDialogHeadingBand = 160;

/// A card's place and heading, as the dialogs ask a skin for it.
struct DialogCard {
  /// The card object's name.
  std::string name;
  DialogKind kind = DialogKind::Review;
  Vector2 position;
  Vector2 size;
  /// The heading label's object name and its text.
  std::string headingName;
  std::string heading;
  /// The heading's font in the plain look (null: the default font).
  FontPtr font;
  /// Height at the top of the card that the heading takes; the dialog lays its parts out below.
  float headingBand = kDialogHeadingBand;
};

/// How the player's dialogs look and what they say. Set by the game; every empty hook (or empty
/// answer of `word`) falls back to the plain look and the English word.
struct DialogSkin {
  /// Makes the card with its heading in the card's top band and returns the card's object; the
  /// dialog lays its parts out on it in the card's units, below the band.
  std::function<GameObject*(Transform* parent, const DialogCard& card)> card;
  /// Makes a label.
  std::function<Text*(Transform* parent, const std::string& name, const std::string& text, Vector2 position,
                      Vector2 size, float fontSize, DialogLabelRole role)>
      label;
  /// Makes a button whose click runs onClick.
  std::function<Button*(Transform* parent, const std::string& name, const std::string& caption, Vector2 position,
                        Vector2 size, DialogButtonRole role, std::function<void()> onClick)>
      button;
  /// A word in the player's language (the subject as told for each word).
  std::function<std::string(DialogWord word, const std::string& subject)> word;
  /// A date as the player writes it (empty: "YYYY-MM-DD", local time).
  std::function<std::string(const DateTime& when)> date;
  /// The player's language as a tag ("ja", "zh-Hant"...) for texts that come in several
  /// languages (a product's name); empty: the device's language.
  std::function<std::string()> language;
};

/// Makes the widgets of a system dialog.
class ServiceDialog {
 public:
  /// A canvas drawn over the game at a sorting order, with a dimmed backdrop that takes presses.
  static GameObject* MakeOverlay(const std::string& name, int sortingOrder);
  /// A light panel centred at a position.
  static GameObject* MakePanel(Transform* parent, const std::string& name, Vector2 position, Vector2 size);
  /// A centred label (font null: the default font).
  static Text* MakeLabel(Transform* parent, const std::string& name, const std::string& text, Vector2 position,
                         Vector2 size, float fontSize, const FontPtr& font);
  /// A button with a caption whose click runs onClick.
  static Button* MakeButton(Transform* parent, const std::string& name, const std::string& caption, Vector2 position,
                            Vector2 size, const FontPtr& font, std::function<void()> onClick);

  /// Sets how the player's dialogs look (an empty skin: the plain look).
  static void SetSkin(DialogSkin skin);
  /// The skinned card: the skin's, or a light panel with its heading at the top.
  static GameObject* Card(Transform* parent, const DialogCard& card);
  /// The skinned label (font: the skin's, else this one, null for the default).
  static Text* Label(Transform* parent, const std::string& name, const std::string& text, Vector2 position,
                     Vector2 size, float fontSize, DialogLabelRole role, const FontPtr& font = nullptr);
  /// The skinned button.
  static Button* Action(Transform* parent, const std::string& name, const std::string& caption, Vector2 position,
                        Vector2 size, DialogButtonRole role, std::function<void()> onClick,
                        const FontPtr& font = nullptr);
  /// A word in the player's language.
  [[nodiscard]] static std::string Word(DialogWord word, const std::string& subject = "");
  /// A date as the player writes it.
  [[nodiscard]] static std::string Date(const DateTime& when);
  /// The player's language tag (empty: the device's).
  [[nodiscard]] static std::string Language();
};

}  // namespace engine
