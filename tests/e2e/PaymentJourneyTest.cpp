// The publisher's start counter across real runs, and purchases tried from the payment
// demonstration scene, as the headless runner plays them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/platform/AtomicFile.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Process.h"

namespace {

using engine::testing::EventsOfType;
using engine::testing::ReadJsonLines;

// GoogleTest builds a new fixture object for each test, so runs share a data directory only within
// one test. Successive Run calls there find the preferences the run before left, which the start
// counter needs. The paths are derived from dir on demand, so the runner's arguments and the
// checks cannot drift apart.
struct PaymentJourney : ::testing::Test {
  engine::testing::TempDir dir;
  std::string data() const { return dir.path() + "/data"; }
  std::string trace() const { return dir.path() + "/t.jsonl"; }
  std::string prefs() const { return data() + "/xplayerprefs.sav"; }
  engine::testing::ProcessResult Run(const std::string& args) {
    return engine::testing::RunCommand(std::string(VELMORA_BINARY) + " --headless --data-dir " + data() + " --trace " +
                                       trace() + " " + args);
  }
  // The stream is a temporary that is destroyed at the end of its statement, so the script is
  // flushed and closed before the runner opens it. --debug-start is put in front of the caller's
  // options because the scripts begin at the jump menu's PaymentDemo_BTN.
  engine::testing::ProcessResult Play(const std::string& script, const std::string& args) {
    std::string path = dir.path() + "/in.txt";
    std::ofstream(path) << script;
    return Run("--debug-start --input " + path + " " + args);
  }
  // Compares the whole text of a log line; a message with a variable tail has to be searched for
  // by its prefix instead.
  bool Logged(const std::vector<nlohmann::json>& lines, const std::string& text) {
    for (auto& l : EventsOfType(lines, "log"))
      if (l["text"] == text) return true;
    return false;
  }

  // The start count as the preference file holds it: "SAVE" "DATA", the CRC-32 and the length of
  // the payload (little-endian), then the payload's JSON. Nullopt when the key is absent; a file
  // that does not have that form fails the test.
  std::optional<int> StoredStarts() {
    auto image = engine::ReadFileBounded(prefs());
    // With no file image there is no count, and that is not a failure: a run that counted nothing
    // may have left no file.
    if (!image) return std::nullopt;
    EXPECT_GE(image->size(), 16u);
    // EXPECT_GE lets the function go on, so this return is what keeps the header reads and
    // substr(16) off a file shorter than the header.
    if (image->size() < 16) return std::nullopt;
    EXPECT_EQ(image->substr(0, 8), "SAVEDATA");
    auto le32 = [&](size_t at) {
      uint32_t v = 0;
      // Goes from the highest byte down, so the bytes 2A 01 00 00 give 0x12A, which is 298. The
      // cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the upper
      // bits.
      for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>((*image)[at + static_cast<size_t>(i)]);
      return v;
    };
    uint32_t crc = le32(8);
    uint32_t length = le32(12);
    // The payload must run exactly to the end of the file, so both a cut-off payload and trailing
    // bytes fail here.
    EXPECT_EQ(length, image->size() - 16);
    std::string payload = image->substr(16, length);
    // The checksum covers the payload alone, not the 16 bytes of header. substr has already
    // clamped an overlong length to what the file holds.
    EXPECT_EQ(crc, crc32(0L, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size())));
    // With exceptions off, malformed JSON gives a discarded value that is not an object, so it
    // ends as a failed expectation and a nullopt rather than a throw.
    auto doc = nlohmann::json::parse(payload, nullptr, false);
    EXPECT_TRUE(doc.is_object() && doc.contains("intPool"));
    if (!doc.is_object() || !doc["intPool"].contains("APPSTART_TIMES")) return std::nullopt;
    const auto& entry = doc["intPool"]["APPSTART_TIMES"];
    // The entry repeats its own key beside the value, and both places have to agree.
    EXPECT_EQ(entry["Key"], "APPSTART_TIMES");
    return entry["Value"].get<int>();
  }
};

// The three runs share one data directory, so the second must log "app start times2" and the third
// "app start times3". The offline run then has to leave the count at 3.
TEST_F(PaymentJourney, EveryStartWithNetworkIsCountedInThePreferenceFile) {
  for (int start = 1; start <= 3; ++start) {
    auto r = Run("--frames 200");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(Logged(ReadJsonLines(trace()), "app start times" + std::to_string(start)));
  }
  EXPECT_EQ(StoredStarts(), 3);

  // The whole image is kept, not just the count, so that a rewrite with the same count but other
  // bytes would show as well.
  auto before = engine::ReadFileBounded(prefs());
  auto r = Run("--frames 200 --offline");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(StoredStarts(), 3);
  EXPECT_EQ(engine::ReadFileBounded(prefs()), before) << "an offline start leaves the file as it was";
  EXPECT_FALSE(Logged(ReadJsonLines(trace()), "app start times4"));
}

