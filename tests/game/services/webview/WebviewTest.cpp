// The recommended-games panel against a feed server the test runs on 127.0.0.1: when it is
// shown at all, every failure of the feed closing it once with its log, the trimmed answer, the
// pictures and their sizes, the countdown, the close button and the taps on a picture.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "../ServicesTestSupport.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/platform/java/SimulatedDevice.h"
#include "engine/render/Texture.h"
#include "engine/testing/LocalHttpServer.h"
#include "engine/ui/RectTransform.h"
#include "services/webview/GViewButton.h"
#include "services/webview/SimpleWebview.h"

using namespace com::zorbel::vornaks;
using com::zorbel::vornaks::webview::GViewButton;
using com::zorbel::vornaks::webview::SimpleWebview;
using engine::GameObject;
using engine::RuntimePlatform;
using engine::testing::HttpRequest;
using engine::testing::HttpResponse;
using engine::testing::LocalHttpServer;

namespace {

// Just the size of the picture matters to the tests; setting every seventh pixel in both
// directions keeps large ones quick to make.
std::string Png(int w, int h) {
  engine::Texture2D t(w, h);
  for (int y = 0; y < h; y += 7)
    for (int x = 0; x < w; x += 7) t.SetPixel(x, y, {200, 90, 120, 255});
  auto bytes = t.EncodeToPNG();
  return std::string(bytes.begin(), bytes.end());
}

HttpResponse Png200(const std::string& bytes) {
  HttpResponse r(200, bytes);
  r.contentType = "image/png";
  return r;
}

// The feed server: "/ads/..." answers `feed` (or a reply chosen by a test), "/pic/WxH.png" a
// picture of that size, "/pic/text" a body that is not a picture, "/pic/gif-bomb" a GIF whose one
// frame is 20000 x 20000 on a screen of 1 x 1.
struct FeedServer {
  // The handler holds this lock while it copies the feed reply or makes the large picture, and
  // Answer holds it while it swaps the reply.
  std::mutex m;
  HttpResponse feed{200, "{}"};
  std::string pic400 = Png(400, 300), pic1080 = Png(1080, 1920), picWide = Png(5000, 4);
  std::string pic2048;  // made when first asked for
  // Declared last on purpose of order: members are built from top to bottom and destroyed in
  // reverse, so the lock, the reply and the pictures exist before the server can call the handler
  // and until it is gone.
  LocalHttpServer server{[this](const HttpRequest& req) {
    const std::string& target = req.path;
    std::lock_guard lock(m);
    if (target.starts_with("/ads/")) return feed;
    if (target == "/pic/400x300.png") return Png200(pic400);
    // Sent without the image/png type that the 400 x 300 picture carries, and still expected on
    // screen, so the panel must not depend on that header.
    if (target == "/pic/1080x1920.png") return HttpResponse(200, pic1080);
    if (target == "/pic/5000x4.png") return HttpResponse(200, picWide);
    if (target == "/pic/text") return HttpResponse(200, "<html>not a picture</html>");
    if (target == "/pic/2048x2048.png") {
      if (pic2048.empty()) pic2048 = Png(2048, 2048);
      return HttpResponse(200, pic2048);
    }
    // The length 29 is passed explicitly because the body holds zero bytes, and a string built
    // from the bare pointer would end at the first of them.
    if (target == "/pic/gif-bomb")
      return HttpResponse(200, std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00\x2C\x00\x00\x00\x00\x20\x4E\x20\x4E\x00"
                                           "\x02\x02\x4C\x01\x00\x3B",
                                           29));
    // The target redirects to itself, so a client that follows redirects without a limit would
    // never finish.
    if (target == "/loop") return HttpResponse::Redirect("/loop");
    return HttpResponse(404, "");
  }};
  void Answer(HttpResponse r) {
    std::lock_guard lock(m);
    feed = std::move(r);
  }
  // Picture requests reach the same server, so the paths are filtered down to the feed's own, in
  // the order they are listed by the server.
  std::vector<std::string> Feeds() {
    std::vector<std::string> out;
    for (auto& t : server.requests())
      if (t.path.starts_with("/ads/")) out.push_back(t.path);
    return out;
  }
};

