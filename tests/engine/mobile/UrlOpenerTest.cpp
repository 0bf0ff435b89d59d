/*
 * Checks which links are accepted, how they are handed on and how text is escaped for them.
 * Refusal returns the reason for turning a link down, or an empty string when it is accepted. Open
 * passes accepted links to the handler if one is set, while Launch starts the opener program
 * itself. The handler and the program are static, so a test that changes them sets them back
 * before it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/UrlOpener.h"
#include "engine/testing/Harness.h"

using engine::UrlOpener;

namespace {

TEST(UrlOpener, RefusesLinksThatAreNotSafeToHandOver) {
  std::string atLimit = "https://a.example/" + std::string(UrlOpener::kMaxLength - 18, 'x');
  // The scheme is matched without regard to case, must be in the caller's list and must start with
  // a letter. Newline, tab and 0x7F are refused wherever they stand in the link.
  struct Case {
    std::string url;
    bool accepted;
  } cases[] = {
      {"https://velmora.example/page", true},
      {"HTTPS://velmora.example/", true},
      {"mailto:support@velmora.example?subject=Hi", true},
      {atLimit, true},
      {atLimit + "x", false},              // longer than 2 KB
      {"http://velmora.example/", false},  // scheme not allowed by the caller
      {"file:///etc/passwd", false},
      {"-https://velmora.example/", false},  // would read as an option
      {"--help", false},
      {"https://velmora.example/\nsecond", false},
      {"https://velmora.example/\tx", false},
      {std::string("https://velmora.example/\x7F", 25), false},
      {"velmora.example/page", false},  // no scheme
      {"1https://velmora.example/", false},
      {":https", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::string why = UrlOpener::Refusal(c.url, {"https", "mailto"});
    // The link is cut to 60 characters in the message because two of them run to the full limit.
    EXPECT_EQ(why.empty(), c.accepted) << c.url.substr(0, 60) << ": " << why;
  }
}

TEST(UrlOpener, OpenHandsOnlyAcceptedLinksToTheHandlerAndTracesThem) {
  engine::testing::Harness h;
  std::vector<std::string> opened;
  UrlOpener::SetHandler([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  EXPECT_FALSE(UrlOpener::Open("javascript:alert(1)", {"https"}));
  EXPECT_FALSE(UrlOpener::Open("-https://x.example", {"https"}));
  // A space is no reason for refusal, and the link reaches the handler as written, not escaped.
  EXPECT_TRUE(UrlOpener::Open("https://x.example/a b", {"https"}));
  // The handler refers to the local vector, so it must not outlive this test.
  UrlOpener::SetHandler(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://x.example/a b");
  auto traced = h.Events("url");
  // The two refused links leave a log line but no url event.
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(traced[0]["url"], "https://x.example/a b");
  EXPECT_TRUE(h.HasLog("refused to open a link"));
}

TEST(UrlOpener, WithoutAWindowNoProgramIsStarted) {
  engine::testing::TempDir dir;
  std::string marker = dir.path() + "/started";
  std::string program = dir.path() + "/opener";
  // The script leaves a marker file if it ever runs, which is how the test would notice a started
  // program.
  std::ofstream(program) << "#!/bin/sh\ntouch '" << marker << "'\n";
  // Without the execute bit the script could not start at all, and a missing marker would prove
  // nothing.
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  engine::testing::Harness h;  // headless: no window
  UrlOpener::SetProgram(program);
  EXPECT_TRUE(UrlOpener::Open("https://velmora.example/", {"https"}));
  UrlOpener::SetProgram("xdg-open");
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// The opener gets the link as one argument, exactly as written: nothing in it is run.
TEST(UrlOpener, LaunchPassesTheLinkAsOneArgumentWithoutAShell) {
  engine::testing::TempDir dir;
  std::string out = dir.path() + "/args";
  std::string injected = dir.path() + "/injected";
  std::string program = dir.path() + "/opener";
  // Writes the number of arguments and then the first one, so a link split into several would show
  // in the count.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out << "'\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  UrlOpener::SetProgram(program);
  // A shell would run the touch, either inside $( ) or after the semicolon, and create the
  // injected file.
  std::string url = "https://x.example/?q=$(touch " + injected + ")&r='a b';touch " + injected;
  // The output is read below without any waiting, so the script must have finished when this call
  // returns.
  EXPECT_EQ(UrlOpener::Launch(url, true), 0);
  UrlOpener::SetProgram(dir.path() + "/missing-opener");
  // Created only now, to catch the log line of the failed start.
  engine::testing::Harness h;
  EXPECT_EQ(UrlOpener::Launch(url, true), -1);
  EXPECT_TRUE(h.HasLog("cannot start"));
  UrlOpener::SetProgram("xdg-open");
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(injected));
}

TEST(UrlOpener, EscapesEverythingButTheUnreservedCharacters) {
  // Escaping works on the UTF-8 bytes: é is the two bytes C3 A9 and becomes %C3%A9.
  EXPECT_EQ(UrlOpener::EscapeDataString("a b&c=d/é~-._?#%+\n"), "a%20b%26c%3Dd%2F%C3%A9~-._%3F%23%25%2B%0A");
  EXPECT_EQ(UrlOpener::EscapeDataString("AZaz09"), "AZaz09");
  EXPECT_EQ(UrlOpener::EscapeDataString(""), "");
}

TEST(UrlOpener, AFileLinkEscapesEachPartOfAnAbsolutePathAndKeepsItsSlashes) {
  EXPECT_EQ(UrlOpener::FileLink("/home/lettie/.local/share/velmora/share"),
            "file:///home/lettie/.local/share/velmora/share");
  // An unescaped # would start the fragment and cut the path short, so it becomes %23.
  EXPECT_EQ(UrlOpener::FileLink("/tmp/a b/été#1/"), "file:///tmp/a%20b/%C3%A9t%C3%A9%231/");
  EXPECT_EQ(UrlOpener::FileLink("/"), "file:///");
  EXPECT_EQ(UrlOpener::FileLink("-x/y"), "") << "a relative path has no link";
  EXPECT_EQ(UrlOpener::FileLink(""), "");
  // The newline turns into %0A, so no control character is left for Refusal to object to.
  EXPECT_EQ(UrlOpener::Refusal(UrlOpener::FileLink("/tmp/a\nb"), {"file"}), "") << "control characters are escaped";
}

}  // namespace