TEST_F(PaymentJourney, AnOfflineFirstStartCountsNothing) {
  auto r = Run("--frames 200 --offline --platform android");
  ASSERT_EQ(r.code, 0) << r.output;
  // Holds whether the run wrote no preference file or wrote one without the counter's key.
  EXPECT_EQ(StoredStarts(), std::nullopt);
}

// One run covers a confirmed purchase (Buy_7), a cancelled one (Buy_0), a restore and a share. The
// restore comes after both purchases, so it can report the confirmed item as owned.
TEST_F(PaymentJourney, OnAndroidTheDemoBuysThroughThePaymentSheetRestoresAndShares) {
  auto r = Play(
      "wait-object PaymentDemo_BTN\ntap PaymentDemo_BTN\nwait-scene PaymentDemo\nwait 10\n"
      "tap Buy_7\nwait-object PaySheetConfirm\ntap PaySheetConfirm\nwait 10\n"
      "tap Buy_0\nwait-object PaySheetCancel\ntap PaySheetCancel\nwait 10\n"
      "tap Restore_BTN\nwait 60\ntap Share_BTN\nwait 30\n",
      "--platform android");
  ASSERT_EQ(r.code, 0) << r.output;
  auto lines = ReadJsonLines(trace());
  EXPECT_TRUE(Logged(lines, "[PaymentDemo] bought com.tarvodev.corvanelle.itemtest"));
  bool cancelled = false;
  // Only the start of the message is fixed here; whatever follows VXPAY may vary, which is why
  // Logged does not serve.
  for (auto& l : EventsOfType(lines, "log"))
    cancelled |= l["text"].get<std::string>().starts_with(
        "[PaymentDemo] purchase failed: com.tarvodev.corvanelle.item0,6001,VXPAY");
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(Logged(lines, "[PaymentDemo] owned: com.tarvodev.corvanelle.itemtest"));
  int purchases = 0;
  for (auto& call : EventsOfType(lines, "plugin_call"))
    purchases += call.dump().find("PurchaseItem") != std::string::npos;
  EXPECT_EQ(purchases, 2);
  auto shares = EventsOfType(lines, "share");
  // Fatal, because the next check indexes the first share.
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0]["image"], data() + "/datas/screencapture.jpg");
  EXPECT_TRUE(std::filesystem::exists(data() + "/datas/screencapture.jpg"));
}

// The first tap on FakeStore_BTN makes purchases ask through the dialog, which is answered with OK
// for Buy_0 and Cancel for Buy_1. The second tap turns that off again, so Buy_2 is bought without
// any dialog to wait for.
TEST_F(PaymentJourney, OnTheDesktopTheFakeStoreDialogAnswersAndRestoreIsNotAvailable) {
  auto r = Play(
      "wait-object PaymentDemo_BTN\ntap PaymentDemo_BTN\nwait-scene PaymentDemo\nwait 10\n"
      "tap FakeStore_BTN\nwait 2\ntap Buy_0\nwait-object ButtonOK\ntap ButtonOK\nwait 10\n"
      "tap Buy_1\nwait-object ButtonCancel\ntap ButtonCancel\nwait 10\n"
      "tap FakeStore_BTN\nwait 2\ntap Buy_2\nwait 60\ntap Restore_BTN\nwait 60\n",
      "");
  ASSERT_EQ(r.code, 0) << r.output;
  auto lines = ReadJsonLines(trace());
  EXPECT_TRUE(Logged(lines, "[PaymentDemo] bought com.tarvodev.corvanelle.item0"));
  EXPECT_TRUE(Logged(lines, "[PaymentDemo] purchase failed: cancelled"));
  EXPECT_TRUE(Logged(lines, "[PaymentDemo] bought com.tarvodev.corvanelle.item600"))
      << "the desktop path grants at once";
  // Nothing on the desktop can restore purchases: the demo hears so instead of waiting for ever.
  EXPECT_TRUE(Logged(lines, "[PaymentDemo] restore failed: not available on this platform"));
  EXPECT_TRUE(EventsOfType(lines, "plugin_call").empty());
}

}  // namespace