// Every test here gets its own server, with the service host pointed at it after the base set-up.
// Url() is built from the host at the moment of the call, so a change of host must come before it.
// The tests that call Start for another platform call UseHost again afterwards.
struct Webview : ServicesTest {
  FeedServer feed;
  int closes = 0;
  void SetUp() override {
    ServicesTest::SetUp();
    UseHost();
  }
  void UseHost() { GameConsts::settings().serviceHost = feed.server.url(); }
  std::string Url() const { return SimpleWebview::PanelUrl("com.velmora.game", "tarvo8", RuntimePlatform::Android); }
  // The counter is reset before the call because the close callback can run inside it: a forbidden
  // panel has already closed when this returns, and the result is then null.
  SimpleWebview* Show(const std::string& url) {
    closes = 0;
    SimpleWebview::ShowWebviewInformation(url, [this] { ++closes; });
    return engine::FindObjectOfType<SimpleWebview>();
  }
  static SimpleWebview* Panel() { return engine::FindObjectOfType<SimpleWebview>(); }
  // Steps until the panel is shown (its address set) or gone.
  bool Settles(int frames = 600) {
    // True means that one of the two ends was reached, not that the panel is shown. Tests that
    // need the panel must still check Panel() before using it.
    return h().StepUntil([] { return !Panel() || !Panel()->Url.empty(); }, frames);
  }
  static std::string Items(const std::vector<std::string>& pictures) {
    std::string items;
    for (size_t i = 0; i < pictures.size(); ++i)
      items += std::string(i ? "," : "") + R"({"Link": "https://games.example/)" + std::to_string(i) +
               R"(", "Image": ")" + pictures[i] + R"("})";
    return R"({"Items": [)" + items + R"(], "Layout": "layout_normal"})";
  }
};

TEST_F(Webview, APanelThatTheApplicationForbidsClosesAtOnceWithoutARequest) {
  Start(RuntimePlatform::Android);
  UseHost();
  // The plugin is copied so that one method can be replaced while the others keep working, and the
  // registered plugin itself stays unchanged.
  auto utils = std::make_shared<engine::java::Plugin>(*engine::java::FindPlugin(engine::java::kDeviceUtilsClassName));
  utils->Static("readTextFileFromAssets", [](const engine::java::Call&) -> engine::java::Result<engine::java::Value> {
    return engine::java::Value(std::string(R"({"IsShowable": false})"));
  });
  {
    // The replacement holds for this block; after it the game's own settings file is read again,
    // which the second half of the test relies on.
    engine::java::ScopedPlugin scope(utils);
    EXPECT_EQ(Show(Url()), nullptr);
    EXPECT_EQ(closes, 1);
    // The extra frames would reveal a second close or a request that was merely delayed.
    h().Step(10);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(h().Events("http").empty());
    EXPECT_EQ(GameObject::Find("VXWebviewInformation"), nullptr);
  }
  // The file shipped with the game allows it.
  feed.Answer(HttpResponse(200, Items({feed.server.url() + "/pic/400x300.png"})));
  ASSERT_NE(Show(Url()), nullptr);
  ASSERT_TRUE(Settles());
  EXPECT_EQ(Panel()->Url, Url());
  EXPECT_EQ(closes, 0);
}

