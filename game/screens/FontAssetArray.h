#pragma once
// The font table on the persistent font object, and the chooser that gives a rich text label
// the font and spacings of its style in the current language.
#include <vector>

#include "core/PublicValeSc.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

/// A font and its four spacings (in hundredths of the font size).
struct FontAssetSet {
  engine::FontPtr FontAssetData;
  float SpacingOpt_Character = 0;
  float SpacingOpt_Word = 0;
  float SpacingOpt_Line = 0;
  float SpacingOpt_Paragraph = 0;
};

/// One font style: an entry per language column 0 to 6.
class FontDataArray : public engine::Component {
 public:
  static constexpr int kLanguages = 7;
  std::vector<FontAssetSet> FontSet = std::vector<FontAssetSet>(kLanguages);
};

/// The font table: four styles, chosen by a label's Font_no.
class FontAssetArray : public engine::Component {
 public:
  static constexpr int kStyles = 4;
  std::vector<engine::Ref<FontDataArray>> FontAssetBase = std::vector<engine::Ref<FontDataArray>>(kStyles);
  /// The entry of a style and language column; null when either is outside the table.
  [[nodiscard]] const FontAssetSet* Entry(int style, int language) const;
};

/// Gives its label the font and spacings of style Font_no in the current language.
class AutoFontSetting : public engine::Component {
 public:
  int Font_no = 0;
  engine::Ref<engine::Text> Tmp;
  engine::Ref<PublicValeSc> Pvc;
  engine::Ref<FontAssetArray> Faa;

  void Start() override;
};
