// What a run without a window says about a link it does not open: the contact mail's link
// carries the device's identifiers in its body, and the log names the link without its query.
#include <gtest/gtest.h>

#include "engine/platform/UrlOpener.h"
#include "engine/testing/Harness.h"

namespace {

TEST(LinkLog, TheLogNamesALinkWithoutTheQueryThatCarriesTheDevicesIdentifiers) {
  engine::testing::Harness h;
  engine::UrlOpener::SetHandler(nullptr);
  const std::string links[] = {
      "mailto:support@velmora.example?subject=Velmora&body=UDID%20%3A%20device-6f1e%0APlayFabID%20%3A%20ACC-77",
      "https://velmora.example/page#UDID=device-6f1e&PlayFabID=ACC-77",
  };
  for (const std::string& link : links) {
    SCOPED_TRACE(link);
    h.logs.clear();
    EXPECT_TRUE(engine::UrlOpener::Open(link, {"mailto", "https"}));
    ASSERT_FALSE(h.logs.empty());
    for (auto& [level, text] : h.logs) {
      EXPECT_EQ(text.find("device-6f1e"), std::string::npos) << text;
      EXPECT_EQ(text.find("ACC-77"), std::string::npos) << text;
    }
    EXPECT_TRUE(h.HasLog(link.substr(0, link.find_first_of("?#"))));
    // The trace, which tests read, keeps the whole link.
    EXPECT_EQ(h.Events("url").back()["url"], link);
  }
}

}  // namespace