// Each row is a reply and a piece of the log line it must cause; a null log means that no
// particular reason is looked for, as with a readable feed that has no items. In every case the
// panel first exists, then closes itself with the common "skip loading" line.
TEST_F(Webview, EveryFailureOfTheFeedClosesThePanelOnceAndSaysWhichFailureItWas) {
  struct Case {
    const char* name;
    HttpResponse reply;
    const char* log;
  } cases[] = {
      {"not JSON", HttpResponse(200, "hello"), "[SimpleWebview] the feed failed: not a valid json"},
      {"text after the document", HttpResponse(200, R"({"Items": []} trailer)"), "the feed failed: not a valid json"},
      {"braces around no JSON", HttpResponse(200, "{oops}"), "[SimpleWebview] the feed could not be read"},
      {"items not a list", HttpResponse(200, R"({"Items": 5})"), "\"Items\" is not a list"},
      {"an item not an object", HttpResponse(200, R"({"Items": [["x"]]})"), "an item of \"Items\" is not an object"},
      {"a link not a text", HttpResponse(200, R"({"Items": [{"Link": {"a": 1}}]})"), "\"Link\" is not a text"},
      {"empty items", HttpResponse(200, R"({"Items": []})"), nullptr},
      {"no items member", HttpResponse(200, "{}\n"), nullptr},
      {"not found", HttpResponse(404, R"({"Items": []})"), "Request Finished with status 404"},
      {"server error", HttpResponse(500, "{}"), "Request Finished with status 500"},
      {"huge body", HttpResponse(200, "{\"Layout\": \"" + std::string(300 * 1024, 'x') + "\"}"),
       "larger than 262144 bytes"},
      {"redirect loop", HttpResponse::Redirect("/loop"), "Request Finished with Error!"},
  };
  // Runs one showing from start to end. All the cases share it, so they also share the rule that a
  // failure calls back exactly once.
  auto run = [&](const std::string& name, const char* log) {
    SCOPED_TRACE(name);
    // Without this, a line left by an earlier case could satisfy the checks of this one.
    h().logs.clear();
    ASSERT_NE(Show(Url()), nullptr);
    // The limit has to outlast the slowest case, the server that never answers, whose request ends
    // by its time-out.
    ASSERT_TRUE(h().StepUntil([] { return !Panel(); }, 900));
    // Three more frames give a second callback the chance to show up in the count.
    h().Step(3);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(h().HasLog("Url is not reachable " + Url() + " skip loading"));
    if (log) {
      EXPECT_TRUE(h().HasLog(log)) << log;
    }
    EXPECT_NE(GameObject::Find("VXWebviewInformation"), nullptr) << "the root stays";
  };
  for (const Case& c : cases) {
    feed.Answer(c.reply);
    run(c.name, c.log);
  }
  HttpResponse endless;
  // 8 MiB, far above the cap of 262144 bytes. The "huge body" row passes the cap more narrowly,
  // with 300 * 1024 = 307200 characters and a few more around them.
  endless.streamBytes = 8u << 20;
  feed.Answer(endless);
  run("an endless body of unknown length", "larger than 262144 bytes");
  HttpResponse hung;
  hung.hang = true;
  feed.Answer(hung);
  run("a server that never answers", "Processing the request Timed Out!");
  // Cleared after the other cases, because Url() inside run is built from this setting and would
  // otherwise still point at the server.
  GameConsts::settings().serviceHost.clear();
  run("no service host", "refused: only http:// and https:// addresses are fetched");
  // The twelve rows plus the endless and the hung reply make 14. The redirect loop counts once,
  // since its further requests go to "/loop", and a failure is not retried.
  EXPECT_EQ(feed.Feeds().size(), std::size(cases) + 2) << "one request per showing, none without a host";
}

// This overload takes the parts of the address instead of the address. With the host empty it
// calls back before it makes any object, whereas an address without a host, as in the test above,
// makes a panel that then fails.
TEST_F(Webview, WithoutAPublisherServiceThePanelIsNotMadeAndClosesAtOnce) {
  GameConsts::settings().serviceHost.clear();
  closes = 0;
  SimpleWebview::ShowWebviewInformation("com.velmora.game", "tarvo8", RuntimePlatform::Android, [this] { ++closes; });
  EXPECT_EQ(closes, 1);
  h().Step(10);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(h().Events("http").empty());
  EXPECT_EQ(GameObject::Find("VXWebviewInformation"), nullptr);
  // A game set up without a service is a normal state, so neither a warning nor an error may be
  // logged for it.
  for (auto& [level, text] : h().logs) EXPECT_EQ(level, engine::LogLevel::Info) << text;
  EXPECT_TRUE(feed.Feeds().empty());
}

