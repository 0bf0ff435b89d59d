#pragma once
// A drop-down list: a caption showing the chosen option, a list of options on a click.
//
// A click opens the list ("Dropdown List", on top of every canvas) with one button per option
// ("Item N: text"); choosing one sets the value and closes it; a press anywhere else closes
// it. onValueChanged is raised whenever the value changes, whether by the list or by value(int);
// setting the value it already has raises nothing.
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

/// A control choosing one of several options.
class Dropdown : public Selectable {
 public:
  struct OptionData {
    std::string text;
    SpritePtr image;
  };
  /// The options.
  std::vector<OptionData> options;
  /// Label that shows the chosen option's text (optional).
  Ref<Text> captionText;
  /// Image that shows the chosen option's picture (optional).
  Ref<Image> captionImage;
  /// Raised with the new value when it changes.
  Signal<int> onValueChanged;
  /// Height of one item of the open list, in units.
  float itemHeight = 90;
  /// Font size of the items of the open list (0: the caption's, else 40).
  float itemFontSize = 0;

  /// Index of the chosen option.
  [[nodiscard]] int value() const { return value_; }
  /// Chooses an option (clamped to the options); raises onValueChanged when it changes.
  void value(int v);
  /// Chooses an option without raising onValueChanged.
  void SetValueWithoutNotify(int v);
  /// Appends options with these texts.
  void AddOptions(const std::vector<std::string>& texts);
  /// Appends options.
  void AddOptions(const std::vector<OptionData>& more);
  /// Removes every option (value becomes 0).
  void ClearOptions();
  /// Shows the chosen option in the caption.
  void RefreshShownValue();
  /// Opens the list.
  void Show();
  /// Closes the list.
  void Hide();
  /// Whether the list is open.
  [[nodiscard]] bool expanded() const;

  void OnPointerClick() override;
  void Start() override;
  void OnDisable() override;

 private:
  void Set(int v, bool notify);
  int value_ = 0;
  Ref<GameObject> list_;
};

}  // namespace engine
