// The native share, the privacy-policy button and the rating-request button.
#include <gtest/gtest.h>

#include <filesystem>

#include "../payment/PaymentTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/mobile/Review.h"
#include "engine/render/Texture.h"
#include "engine/ui/Selectable.h"
#include "services/PrivacyCallJava.h"
#include "services/RatingRequestTest.h"
#include "services/share/VornaksNativeShare.h"

using com::zorbel::vornaks::VornaksNativeShare;
using engine::RuntimePlatform;

namespace {

// Shares pictures and presses the privacy and rating buttons, then checks the file on disk, the
// recorded shares and the log. A share writes its picture to one fixed path in the data directory
// and, on Android, passes that path on with a message. The work takes several frames, so the tests
// step the game before they read the file. Each Start also empties the list of recorded shares,
// which lets one test compare platforms.
class NativeShare : public PaymentTest {
 protected:
  std::string Picture() { return h().dataDir() + "/datas/screencapture.jpg"; }
  // Gives null both for a missing file and for one that does not decode. The texture starts at 0
  // by 0 and takes its size from the picture.
  std::shared_ptr<engine::Texture2D> Read() {
    auto bytes = engine::ReadFileBounded(Picture());
    if (!bytes) return nullptr;
    auto picture = std::make_shared<engine::Texture2D>(0, 0);
    if (!picture->LoadImage(std::vector<uint8_t>(bytes->begin(), bytes->end()))) return nullptr;
    return picture;
  }
  static bool IsJpeg(const std::string& path) {
    auto bytes = engine::ReadFileBounded(path);
    // A JPEG begins with the bytes FF D8. The casts matter where char is signed, since 0xFF would
    // otherwise compare as -1.
    return bytes && bytes->size() > 3 && static_cast<unsigned char>((*bytes)[0]) == 0xFF &&
           static_cast<unsigned char>((*bytes)[1]) == 0xD8;
  }
};

TEST_F(NativeShare, AScreenshotIsWrittenAsJpegAndSharedOnADevice) {
  struct Case {
    RuntimePlatform platform;
    size_t shares;
  };
  // Android comes first, so the zero expected on the desktop also shows that the earlier share was
  // cleared.
  for (const Case& c : {Case{RuntimePlatform::Android, 1}, Case{RuntimePlatform::Desktop, 0}}) {
    Start(c.platform);
    h().Load("PaymentDemo");
    h().Step();
    VornaksNativeShare::Instance()->ShareScreenShot("Velmora", "Slap!", "https://velmora.example/");
    EXPECT_TRUE(h().HasLog("create temp screenshot directory"));
    h().Step(20);
    EXPECT_TRUE(IsJpeg(Picture()));
    auto picture = Read();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 1080);
    EXPECT_EQ(picture->height(), 1920);
    const auto& shares = engine::MobileServices::Shares();
    ASSERT_EQ(shares.size(), c.shares);
    if (c.shares) {
      EXPECT_EQ(shares[0].imagePath, Picture());
      // The title stands in brackets on its own line, then the text and the link with a space
      // between them.
      EXPECT_EQ(shares[0].message, "【Velmora】\nSlap! https://velmora.example/");
    } else {
      EXPECT_TRUE(h().HasLog("[VornaksNativeShare] no share sheet in the editor; the picture is " + Picture()));
    }
  }
}

TEST_F(NativeShare, AGivenPictureReplacesTheLastOne) {
  Start(RuntimePlatform::Android);
  auto* share = VornaksNativeShare::Instance();
  share->ShareScreenShot("", "first", "u");
  h().Step(20);
  // At 4 by 2 the picture cannot be mistaken for the earlier screenshot. The size is compared and
  // not the colours, because JPEG is lossy.
  auto small = std::make_shared<engine::Texture2D>(4, 2);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) small->SetPixel(x, y, engine::Color32{200, 40, 40, 255});
  share->ShareTexture("", "second", "u", small);
  h().Step(20);
  EXPECT_EQ(h().CountLog("create temp screenshot directory"), 1) << "the folder is made once";
  auto picture = Read();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width(), 4);
  EXPECT_EQ(picture->height(), 2);
  ASSERT_EQ(engine::MobileServices::Shares().size(), 2u);
  // An empty title drops the brackets and the line break as well.
  EXPECT_EQ(engine::MobileServices::Shares()[1].message, "second u");
  EXPECT_EQ(std::filesystem::directory_iterator(h().dataDir() + "/datas")->path().filename(), "screencapture.jpg");
}

TEST_F(NativeShare, PrivacyButtonAsksTheActivityOnlyOnAndroid) {
  struct Case {
    RuntimePlatform platform;
    const char* logged;
  };
  const Case cases[] = {
      {RuntimePlatform::Android, "[VelmoraActivity] privacy policy shown"},
      {RuntimePlatform::Desktop, "[PrivacyCallJava] no activity to show the privacy policy on this platform"},
  };
  for (const auto& c : cases) {
    Start(c.platform);
    h().engine().BeginBuild();
    engine::GameObject* go = engine::GameObject::Create("Privacy");
    auto* button = go->AddComponent<engine::Button>();
    go->AddComponent<PrivacyCallJava>()->button = button;
    h().engine().EndBuild();
    // Checked before the click, so that the line found afterwards must come from the click and not
    // from the component's start.
    EXPECT_FALSE(h().HasLog(c.logged));
    button->onClick.Invoke();
    EXPECT_TRUE(h().HasLog(c.logged)) << c.logged;
  }
}

TEST_F(NativeShare, RatingButtonOpensTheReviewDialogWithItsDefaultContent) {
  h().Load("PaymentDemo");
  h().Step();
  auto* rating = engine::FindObjectOfType<RatingRequestTest>();
  ASSERT_NE(rating, nullptr);
  EXPECT_TRUE(rating->ShowRatingRequest());
  EXPECT_TRUE(engine::Review::dialogOpen());
  // Nothing has closed the first dialog, so the second request returns false.
  EXPECT_FALSE(rating->ShowRatingRequest()) << "one dialog at a time";
}

}  // namespace