TEST_F(Webview, WithoutNetworkThePanelClosesWithoutARequest) {
  // Switched off before the panel is asked for: the call itself then closes and returns null, and
  // the feed server is not contacted.
  engine::Application::SetInternetReachable(false);
  EXPECT_EQ(Show(Url()), nullptr) << "closed at once";
  EXPECT_EQ(closes, 1);
  h().Step(2);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(h().HasLog("Application NetworkReachability.NotReachable " + Url() + " skip loading"));
  EXPECT_TRUE(h().Events("http").empty());
}

// The separators after the document must be trimmed before it is parsed; left in place they would
// be text after the document, which another test expects to fail. The five pictures are two good
// ones, a body that is no picture, a very flat one and one that is not found.
TEST_F(Webview, ATrimmedAnswerIsShownWithOnePictureButtonPerGameAndTheQueryInItsOrder) {
  feed.Answer(HttpResponse(200, Items({feed.server.url() + "/pic/400x300.png", feed.server.url() + "/pic/1080x1920.png",
                                       feed.server.url() + "/pic/text", feed.server.url() + "/pic/5000x4.png",
                                       feed.server.url() + "/pic/missing.png"}) +
                                    ";\r\n"));
  ASSERT_NE(Show(Url()), nullptr);
  ASSERT_TRUE(Settles());
  SimpleWebview* view = Panel();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Url, Url());
  ASSERT_EQ(view->viewButtons.size(), 5u);
  ASSERT_EQ(feed.Feeds().size(), 1u);
  // The whole query is compared as text, so the order p, b, f, v, c is part of what is promised,
  // and the size check before it rules out a second request.
  EXPECT_EQ(feed.Feeds()[0], "/ads/?p=android&b=com.velmora.game&f=json&v=2&c=tarvo8");
  EXPECT_EQ(SimpleWebview::PanelUrl("b", "c", RuntimePlatform::IPhone),
            feed.server.url() + "/ads/?p=ios&b=b&f=json&v=2&c=c");
  // Pictures that arrive are shown 800 wide; the others leave their buttons hidden.
  h().StepUntil([&] { return feed.server.requests().size() >= 6 && h().Events("http").size() >= 6; }, 900);
  // The request events can come before the buttons have taken their pictures over, so a few frames
  // are left for that.
  h().Step(5);
  // The height follows from the width of 800: 400 x 300 gives 800 * 300 / 400 = 600, and 1080 x
  // 1920 gives 1422.2, rounded to 1422. The 5000 x 4 picture would be 0.64 high and is expected to
  // stay hidden.
  struct Expect {
    bool shown;
    float height;
  } expect[] = {{true, 600}, {true, 1422}, {false, 0}, {false, 0}, {false, 0}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    GViewButton* b = view->viewButtons[i].get();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->gameObject()->name, "[WebBtn]https://games.example/" + std::to_string(i));
    EXPECT_EQ(b->gameObject()->activeSelf(), expect[i].shown);
    // A hidden button still exists and keeps its item's name, but its size and picture are not
    // looked at.
    if (!expect[i].shown) continue;
    auto size = b->gameObject()->GetComponent<engine::RectTransform>()->sizeDelta;
    EXPECT_EQ(size.x, 800);
    EXPECT_EQ(size.y, expect[i].height);
    EXPECT_EQ(b->pUrl, "https://games.example/" + std::to_string(i));
    ASSERT_TRUE(b->webTexture && b->webTexture->sprite);
  }
  EXPECT_TRUE(h().HasLog("The picture could not be decoded"));
}

