#include "scenes/Cards.h"

#include <vector>

#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "scenes/Build.h"

using namespace engine;

namespace scenes {
namespace {

// Bytes of the UTF-8 character starting at s[i].
size_t CharLength(const std::string& s, size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  return i + n <= s.size() ? n : s.size() - i;
}

// The code point of the UTF-8 character starting at s[i] (n bytes).
char32_t CodePoint(const std::string& s, size_t i, size_t n) {
  auto c = static_cast<unsigned char>(s[i]);
  if (n == 1) return c;
  char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

// Ideographs and kana: a line may break between any two of them. Korean sets spaces between its
// words and breaks there, as the Latin scripts do, never inside a word of hangul.
bool BreaksAnywhere(char32_t cp) {
  bool hangul = (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0x3130 && cp <= 0x318F);
  return cp >= 0x2E80 && !hangul && !(cp >= 0xFF01 && cp <= 0xFF5E && cp != 0xFF08);
}

// Punctuation that never starts a line (it stays with the character before it).
bool ClosesLine(char32_t cp) {
  static const char32_t kClosers[] = {U'、', U'。', U'，', U'．', U'！', U'？', U'」', U'』', U'）', U'ー', U'…',
                                      U'ゃ', U'ゅ', U'ょ', U'っ', U'ャ', U'ュ', U'ョ', U'ッ', U'：', U'；'};
  for (char32_t k : kClosers)
    if (cp == k) return true;
  return cp == '!' || cp == '?' || cp == '.' || cp == ',' || cp == ':' || cp == ';' || cp == ')';
}

// The pieces a paragraph may be broken between: words with their trailing spaces, single CJK
// characters (with the punctuation that follows them), rich-text tags kept with their neighbour.
std::vector<std::string> Pieces(const std::string& p) {
  std::vector<std::string> out;
  std::string cur;
  bool spaced = false;    // the current piece ends in a space
  bool afterCjk = false;  // its last character may be broken after
  for (size_t i = 0; i < p.size();) {
    if (p[i] == '<') {
      size_t end = p.find('>', i);
      if (end != std::string::npos) {
        cur += p.substr(i, end + 1 - i);
        i = end + 1;
        continue;
      }
    }
    size_t n = CharLength(p, i);
    char32_t cp = CodePoint(p, i, n);
    std::string ch = p.substr(i, n);
    i += n;
    if (cp == ' ') {
      cur += ch;
      spaced = true;
      continue;
    }
    bool cjk = BreaksAnywhere(cp);
    if (!cur.empty() && !ClosesLine(cp) && (spaced || cjk || afterCjk)) {
      out.push_back(cur);
      cur.clear();
    }
    spaced = false;
    afterCjk = cjk || (afterCjk && ClosesLine(cp));
    cur += ch;
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string TrimEnd(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

Image* MakeCard(Transform* parent, const std::string& name, Vector2 position, Vector2 size, const std::string& art) {
  return MakeImage(parent, name, position, size, Color::white(), "ui/" + art + ".svg");
}

Button* MakeCloseButton(Transform* parent, const std::string& name, const std::string& tag, Vector2 position,
                        float size) {
  Image* disc = MakeImage(parent, name, position, {size, size}, Color::white(), "ui/close.svg");
  disc->gameObject()->tag = tag;
  auto* button = disc->gameObject()->AddComponent<Button>();
  button->targetGraphic = disc;
  return button;
}

void WrapToWidth::Start() {
  label_ = gameObject()->GetComponent<Text>();
  Wrap();
}

void WrapToWidth::LateUpdate() { Wrap(); }

// A paragraph too wide for the box, split at its full-width spaces (the space between two
// sentences of a CJK text), which break first; one that fits, as it is.
std::vector<std::string> Sentences(Text* label, const std::string& paragraph, float box) {
  static const std::string kIdeographicSpace = "\u3000";
  label->text = paragraph;
  if (paragraph.find(kIdeographicSpace) == std::string::npos || label->preferredWidth() <= box) return {paragraph};
  std::vector<std::string> out;
  for (size_t start = 0;;) {
    size_t at = paragraph.find(kIdeographicSpace, start);
    std::string part = paragraph.substr(start, at == std::string::npos ? std::string::npos : at - start);
    if (!part.empty()) out.push_back(part);
    if (at == std::string::npos) break;
    start = at + kIdeographicSpace.size();
  }
  return out;
}

void WrapToWidth::Wrap() {
  Text* label = label_.get();
  if (!label || label->text == wrapped_) return;
  const std::string source = label->text;
  const float box = width > 0 ? width : label->rectTransform()->rect().width;
  std::string out;
  size_t start = 0;
  while (start <= source.size()) {
    size_t end = source.find('\n', start);
    std::string paragraph = source.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<std::string> sentences = Sentences(label, paragraph, box);
    for (size_t k = 0; k < sentences.size(); ++k) {
      std::string line;
      for (const std::string& piece : Pieces(sentences[k])) {
        std::string candidate = line + piece;
        label->text = TrimEnd(candidate);
        if (!line.empty() && label->preferredWidth() > box) {
          out += TrimEnd(line) + "\n";
          size_t lead = piece.find_first_not_of(' ');
          line = lead == std::string::npos ? std::string() : piece.substr(lead);
        } else {
          line = candidate;
        }
      }
      out += TrimEnd(line);
      if (k + 1 < sentences.size()) out += "\n";
    }
    if (end == std::string::npos) break;
    out += "\n";
    start = end + 1;
  }
  label->text = out;
  wrapped_ = out;
}

void FollowBelow::LateUpdate() {
  Text* top = above.get();
  auto* own = gameObject()->GetComponent<RectTransform>();
  if (!top || !own) return;
  RectTransform* other = top->rectTransform();
  float aboveTop = other->anchoredPosition.y + other->size().y / 2;
  float y = aboveTop - top->preferredHeight() - gap - own->size().y / 2;
  if (y != own->anchoredPosition.y) own->SetAnchoredPosition({own->anchoredPosition.x, y});
}

void Spin::Update() {
  if (Transform* filled = hideWhenFilled.get())
    for (Transform* child : filled->children())
      if (child->gameObject()->activeSelf()) {
        gameObject()->SetActive(false);
        return;
      }
  transform()->localEulerAngles.z += speed * Time::unscaledDeltaTime;
}

}  // namespace scenes
