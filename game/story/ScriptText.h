#pragma once
// The byte buffers and markup helpers shared by the static label converter (StringSet) and the
// story driver's typing machine (DemoScript).
//
// Texts are walked as UTF-8 bytes and copied whole characters at a time into fixed buffers:
// the whole text shown so far (with the rich-text indent tags) and the current line (to measure
// its width). The buffers never grow: an append that does not fit is dropped and logged once
// until the buffer is cleared, so a row that is too long is cut instead of overrunning memory.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

/// Number of bytes of the character that starts with this byte (1 to 4).
int ScriptCharLength(unsigned char lead);

/// The markup commands of the script language.
enum class ScriptCommandKind {
  Text,
  LineBreak,
  Speed,
  Anime,
  AnimeSkip,
  Wait,
  IndentBegin,
  IndentEnd,
  Page,
  End,
  Break,
  Error
};

/// One markup element at a position of a row: a character or a command with its argument.
struct ScriptElement {
  ScriptCommandKind kind = ScriptCommandKind::Text;
  /// First byte of the element and the position after it (never beyond the row's end).
  size_t begin = 0, end = 0;
  /// Decimal argument of @SP, @AN, @AS and @WT.
  int number = 0;
  /// The bytes between "[" and "]" of @SC.
  std::string_view key;
};

/// Reads the element that starts at `pos` of `row` (pos < row.size()).
ScriptElement ReadScriptElement(std::string_view row, size_t pos);

/// The shown text and current line of a script, with the hanging-indent state.
class ScriptTextBuffers {
 public:
  static constexpr size_t kTextBytes = 1024, kLineBytes = 256;
  std::array<unsigned char, kTextBytes> DstData{};
  std::array<unsigned char, kLineBytes> DstData2{};
  int DstCount = 0;
  int DstCount2 = 0;
  /// 0 no indent asked for, 1 asked for and its tag not yet written, 2 written.
  int IndentFlg = 0;
  /// The same for the closing tag.
  int IndentRFlg = 0;
  /// Width of the line at the moment the indent was asked for.
  float IndentPer = 0;

  virtual ~ScriptTextBuffers() = default;
  /// Appends "<line-indent=" IndentPer ">" to the text.
  void IndentAdd();
  /// Appends "</line-indent>" to the text.
  void IndentRevAdd();
  /// Ends the line: writes the pending indent tags, a line break, and empties the line buffer.
  void RetAdd();
  /// Copies one character (its bytes) to the text and to the line.
  void AddCharacter(std::string_view bytes);
  /// Empties all 1024 bytes of the text and the line buffer.
  void ClearText();
  /// Empties all 256 bytes of the line buffer.
  void ClearLine();
  /// The text as a string (the bytes written so far).
  [[nodiscard]] std::string TextString() const;
  /// The current line as a string.
  [[nodiscard]] std::string LineString() const;

 private:
  void AppendText(std::string_view bytes);
  void AppendLine(std::string_view bytes);
  bool textFullLogged_ = false;
  bool lineFullLogged_ = false;
};

/// Text of float `v` in the shortest form that reads back to the same value (12, 0.5, 123.25).
std::string ShortestFloat(float v);