TEST_F(Webview, AtMostSixteenGamesAreShown) {
  // The pictures are not meant to load. The buttons are made from the feed's items, so they can be
  // counted without waiting for any picture.
  std::vector<std::string> pictures(20, "http://127.0.0.1:1/none.png");
  feed.Answer(HttpResponse(200, Items(pictures)));
  ASSERT_NE(Show(Url()), nullptr);
  ASSERT_TRUE(Settles());
  ASSERT_NE(Panel(), nullptr);
  EXPECT_EQ(Panel()->viewButtons.size(), SimpleWebview::kMaxItems);
  EXPECT_TRUE(h().HasLog("[SimpleWebview] the feed lists 20 games; the first 16 are shown"));
}

// A feed lists up to sixteen pictures, and together they stay within a phone's memory: sixteen of
// a full-HD portrait screen fit; of sixteen 2048 x 2048 ones only the first seven to arrive are
// decoded and the others fail like failed downloads (their buttons stay hidden). The memory of a
// closed panel's pictures is free again. A GIF bomb is never decoded.
TEST_F(Webview, ThePanelsPicturesTogetherStayWithinAPhonesMemory) {
  // Shows a feed that lists the same picture count times and returns how many buttons became
  // visible. A return of 0 can also mean that the panel has gone.
  auto showPictures = [&](const std::string& path, int count) {
    feed.Answer(
        HttpResponse(200, Items(std::vector<std::string>(static_cast<size_t>(count), feed.server.url() + path))));
    // Events pile up over the whole test, so the wait counts from here: one for the feed and one
    // for each picture.
    size_t before = h().Events("http").size();
    EXPECT_NE(Show(Url()), nullptr);
    EXPECT_TRUE(Settles());
    h().StepUntil([&] { return h().Events("http").size() >= before + 1 + static_cast<size_t>(count); }, 900);
    h().Step(2);
    int shown = 0;
    if (SimpleWebview* view = Panel())
      for (auto& b : view->viewButtons) shown += b && b->gameObject()->activeSelf();
    return shown;
  };
  // Lets the countdown close the panel, then gives two frames for its pictures to be released
  // before the next showing needs the memory.
  auto closePanel = [&] {
    ASSERT_TRUE(h().StepUntil([] { return Panel() == nullptr; }, 900));
    h().Step(2);
  };
  // At four bytes a pixel a 1080 x 1920 picture takes 7.9 MiB and sixteen take 126.6 MiB. A 2048 x
  // 2048 one takes 16 MiB: seven make 112 MiB, and an eighth would make 128 MiB, over the limit.
  EXPECT_EQ(showPictures("/pic/1080x1920.png", 16), 16);
  closePanel();
  EXPECT_EQ(showPictures("/pic/2048x2048.png", 16), 7);
  EXPECT_TRUE(h().HasLog("[TarvoAdAdc] the panel's pictures would take more than 126 MiB"));
  closePanel();
  // This needs the whole allowance again, so it would fail if the seven large pictures of the
  // closed panel were still counted.
  EXPECT_EQ(showPictures("/pic/1080x1920.png", 16), 16) << "the closed panel's pictures are gone";
  closePanel();
  EXPECT_EQ(showPictures("/pic/gif-bomb", 2), 0);
  EXPECT_TRUE(h().HasLog("The picture could not be decoded: " + feed.server.url() + "/pic/gif-bomb"));
}

TEST_F(Webview, TheCountdownClosesThePanelAboutSixSecondsAfterTheAnswer) {
  feed.Answer(HttpResponse(200, Items({feed.server.url() + "/pic/400x300.png"})));
  ASSERT_NE(Show(Url()), nullptr);
  ASSERT_TRUE(Settles());
  SimpleWebview* view = Panel();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->isClickable);
  EXPECT_TRUE(engine::FindObjectOfType<engine::Animator>()->GetBool("createDialog"));
  // The clock starts once Settles has seen the panel's address set, which is after the answer;
  // loading time is not part of the 6.2 s.
  long long shownAt = engine::Time::frameCount;
  std::vector<std::string> digits;
  // Eight seconds is a bound to end a countdown that never closes; the normal way out is the panel
  // going away.
  for (int f = 0; f < 60 * 8 && Panel(); ++f) {
    h().Step();
    // The panel is looked up again because the step may just have destroyed it. A text is noted
    // when it differs from the last one, so each number appears once however many frames it stays.
    if (Panel() && (digits.empty() || digits.back() != Panel()->CountDownText->text))
      digits.push_back(Panel()->CountDownText->text);
  }
  ASSERT_EQ(Panel(), nullptr);
  EXPECT_EQ(closes, 1);
  long long frames = engine::Time::frameCount - shownAt;
  // Six numbers of one second each and the 0.2 s before the panel becomes clickable make 6.2 s;
  // three frames of slack are allowed.
  EXPECT_NEAR(static_cast<double>(frames) / 60.0, 6.2, 3.0 / 60.0);
  EXPECT_EQ(digits, (std::vector<std::string>{"", "5", "4", "3", "2", "1", "0"}));
}

