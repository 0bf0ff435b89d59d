/*
 * Cuts a script row into elements, each one character or one @ command, and collects shown
 * characters in two fixed byte buffers. A caller walks a row by calling ReadScriptElement at a
 * position and going on at the element's end; what a command does is left to the caller.
 * AddCharacter feeds both buffers, while indent tags and line breaks go to the text alone, so the
 * line buffer holds just what has to be measured. RetAdd closes a line and empties only the line
 * buffer.
 */
#include "story/ScriptText.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "engine/core/Log.h"

// Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up count as one byte, so a walk over
// damaged text still moves forward.
int ScriptCharLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  return 1;
}

namespace {

// Position of the first "[" at or after pos, plus one (the row's end when there is none).
size_t AfterOpenBracket(std::string_view row, size_t pos) {
  size_t open = row.find('[', pos);
  return open == std::string_view::npos ? row.size() : open + 1;
}

// The argument of @SP, @AN, @AS and @WT: every character up to "]" shifts the value one decimal
// place, a digit adds itself. The value saturates instead of overflowing.
void ReadNumber(std::string_view row, ScriptElement& e) {
  size_t i = AfterOpenBracket(row, e.begin);
  long long value = 0;
  // A character that is no digit still shifts: "[1.5]" goes 1, 10, 105. Without any "[" the loop
  // does not run, the number is 0 and the element takes the rest of the row.
  for (; i < row.size() && row[i] != ']'; ++i) {
    value *= 10;
    if (row[i] >= '0' && row[i] <= '9') value += row[i] - '0';
    // Clamping after each character keeps the next product near 2.1e10 at most, well inside long
    // long, however many digits follow.
    if (value > INT_MAX) value = INT_MAX;
  }
  e.number = static_cast<int>(value);
  e.end = i < row.size() ? i + 1 : row.size();
}

void ReadKey(std::string_view row, ScriptElement& e) {
  size_t start = AfterOpenBracket(row, e.begin);
  size_t close = row.find(']', start);
  if (close == std::string_view::npos) close = row.size();
  // The key is a view into the row, so it is valid only as long as the row's own storage.
  e.key = row.substr(start, close - start);
  e.end = close < row.size() ? close + 1 : row.size();
}

}  // namespace

ScriptElement ReadScriptElement(std::string_view row, size_t pos) {
  ScriptElement e;
  e.begin = pos;
  if (row[pos] != '@') {
    // The minimum keeps a character whose last bytes are cut off at the row's end from reaching
    // past it.
    e.end = std::min(row.size(), pos + static_cast<size_t>(ScriptCharLength(static_cast<unsigned char>(row[pos]))));
    return e;
  }
  using K = ScriptCommandKind;
  if (pos + 1 < row.size() && row[pos + 1] == '/') {
    e.kind = K::LineBreak;
    e.end = pos + 2;
    return e;
  }
  // An "@" as the last byte gives an empty name here, which matches no command; the element then
  // becomes an Error one byte long.
  std::string_view name = row.substr(pos + 1, 2);
  struct Command {
    const char* name;
    K kind;
  };
  static constexpr Command kCommands[] = {{"SP", K::Speed}, {"AN", K::Anime},       {"AS", K::AnimeSkip},
                                          {"WT", K::Wait},  {"TB", K::IndentBegin}, {"TN", K::IndentEnd},
                                          {"SC", K::Page},  {"ED", K::End},         {"BT", K::Break}};
  // Error is the preset that a match in the table replaces. The end set here is final for commands
  // without an argument; ReadNumber and ReadKey move it behind the "]".
  e.kind = K::Error;
  e.end = std::min(row.size(), pos + 1 + name.size());
  for (const Command& c : kCommands)
    if (name == c.name) e.kind = c.kind;
  switch (e.kind) {
    case K::Speed:
    case K::Anime:
    case K::AnimeSkip:
    case K::Wait: ReadNumber(row, e); break;
    case K::Page: ReadKey(row, e); break;
    default: break;
  }
  return e;
}

void ScriptTextBuffers::AppendText(std::string_view bytes) {
  // The whole append is tested before the first byte is copied, so no character or tag is half
  // written: with 1022 bytes used, a 3-byte character is dropped entirely.
  if (static_cast<size_t>(DstCount) + bytes.size() > kTextBytes) {
    if (!textFullLogged_) engine::Log::Warning("Script text is longer than 1024 bytes; the rest is not shown");
    textFullLogged_ = true;
    return;
  }
  for (char c : bytes) DstData[static_cast<size_t>(DstCount++)] = static_cast<unsigned char>(c);
}

void ScriptTextBuffers::AppendLine(std::string_view bytes) {
  if (static_cast<size_t>(DstCount2) + bytes.size() > kLineBytes) {
    if (!lineFullLogged_) engine::Log::Warning("Script line is longer than 256 bytes; the rest is not measured");
    lineFullLogged_ = true;
    return;
  }
  for (char c : bytes) DstData2[static_cast<size_t>(DstCount2++)] = static_cast<unsigned char>(c);
}

void ScriptTextBuffers::IndentAdd() { AppendText("<line-indent=" + ShortestFloat(IndentPer) + ">"); }

void ScriptTextBuffers::IndentRevAdd() { AppendText("</line-indent>"); }

void ScriptTextBuffers::RetAdd() {
  // Moving the flag from 1 to 2 makes the tag appear once, although RetAdd runs at every line end.
  // Both tags must come before the line break, the opening one first.
  if (IndentFlg == 1) {
    IndentFlg = 2;
    IndentAdd();
  }
  if (IndentRFlg == 1) {
    IndentRFlg = 2;
    IndentRevAdd();
  }
  AppendText("\n");
  ClearLine();
}

void ScriptTextBuffers::AddCharacter(std::string_view bytes) {
  AppendText(bytes);
  AppendLine(bytes);
}

// The indent flags and IndentPer keep their values; only the bytes, the counts and the logged
// marks are reset.
void ScriptTextBuffers::ClearText() {
  DstData.fill(0);
  DstCount = 0;
  textFullLogged_ = false;
  ClearLine();
}

void ScriptTextBuffers::ClearLine() {
  DstData2.fill(0);
  DstCount2 = 0;
  lineFullLogged_ = false;
}

std::string ScriptTextBuffers::TextString() const {
  return std::string(reinterpret_cast<const char*>(DstData.data()), static_cast<size_t>(DstCount));
}

std::string ScriptTextBuffers::LineString() const {
  return std::string(reinterpret_cast<const char*>(DstData2.data()), static_cast<size_t>(DstCount2));
}

std::string ShortestFloat(float v) {
  char buf[64];
  // The shortest form of a float fits easily into 64 characters, so the error code is not
  // examined. The output ignores the locale and uses a point as its decimal sign.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
