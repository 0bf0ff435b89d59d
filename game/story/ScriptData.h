#pragma once
// The text tables: story scripts, system texts and the scenes' marks, one row per key, one column
// per language.
#include <array>
#include <string>

/// One row of a text table.
struct ScriptData {
  std::string ScriptID_Name;
  std::string ScriptCommand;
  std::array<std::string, 8> ScriptBody;
};

/// The story table: 29 scripts in rows 0 to 28; row 29 stays empty.
class ScriptDataCV {
 public:
  static constexpr int kRows = 30;
  static inline std::array<ScriptData, kRows> ScData;
  /// Rebuilds every row from the compiled table.
  static void Init();
};

/// The system table: 104 texts in rows 0 to 103; row 104 stays empty.
class ScriptDataSystemCV {
 public:
  static constexpr int kRows = 105;
  static inline std::array<ScriptData, kRows> ScData;
  /// Rebuilds every row from the compiled table.
  static void Init();
  /// The text of the first row with that key in the current language; empty when none.
  static std::string Get(const std::string& key);
};

/// Texts of the scenes' own that no rule of the game looks up (the duel's "blocked" mark, the
/// words and date patterns of the phone's screens as the game draws them): the same rows and
/// language columns as the system table, in a table of their own.
class SceneTextCV {
 public:
  static constexpr int kRows = 16;
  static inline std::array<ScriptData, kRows> ScData;
  /// Rebuilds every row from the compiled table.
  static void Init();
  /// The text of the first row with that key in the current language; empty when none.
  static std::string Get(const std::string& key);
};

/// The display language of the global state as a table column (English without a state).
int CurrentLanguageColumn();
/// Replaces each invalid UTF-8 sequence by U+FFFD (the text's encode-decode round trip).
std::string Utf8RoundTrip(const std::string& text);