TEST_F(Webview, TheCloseButtonWorksOnlyOnceThePanelIsClickable) {
  feed.Answer(HttpResponse(200, Items({feed.server.url() + "/pic/400x300.png"})));
  ASSERT_NE(Show(Url()), nullptr);
  EXPECT_FALSE(Panel()->isClickable);
  // Calls the handler directly, without a tap, to show that the handler itself ignores the press
  // while the panel is not clickable.
  Panel()->OnCloseButton_Clicked();  // while loading
  ASSERT_TRUE(Settles());
  ASSERT_NE(Panel(), nullptr);
  GameObject* close = GameObject::Find("CloseButton");
  ASSERT_NE(close, nullptr);
  h().Tap(close->transform()->position());  // within 0.2 s of the answer
  ASSERT_NE(Panel(), nullptr);
  // 15 frames are 0.25 s, just past the 0.2 s for which taps are ignored.
  h().Step(15);
  EXPECT_TRUE(Panel()->isClickable);
  h().Tap(close->transform()->position());
  h().Step();
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(closes, 1);
  // Seven seconds is longer than the whole countdown, so a countdown still running after the
  // button closed the panel would have called back a second time by now.
  h().Step(60 * 7);
  EXPECT_EQ(closes, 1) << "the countdown of a closed panel closes nothing";
}

TEST_F(Webview, TheBackKeyClosesThePanelOnceItIsClickable) {
  feed.Answer(HttpResponse(200, Items({feed.server.url() + "/pic/400x300.png"})));
  ASSERT_NE(Show(Url()), nullptr);
  ASSERT_TRUE(Settles());
  ASSERT_NE(Panel(), nullptr);
  h().Step(15);
  ASSERT_TRUE(Panel()->isClickable);
  // The Back key reaches the game as Escape. It follows the same rule as the button, so the test
  // first waits until the panel is clickable.
  engine::Input::FeedKeyDown(engine::KeyCode::Escape);
  h().Step(2);
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_EQ(closes, 1);
}

