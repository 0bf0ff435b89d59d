// The feed's parsers and the service address: documents of the right and the wrong shape, the
// HTML form, the trimmed answer, and any input at all without a crash.
#include <gtest/gtest.h>

#include <random>

#include "../ServicesTestSupport.h"
#include "services/webview/TarvoAdAdc.h"
#include "services/webview/TarvoAdMsgParser.h"

using namespace com::zorbel::vornaks;

namespace {

using Feed = ServicesTest;

// Covers both JSON entry points: ParseJson hands back a usable feed whatever the text, while
// TryParseJson also tells whether the text could be read. An unknown member such as "extra" does
// not spoil the document.
TEST_F(Feed, ADocumentGivesItsItemsAndSettingsAndOtherTextsTheDefaults) {
  auto info = TarvoAdMsgParser::ParseJson(
      R"({"Items": [{"Link": "https://a.example/1", "Image": "https://a.example/1.png"}, {"Link": "x"}],
          "Layout": "layout_grid", "cfg_show_rate": 3, "inst_interval": "45", "extra": [1, 2]})");
  ASSERT_EQ(info.Items.size(), 2u);
  EXPECT_EQ(info.Items[0].Link, "https://a.example/1");
  EXPECT_EQ(info.Items[0].Image, "https://a.example/1.png");
  // An item without an "Image" is kept, with an empty text in that field.
  EXPECT_EQ(info.Items[1].Image, "");
  EXPECT_EQ(info.Layout, "layout_grid");
  // The settings are held as texts, so the number 3 and the quoted "45" both come through as their
  // digits.
  EXPECT_EQ(info.cfg_show_rate, "3");
  EXPECT_EQ(info.inst_interval, "45");
  // The second column separates "nothing to show" from "broken". Empty text, HTML and a top-level
  // list count as readable and give the defaults; an unclosed brace, a member of the wrong kind or
  // a second document after the first gives no value and an error text.
  struct Case {
    const char* text;
    bool readable;  // TryParseJson gives a document
  } cases[] = {{"", true},
               {"  {}", true},
               {"[{}]", true},
               {"<html>", true},
               {"{}", true},
               {"{\"Items\": null}", true},
               {"{", false},
               {"{\"Items\": {}}", false},
               {"{\"Layout\": []}", false},
               {"{\"Items\": [1]}", false},
               {"{} {}", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    auto parsed = TarvoAdMsgParser::TryParseJson(c.text, &error);
    EXPECT_EQ(parsed.has_value(), c.readable);
    EXPECT_EQ(error.empty(), c.readable);
    auto plain = TarvoAdMsgParser::ParseJson(c.text);
    // These defaults hold for both kinds of row, so a caller of ParseJson cannot tell a broken
    // document from an empty one.
    EXPECT_TRUE(plain.Items.empty());
    EXPECT_EQ(plain.Layout, "layout_normal");
    EXPECT_EQ(plain.cfg_show_rate, "0");
    EXPECT_EQ(plain.inst_interval, "180");
  }
}

TEST_F(Feed, TheHtmlFormGivesAnItemPerAnchorWithALinkAndAPicture) {
  // Of the five anchors the first and the fifth survive, having both a non-empty href and an img
  // with a src. Line breaks between the tags and attributes before the wanted one (alt before src)
  // must not matter.
  auto info = TarvoAdMsgParser::ParseHtml(
      "<div><a href=\"https://games.example/1\" target=\"_blank\">\r\n<img src=\"img/1.png\"></a>"
      "<a class=\"x\"><img src=\"img/2.png\"></a>"    // no link
      "<a href=\"https://games.example/3\">text</a>"  // no picture
      "<a href=\"\"><img src=\"img/4.png\"></a>"      // an empty link
      "<a href=\"https://games.example/5\"><img alt=\"\" src=\"5.jpg\"></a></div>");
  ASSERT_EQ(info.Items.size(), 2u);
  EXPECT_EQ(info.Items[0].Link, "https://games.example/1");
  // The picture's src is joined to webSite by plain concatenation, while the link is taken as it
  // stands.
  EXPECT_EQ(info.Items[0].Image, GameConsts::settings().webSite + "img/1.png");
  EXPECT_EQ(info.Items[1].Link, "https://games.example/5");
  EXPECT_EQ(info.Items[1].Image, GameConsts::settings().webSite + "5.jpg");
}

TEST_F(Feed, AnswersAreTrimmedOfTrailingSeparatorsOnlyAndAddressesEscaped) {
  // Semicolons, commas, blanks and line ends are cut from the end until another character is met,
  // here the closing brace. The next check shows that the same characters at the front stay.
  EXPECT_EQ(TarvoAdAdc::TrimTrailing("{\"a\": 1};\r\n , ;"), "{\"a\": 1}");
  EXPECT_EQ(TarvoAdAdc::TrimTrailing(" ;{}"), " ;{}");
  EXPECT_EQ(TarvoAdAdc::TrimTrailing(";;;"), "");
  // The host ends in a slash, yet the expected address has a single slash before "ads".
  GameConsts::settings().serviceHost = "https://ads.example/";
  // The parameters keep the order they are given in, and the values are percent-encoded: without
  // that, "a b&c=d" would end c early and start a parameter of its own.
  EXPECT_EQ(TarvoAdAdc::EndpointUrl({{"p", "android"}, {"b", "com.velmora.game"}, {"c", "a b&c=d"}}),
            "https://ads.example/ads/?p=android&b=com.velmora.game&c=a%20b%26c%3Dd");
}

// Random and damaged documents, including deep nesting and invalid UTF-8: nothing may crash.
TEST_F(Feed, NoInputCrashesTheParsers) {
  // The fixed seed gives the same sequence of documents in each run, so a crash can be repeated.
  std::mt19937 rng(12345);
  // The third text nests lists 20000 deep and the fourth opens 5000 objects without closing them:
  // a parser that recursed once per level without a limit could run out of stack.
  const std::string seeds[] = {
      R"({"Items": [{"Link": "https://a.example/1", "Image": "https://a.example/1.png"}], "cfg_show_rate": "2"})",
      "<a href=\"https://g.example/\"><img src=\"p.png\"></a>",
      std::string(20000, '[') + std::string(20000, ']'),
      "{\"Items\": [" + std::string(5000, '{') + "]}",
      "{\"Link\": \"\xff\xfe\xc0\xaf\"}",
      std::string(200, '<') + "a " + std::string(200, '>'),
  };
  // The literal is split before the digits because a hex escape takes in all hex digits that
  // follow it: "\xff0123456789" would be one escape, far out of range.
  const std::string alphabet =
      "{}[]\":,<>/=aAsrch \\\"\x80\xff"
      "0123456789";
  for (const std::string& seed : seeds) {
    // Each round damages a fresh copy of the seed with one to eight edits, so the damage does not
    // pile up over the 200 rounds.
    for (int round = 0; round < 200; ++round) {
      std::string text = seed;
      int edits = 1 + static_cast<int>(rng() % 8);
      // An erase can remove the last characters, and the position is taken modulo the size, so the
      // loop must stop at an empty text to avoid a division by zero.
      for (int e = 0; e < edits && !text.empty(); ++e) {
        size_t at = rng() % text.size();
        switch (rng() % 3) {
          case 0: text[at] = alphabet[rng() % alphabet.size()]; break;
          case 1: text.erase(at, 1 + rng() % 4); break;
          default: text.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
        }
      }
      std::string error;
      (void)TarvoAdMsgParser::TryParseJson(text, &error);
      (void)TarvoAdMsgParser::ParseJson(text);
      (void)TarvoAdMsgParser::ParseHtml(text);
      (void)TarvoAdAdc::TrimTrailing(text);
    }
  }
  SUCCEED();
}

}  // namespace
