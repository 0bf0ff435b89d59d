// Every network fault through every caller: the engine's HTTP layer, the advert-settings fetch
// of the publisher's feed, the picture download of the recommended-games panel and the remote
// cloud client. Each request ends in its caller's failure path, exactly once, by its own time-out
// or error (never by the fault finishing), with the body cap holding and the certificate checked.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../game/services/ServicesTestSupport.h"
#include "NetworkFaults.h"
#include "engine/platform/cloud/HttpCloud.h"
#include "engine/platform/http/Http.h"
#include "services/webview/TarvoAdAdc.h"

namespace {

using engine::http::HttpClient;
using engine::http::Outcome;
using netfaults::Fault;
using netfaults::FaultCase;
using netfaults::FaultyHost;

// Steps frames (real time passing between them) until `done`; the guard only keeps a broken
// build from hanging the suite, it measures nothing.
bool StepUntilDone(engine::testing::Harness& h, const std::function<bool()>& done) {
  auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while (!done() && std::chrono::steady_clock::now() < guard) {
    h.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  h.Step(3);  // a second callback would show up here
  return done();
}

// The huge bodies must be cut long before the server could send them all.
void ExpectCutShort(const FaultyHost& host, Fault fault) {
  if ((fault == Fault::HugeChunked || fault == Fault::HugeSized) && host.server()) {
    EXPECT_LT(host.server()->bytesSent(), netfaults::kHugeBytes / 2) << "the client read on past its cap";
  }
  if (fault == Fault::BadTls && host.server()) {
    EXPECT_GE(host.server()->connections(), 1);
    EXPECT_TRUE(host.server()->requests().empty()) << "a request went out over an unverified connection";
  }
}

struct NetworkFault : ServicesTest, ::testing::WithParamInterface<FaultCase> {
  Fault fault() const { return GetParam().fault; }
};

TEST_P(NetworkFault, TheEngineLayerEndsTheRequestWithItsFailureAndKeepsTheBodyWithinTheCap) {
  FaultyHost host(fault());
  ASSERT_TRUE(host.ok());
  engine::http::Request request;
  request.url = host.base() + "/ads/?p=android&f=json";
  request.connectTimeoutMs = 1500;
  request.processingTimeoutMs = 1500;
  request.maxBodyBytes = 64 * 1024;
  int calls = 0;
  engine::http::Response got;
  HttpClient::Get(request, [&](const engine::http::Response& r) {
    ++calls;
    got = r;
  });
  ASSERT_TRUE(StepUntilDone(h(), [&] { return calls > 0; }));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(got.succeeded());
  EXPECT_LE(got.body.size(), request.maxBodyBytes);
  EXPECT_EQ(HttpClient::inFlight(), 0u);
  switch (fault()) {
    case Fault::Silent:
    case Fault::Trickle: EXPECT_EQ(got.outcome, Outcome::Timeout) << got.error; break;
    case Fault::ServerError:
      EXPECT_EQ(got.outcome, Outcome::Success);
      EXPECT_EQ(got.status, 500);
      break;
    case Fault::UnknownHost:
      EXPECT_TRUE(got.outcome == Outcome::Error || got.outcome == Outcome::ConnectTimeout) << got.error;
      break;
    case Fault::HugeChunked:
    case Fault::HugeSized:
      EXPECT_EQ(got.outcome, Outcome::Error);
      EXPECT_NE(got.error.find("larger than 65536 bytes"), std::string::npos) << got.error;
      break;
    case Fault::BadTls:
      EXPECT_EQ(got.outcome, Outcome::Error);
      EXPECT_NE(got.error.find("certificate"), std::string::npos) << got.error;
      break;
    case Fault::Refused:
    case Fault::RedirectLoop: EXPECT_EQ(got.outcome, Outcome::Error) << got.error; break;
  }
  auto traced = h().Events("http");
  ASSERT_EQ(traced.size(), 1u);
  if (fault() == Fault::ServerError) {
    EXPECT_EQ(traced[0]["outcome"], "success");
    EXPECT_EQ(traced[0]["status"], 500);
  } else {
    EXPECT_NE(traced[0]["outcome"], "success") << traced[0].dump();
  }
  ExpectCutShort(host, fault());
}

TEST_P(NetworkFault, TheAdvertSettingsFetchFailsOnceWithItsLogAndKeepsTheDefaults) {
  FaultyHost host(fault());
  ASSERT_TRUE(host.ok());
  GameConsts::settings().serviceHost = host.base();
  int fails = 0, successes = 0;
  std::string message;
  com::zorbel::vornaks::TarvoAdAdc::FetchTarvoAdcInfo(
      "com.velmora.game", "tarvo8", [&](const auto&) { ++successes; },
      [&](const std::string& m) {
        ++fails;
        message = m;
      });
  ASSERT_TRUE(StepUntilDone(h(), [&] { return fails + successes > 0; }));
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(fails, 1);
  const char* log = "Request Finished with Error! ";
  if (fault() == Fault::Silent || fault() == Fault::Trickle) log = "Processing the request Timed Out!";
  if (fault() == Fault::ServerError) log = "Request Finished with status 500";
  if (fault() == Fault::UnknownHost && message == "Connection Timed Out!") log = "Connection Timed Out!";
  EXPECT_TRUE(h().HasLog(log)) << log << " / " << message;
  EXPECT_EQ(GameAdManager::mDefaultInstCounter, 5) << "nothing of the fault's body was applied";
  ExpectCutShort(host, fault());
}

TEST_P(NetworkFault, APictureDownloadFailsOnceAndHandsOverNoPicture) {
  FaultyHost host(fault());
  ASSERT_TRUE(host.ok());
  engine::GameObject* parent = engine::GameObject::Create("[WebBtn]picture");
  ASSERT_NE(parent, nullptr);
  int fails = 0, successes = 0;
  com::zorbel::vornaks::TarvoAdAdc::HTTPFetchTexture(
      parent, host.base() + "/pic/1.png", [&](engine::GameObject*, auto) { ++successes; },
      [&](const std::string&) { ++fails; });
  ASSERT_TRUE(StepUntilDone(h(), [&] { return fails + successes > 0; }));
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(fails, 1);
  ExpectCutShort(host, fault());
}

TEST_P(NetworkFault, TheCloudClientFailsEveryRequestOnceAndKeepsNoSession) {
  FaultyHost host(fault());
  ASSERT_TRUE(host.ok());
  engine::cloud::HttpCloudClient client(host.base() + "/api", std::chrono::milliseconds(2500));
  std::vector<std::string> log;
  auto fail = [&](const std::string& name) {
    return [&log, name](const engine::cloud::CloudError& e) {
      log.push_back(name + ":" + engine::cloud::ErrorCodeName(e.code));
    };
  };
  client.LoginWithAndroidDeviceID(
      {"android-1", "Pixel 7", true}, [&](auto&) { log.push_back("login:ok"); }, fail("login"));
  client.GetTitleData(
      {"reviewWinCount"}, [&](auto&) { log.push_back("title:ok"); }, fail("title"));
  ASSERT_TRUE(StepUntilDone(h(), [&] { return log.size() >= 2; }));
  ASSERT_EQ(log.size(), 2u);
  for (const std::string& entry : log) {
    EXPECT_EQ(entry.find(":ok"), std::string::npos) << entry;
  }
  EXPECT_TRUE(client.accountId().empty());
  ExpectCutShort(host, fault());
}

INSTANTIATE_TEST_SUITE_P(Faults, NetworkFault, ::testing::ValuesIn(netfaults::kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