TEST_F(Webview, ATapOpensAnAllowedLinkAtMostOncePerHalfSecond) {
  std::vector<std::string> opened;
  // Records the addresses instead of opening them, so a tap can be judged by how many entries it
  // adds.
  engine::UrlOpener::SetHandler([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  // The button stands alone, without a panel or a picture, because the rules tested here need just
  // its address, its flag and the time.
  auto* b = GameObject::Create("Button")->AddComponent<GViewButton>();
  struct Tap {
    double time;
    std::string url;
    bool clickable;
    // The second tap comes 0.3 s after an opened one and is dropped; the third, 0.9 s after it,
    // opens. From there on the taps are at least a second apart, so the scheme, the flag or the
    // empty address decides. The scheme is compared without regard to case, and market links are
    // allowed.
    bool opens;
  } taps[] = {
      {1.0, "https://games.example/a", true, true},
      {1.3, "https://games.example/a", true, false},
      {1.9, "https://games.example/a", true, true},
      {3.0, "ftp://games.example/a", true, false},
      {4.0, "HTTPS://games.example/B", true, true},
      {5.0, "market://details?id=x", true, true},
      {6.0, "javascript:alert(1)", true, false},
      {7.0, "https://games.example/a", false, false},
      {8.0, "", true, false},
  };
  for (const Tap& t : taps) {
    SCOPED_TRACE(std::to_string(t.time) + " " + t.url);
    size_t before = opened.size();
    // The clock is set by hand and no frame runs, so the gaps between the taps are exact.
    engine::Time::time = t.time;
    b->pUrl = t.url;
    b->IsClickable = t.clickable;
    b->OnPointerClick();
    EXPECT_EQ(opened.size() - before, t.opens ? 1u : 0u);
  }
  // A refused tap is logged too, with the address and the flag that it was judged by.
  EXPECT_TRUE(h().HasLog("Open http Url OnPointerClick, args:pUrl->https://games.example/a, IsClickable->False"));
  EXPECT_TRUE(h().HasLog("Open http Url OnPointerClick, args:pUrl->, IsClickable->True"));
}

TEST_F(Webview, OnADeviceAShownPictureOpensItsLinkThroughTheJavaLinkOpener) {
  Start(RuntimePlatform::Android);
  UseHost();
  std::vector<std::string> opened;
  engine::UrlOpener::SetHandler([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  feed.Answer(HttpResponse(200, Items({feed.server.url() + "/pic/400x300.png"})));
  ASSERT_NE(Show(Url()), nullptr);
  ASSERT_TRUE(Settles());
  // The button stays hidden until its picture has arrived and could not be tapped before that.
  ASSERT_TRUE(h().StepUntil([] { return Panel() && Panel()->viewButtons[0]->gameObject()->activeSelf(); }, 600));
  h().Step(40);  // the first tap must come half a second after the start of the game
  GameObject* picture = Panel()->viewButtons[0]->gameObject();
  h().Tap(picture->transform()->position());
  // 18 frames are 0.3 s, inside the half second, so the second tap must add nothing to either
  // count below.
  h().Step(18);
  h().Tap(picture->transform()->position());  // 0.3 s later
  h().Step();
  // Both ends are checked: one call into the Java side, and from there one address at the handler.
  EXPECT_EQ(JavaCalls("OpenHpLink").size(), 1u);
  EXPECT_EQ(opened, std::vector<std::string>{"https://games.example/0"});
}

// "zh" without a script counts as simplified, while "zh-TW" is traditional although it names no
// script; a language without its own labels gets the English ones.
TEST_F(Webview, TheLabelsFollowTheDevicesLanguageAndTheScreenChoosesTheTemplate) {
  struct Case {
    const char* tag;
    const char* title;
    const char* close;
  } cases[] = {{"zh-Hans", "游戏推荐", "关闭"},
               {"zh", "游戏推荐", "关闭"},
               {"zh-TW", "遊戲推荐", "關閉"},
               {"zh-Hant-HK", "遊戲推荐", "關閉"},
               {"ja-JP", "おすすめ人気ゲーム", "閉じる"},
               {"fr", "Recommended\nGames", "Close"}};
  // A feed without items makes each panel close by itself soon after it was made, which clears the
  // way for the next language. The labels are there before the answer, so they can be read right
  // after Show.
  feed.Answer(HttpResponse(200, "{}"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    engine::Application::SetSystemLanguageTag(c.tag);
    SimpleWebview* view = Show(Url());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->TitleText->text, c.title);
    EXPECT_EQ(view->CloseButtonText->text, c.close);
    EXPECT_EQ(view->gameObject()->name, "WebviewPanel_portrait");
    // The old panel must be gone before the next case, or Show could find it instead of the new
    // one.
    h().StepUntil([] { return !Panel(); }, 300);
  }
  // Wider than high is landscape. The template is chosen when the panel is made, so the size must
  // be set before Show.
  engine::Screen::width = 1920, engine::Screen::height = 1080;
  EXPECT_TRUE(SimpleWebview::IsLandscape());
  SimpleWebview* view = Show(Url());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->gameObject()->name, "WebviewPanel_landscape");
}

}  // namespace
