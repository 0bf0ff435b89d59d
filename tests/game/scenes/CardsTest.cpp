// Labels of the cards that wrap to their box: English breaks at spaces, Japanese between
// characters but never before closing punctuation; short texts stay as they are and a text set
// later (a language change) is wrapped again.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "engine/testing/Harness.h"
#include "scenes/Build.h"
#include "scenes/Cards.h"

namespace {

using namespace engine;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string WithoutBreaks(std::string s) {
  std::string out;
  for (char c : s)
    if (c != '\n' && c != ' ') out += c;
  return out;
}

class CardsTest : public ::testing::Test {
 protected:
  engine::testing::Harness h;
  Text* Label(float width, const std::string& text) {
    GameObject* canvas = scenes::MakeCanvas("Canvas");
    Text* label =
        scenes::MakeLabel(canvas->transform(), "Body", text, {0, 0}, {width, 400}, 36, TextAlignment::TopLeft);
    label->gameObject()->AddComponent<scenes::WrapToWidth>();
    return label;
  }
  // Every line fits, none starts with a space or closing punctuation, nothing is lost.
  void ExpectWrapped(Text* label, const std::string& source, float width, int minLines) {
    std::vector<std::string> lines = Lines(label->text);
    EXPECT_GE(static_cast<int>(lines.size()), minLines) << label->text;
    EXPECT_EQ(WithoutBreaks(label->text), WithoutBreaks(source));
    Text* probe =
        scenes::MakeLabel(label->transform()->parent(), "Probe", "", {0, 0}, {width, 400}, 36, TextAlignment::TopLeft);
    for (const std::string& line : lines) {
      probe->text = line;
      EXPECT_LE(probe->preferredWidth(), width + 0.5f) << line;
      EXPECT_FALSE(line.starts_with(" ")) << line;
      EXPECT_FALSE(line.starts_with("。") || line.starts_with("、")) << line;
    }
  }
};

TEST_F(CardsTest, LongTextsBreakIntoLinesThatFitInEachScript) {
  struct Case {
    const char* text;
    float width;
    int minLines;
  } cases[] = {
      {"This game keeps the number of your donations on your device and in the cloud. It stores only a device "
       "identifier and those counts, and shares them with no one.",
       600, 4},
      {"このゲームは、寄付の回数をあなたの端末とクラウドに保存します。保存するのは端末の識別子と寄付の回数だけです。",
       500, 3},
      {"Ce jeu garde le nombre de tes dons.\nIl ne les partage avec personne, jamais, sous aucun prétexte.", 420, 3},
  };
  for (const Case& c : cases) {
    Text* label = Label(c.width, c.text);
    h.Step(2);
    ExpectWrapped(label, c.text, c.width, c.minLines);
  }
}

// A Japanese text written as two sentences with a full-width space between them breaks there
// first, not inside a word of the second sentence; one that fits stays whole.
TEST_F(CardsTest, AFullWidthSpaceIsWhereALongJapaneseTextBreaksFirst) {
  const std::string text = "このゲームはいかがですか？　評価をお願いします！";
  Text* label = Label(820, text);
  h.Step(2);
  EXPECT_EQ(Lines(label->text), (std::vector<std::string>{"このゲームはいかがですか？", "評価をお願いします！"}));
  Text* wide = Label(1200, text);
  h.Step(2);
  EXPECT_EQ(wide->text, text);
  const std::string thanks = "ありがとうございます！　レティが特製の一杯をいれますね。";
  Text* narrow = Label(500, thanks);
  h.Step(2);
  std::vector<std::string> lines = Lines(narrow->text);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "ありがとうございます！");
}

TEST_F(CardsTest, AShortTextStaysAndALaterTextIsWrappedAgain) {
  Text* label = Label(700, "Thank you!");
  h.Step(2);
  EXPECT_EQ(label->text, "Thank you!");
  const std::string later = "Merci ! Lettie te prépare une tasse spéciale, avec une part de tarte en plus.";
  label->text = later;
  h.Step(1);
  ExpectWrapped(label, later, 700, 2);
}

TEST_F(CardsTest, KoreanBreaksBetweenWordsNeverInsideOne) {
  const std::string text = "어질어질한 상대를 탭! 좌우로 따귀를 날리고, 마지막은 왼쪽으로 빠르게 한 번!";
  Text* label = Label(360, text);
  h.Step(2);
  ExpectWrapped(label, text, 360, 3);
  std::vector<std::string> words;
  std::stringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  std::string rebuilt;
  for (const std::string& line : Lines(label->text)) {
    std::stringstream lineWords(line);
    for (std::string w; lineWords >> w;) {
      EXPECT_NE(std::find(words.begin(), words.end(), w), words.end()) << "a word cut: " << w;
      rebuilt += w;
    }
  }
  EXPECT_EQ(rebuilt, WithoutBreaks(text));
}

}  // namespace
