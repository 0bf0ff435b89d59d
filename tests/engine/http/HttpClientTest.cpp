// The HTTP client against a server the test starts on 127.0.0.1: outcomes, statuses, the body
// cap with and without a declared length, redirects, refused addresses, timeouts and aborts.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <optional>

#include "engine/platform/http/Http.h"
#include "engine/testing/Harness.h"
#include "engine/testing/LocalHttpServer.h"

namespace {

using engine::http::HttpClient;
using engine::http::Outcome;
using engine::http::Request;
using engine::http::Response;
using engine::testing::HttpRequest;
using engine::testing::HttpResponse;
using engine::testing::LocalHttpServer;

// Each test gets a fresh harness, which steps the frames that deliver callbacks and collects the
// "http" trace events the tests read back.
struct HttpTest : ::testing::Test {
  engine::testing::Harness h;
  // Sends a request and steps frames until its callback ran (at most ~10 s of frames).
  std::optional<Response> Fetch(Request request, int* callbacks = nullptr) {
    std::optional<Response> got;
    // Counted apart from the stored answer, because a second callback would only overwrite the
    // first and go unnoticed.
    int calls = 0;
    // The callback writes to locals of this function, so it must run while the frames below are
    // stepped and not later.
    HttpClient::Get(std::move(request), [&](const Response& r) {
      got = r;
      ++calls;
    });
    EXPECT_FALSE(got) << "the answer comes in a later frame, never inside Get";
    h.StepUntil([&] { return got.has_value(); }, 600);
    // The extra frames give a repeated callback time to show up in the count.
    h.Step(3);
    if (callbacks) *callbacks = calls;
    // Zero is let through here: a request that never answered returns an empty optional, which the
    // callers assert on.
    EXPECT_LE(calls, 1);
    return got;
  }
  // The default cap of 1,048,576 bytes is far above the bodies of the tests that are not about the
  // cap. The two half-second timeouts end a stuck request long before Fetch runs out of frames.
  static Request To(std::string url, size_t maxBody = 1u << 20) {
    Request r;
    r.url = std::move(url);
    r.connectTimeoutMs = 500;
    r.processingTimeoutMs = 500;
    r.maxBodyBytes = maxBody;
    return r;
  }
};

TEST_F(HttpTest, AnAnswerReachesTheCallbackWithItsStatusAndBodyAndIsTraced) {
  LocalHttpServer server([](const HttpRequest& req) {
    // The path still holds the query string, so the first case expects the body "hello
    // /ads/?p=android&f=json".
    const std::string& target = req.path;
    if (target == "/missing") return HttpResponse{404, "gone"};
    return HttpResponse{200, "hello " + target};
  });
  // A listening socket never has port 0, so this ends the test before any request if the server
  // did not start.
  ASSERT_NE(server.port(), 0);
  struct Case {
    const char* path;
    int status;
    bool succeeded;
  } cases[] = {{"/ads/?p=android&f=json", 200, true}, {"/missing", 404, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared for each case, so that the single event expected below can only come from this
    // request.
    h.trace.clear();
    auto r = Fetch(To(server.url() + c.path));
    ASSERT_TRUE(r);
    // Success means that an HTTP answer arrived, whatever its status: the 404 passes here too, and
    // only succeeded() tells the two cases apart.
    EXPECT_EQ(r->outcome, Outcome::Success);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->succeeded(), c.succeeded);
    if (c.succeeded) {
      EXPECT_EQ(r->body, std::string("hello ") + c.path);
    }
    auto lines = h.Events("http");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["method"], "GET");
    EXPECT_EQ(lines[0]["url"], server.url() + c.path);
    EXPECT_EQ(lines[0]["status"], c.status);
    EXPECT_EQ(lines[0]["outcome"], "success");
  }
  EXPECT_EQ(HttpClient::inFlight(), 0u);
}

TEST_F(HttpTest, ABodyOverTheCapEndsInAnErrorWhetherItsLengthIsDeclaredOrNot) {
  // 5000 bytes are over the cap of 4096 used in the loop and exactly at the cap of the last
  // request.
  const std::string big(5000, 'b');
  LocalHttpServer server([&](const HttpRequest& req) {
    const std::string& target = req.path;
    // "/sized" matches none of the conditions below and gets this plain response; the other paths
    // change how the length is conveyed or how much is sent.
    HttpResponse r{200, big};
    if (target == "/chunked") r.chunked = true;
    if (target == "/unsized") r.noLength = true;
    if (target == "/endless") {
      r.body.clear();
      // 50u << 20 is 52,428,800 bytes, so the client has to give up early instead of measuring the
      // body once it is complete.
      r.streamBytes = 50u << 20;
    }
    return r;
  });
  for (const char* path : {"/sized", "/chunked", "/unsized", "/endless"}) {
    SCOPED_TRACE(path);
    auto r = Fetch(To(server.url() + path, 4096));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, Outcome::Error);
    // The text is checked as well, since a failed connection would also end in Outcome::Error.
    EXPECT_NE(r->error.find("larger than 4096 bytes"), std::string::npos) << r->error;
    // The part received before the cap was hit is not handed to the caller.
    EXPECT_TRUE(r->body.empty());
  }
  // At the cap itself the body is whole.
  auto r = Fetch(To(server.url() + "/chunked", 5000));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded());
  EXPECT_EQ(r->body, big);
}

TEST_F(HttpTest, RedirectsAreFollowedAFewTimesOnlyAndNeverToAnotherProtocol) {
  // Declared before the server because the handler captures it by reference. It is filled in once
  // the server has its port, and read only when "/loop" is requested.
  int port = 0;
  LocalHttpServer server([&](const HttpRequest& req) {
    const std::string& target = req.path;
    auto moved = [](std::string where) { return HttpResponse::Redirect(std::move(where)); };
    // A target without scheme or host, which the client has to resolve against the address it
    // asked.
    if (target == "/hop") return moved("/final");
    if (target == "/final") return HttpResponse{200, "arrived"};
    if (target == "/loop") return moved("http://127.0.0.1:" + std::to_string(port) + "/loop");
    if (target == "/ftp") return moved("ftp://127.0.0.1/file");
    if (target == "/file") return moved("file:///etc/passwd");
    return HttpResponse{404, ""};
  });
  port = server.port();
  auto r = Fetch(To(server.url() + "/hop"));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded());
  EXPECT_EQ(r->body, "arrived");
  for (const char* path : {"/loop", "/ftp", "/file"}) {
    SCOPED_TRACE(path);
    r = Fetch(To(server.url() + path));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, Outcome::Error) << r->error;
  }
  size_t loops = 0;
  // Each comparison adds 0 or 1, so requests for the other paths in the server's log do not count.
  for (auto& t : server.requests()) loops += t.path == "/loop";
  EXPECT_LE(loops, 6u) << "one request and at most five redirects";
}

// An https address is never followed to plain http, where the answer could be read and changed on
// the way; https to https still works, and plain http may go up to https.
TEST_F(HttpTest, AnHttpsAddressIsNeverRedirectedToPlainHttp) {
  // Guards secureUrl, which the test fills in when the plain server is already running and its
  // handler could read it from another thread.
  std::mutex m;
  std::string secureUrl;
  // The plain server is declared first and so destroyed last: the secure server's handler holds a
  // reference to it and asks for its port.
  LocalHttpServer plain([&](const HttpRequest& req) {
    std::lock_guard lock(m);
    if (req.path == "/up") return HttpResponse::Redirect(secureUrl + "/arrived");
    return HttpResponse{200, "plain " + req.path};
  });
  const std::string plainUrl = plain.url();
  LocalHttpServer secure(
      [&](const HttpRequest& req) {
        if (req.path == "/down") return HttpResponse::Redirect(plainUrl + "/stolen");
        // The same downgrade with the scheme in capitals, so a case-sensitive comparison with
        // "http" would miss it.
        if (req.path == "/DOWN")
          return HttpResponse::Redirect("HTTP://127.0.0.1:" + std::to_string(plain.port()) + "/x");
        if (req.path == "/across") return HttpResponse::Redirect("/arrived");
        return HttpResponse{200, "secure " + req.path};
      },
      60, 500, true);
  // Both checks are preconditions for the rest: without a running server and its certificate,
  // every https fetch would fail for an unrelated reason.
  ASSERT_TRUE(secure.ok());
  ASSERT_FALSE(secure.certificatePem().empty());
  {
    std::lock_guard lock(m);
    secureUrl = secure.url();
  }
  // Adds the test server's certificate to the request. The last fetch shows that the same server
  // is refused without it.
  auto trusting = [&](std::string url) {
    Request r = To(std::move(url));
    r.trustedCertificatesPem = secure.certificatePem();
    return r;
  };
  for (const char* path : {"/down", "/DOWN"}) {
    SCOPED_TRACE(path);
    auto r = Fetch(trusting(secure.url() + path));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, Outcome::Error);
    // An untrusted certificate ends in Outcome::Error too, so only the text proves that the
    // redirect rule was what stopped the request.
    EXPECT_NE(r->error.find("an https address is only redirected to https"), std::string::npos) << r->error;
    EXPECT_TRUE(r->body.empty());
  }
  // This has to come before the "/up" fetch, which does ask the plain server.
  EXPECT_TRUE(plain.requests().empty()) << "nothing was asked of the plain server";
  auto across = Fetch(trusting(secure.url() + "/across"));
  ASSERT_TRUE(across);
  EXPECT_TRUE(across->succeeded()) << across->error;
  EXPECT_EQ(across->body, "secure /arrived");
  // The first hop is plain http and needs no certificate; the trust is for the https server it
  // redirects to.
  auto up = Fetch(trusting(plainUrl + "/up"));
  ASSERT_TRUE(up);
  EXPECT_TRUE(up->succeeded()) << up->error;
  EXPECT_EQ(up->body, "secure /arrived");
  // Without the trust, the same server's certificate is refused.
  auto untrusted = Fetch(To(secure.url() + "/across"));
  ASSERT_TRUE(untrusted);
  EXPECT_EQ(untrusted->outcome, Outcome::Error);
}

TEST_F(HttpTest, AddressesThatAreNotHttpAreRefusedWithoutAnyConnection) {
  LocalHttpServer server([](const HttpRequest&) { return HttpResponse{200, "{}"}; });
  std::string port = std::to_string(server.port());
  // The first six have no http scheme: empty, a bare path, other protocols, and a host and port
  // alone. The last three do have one, but contain a space, a line break that would begin a new
  // header line, or more than 9000 characters.
  const std::string refused[] = {"",
                                 "/ads/?p=android&b=com.velmora.game",
                                 "ftp://127.0.0.1:" + port + "/",
                                 "file:///etc/hostname",
                                 "gopher://127.0.0.1:" + port + "/",
                                 "127.0.0.1:" + port + "/ads/",
                                 "http://127.0.0.1:" + port + "/a b",
                                 "http://127.0.0.1:" + port + "/\r\nX-Injected: 1",
                                 "http://127.0.0.1:" + port + "/" + std::string(9000, 'a')};
  for (const std::string& url : refused) {
    // Shortened so that a failure does not print the 9000-character address in full.
    SCOPED_TRACE(url.substr(0, 60));
    h.trace.clear();
    auto r = Fetch(To(url));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, Outcome::Error);
    // rfind limited to position 0 matches only at the very start, so this is a "starts with"
    // check.
    EXPECT_EQ(r->error.rfind("refused: ", 0), 0u) << r->error;
    ASSERT_EQ(h.Events("http").size(), 1u);
    // A refused address is still traced as one event, with a null status because no server
    // answered.
    EXPECT_TRUE(h.Events("http")[0]["status"].is_null());
    EXPECT_EQ(h.Events("http")[0]["outcome"], "error");
  }
  // Checked before the upper-case request below, which does reach the server.
  EXPECT_TRUE(server.requests().empty());
  // Upper-case schemes are still http.
  auto r = Fetch(To("HTTP://127.0.0.1:" + port + "/upper"));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->succeeded());
}

TEST_F(HttpTest, AServerThatDoesNotAnswerEndsInATimeoutAndOneThatIsNotThereInAnError) {
  LocalHttpServer server([](const HttpRequest& req) {
    const std::string& target = req.path;
    HttpResponse r{200, "late"};
    r.hang = target == "/hang";
    // 2000 ms is well past the 500 ms processing timeout set by To, so the answer comes too late.
    // "/hang" covers the server that sends none.
    r.delayMs = target == "/slow" ? 2000 : 0;
    return r;
  });
  for (const char* path : {"/hang", "/slow"}) {
    SCOPED_TRACE(path);
    h.trace.clear();
    auto r = Fetch(To(server.url() + path));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->outcome, Outcome::Timeout);
    EXPECT_EQ(h.Events("http").at(0)["outcome"], "timeout");
  }
  // Nothing listens on a port that was just closed: the connection is refused at once.
  int closedPort;
  {
    LocalHttpServer gone([](const HttpRequest&) { return HttpResponse{}; });
    closedPort = gone.port();
  }
  auto r = Fetch(To("http://127.0.0.1:" + std::to_string(closedPort) + "/"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->outcome, Outcome::Error);
  // No HTTP answer was received, so the status stays unset instead of being 0.
  EXPECT_FALSE(r->status);
}

// A listening socket whose accept queue is full drops new connection attempts, so a connect
// never completes: the connect timeout ends it.
TEST_F(HttpTest, AConnectionThatIsNeverMadeEndsInAConnectTimeout) {
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is still 0, which makes the system choose a free one; getsockname below reads
  // back which.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Even with a backlog of 0, Linux lets about one connection wait; the fillers below use up that
  // room.
  ASSERT_EQ(::listen(listener, 0), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  std::vector<int> fillers;
  for (int i = 0; i < 3; ++i) {
    // Non-blocking, because the connect of a filler that finds the queue full would otherwise hold
    // up the test itself.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    (void)::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // The descriptors stay open until the fetch has ended, to keep the queue full.
    fillers.push_back(fd);
  }
  auto r = Fetch(To("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/"));
  // Closed before the assertions, since a failed ASSERT returns from the test at once.
  for (int fd : fillers) ::close(fd);
  ::close(listener);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->outcome, Outcome::ConnectTimeout) << r->error;
  EXPECT_EQ(h.Events("http").back()["outcome"], "connect_timeout");
}

TEST_F(HttpTest, AnAbortedRequestAnswersAbortedOnceAndNothingMore) {
  LocalHttpServer server([](const HttpRequest&) {
    HttpResponse r;
    r.hang = true;
    return r;
  });
  std::vector<Outcome> outcomes;
  uint64_t id = HttpClient::Get(To(server.url() + "/"), [&](const Response& r) { outcomes.push_back(r.outcome); });
  // A few frames let the request get under way, so that the abort meets one in flight.
  h.Step(5);
  EXPECT_EQ(HttpClient::inFlight(), 1u);
  EXPECT_TRUE(HttpClient::Abort(id));
  // The first abort has already ended the request, so the same id no longer names anything to
  // stop.
  EXPECT_FALSE(HttpClient::Abort(id));
  h.Step(60);
  // Comparing the whole list after 60 more frames catches both a missing answer and a second one.
  EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::Aborted});
  EXPECT_EQ(h.Events("http").back()["outcome"], "aborted");
  EXPECT_EQ(HttpClient::inFlight(), 0u);
}

TEST_F(HttpTest, RequestsLeftWhenTheEngineStopsAreDroppedWithoutCallbacks) {
  LocalHttpServer server([](const HttpRequest&) {
    HttpResponse r;
    r.hang = true;
    return r;
  });
  int calls = 0;
  HttpClient::Get(To(server.url() + "/"), [&](const Response&) { ++calls; });
  h.Step(2);
  // Unlike Abort, which answers with Outcome::Aborted, Shutdown drops the request silently. The
  // frames after it would reveal a late callback.
  HttpClient::Shutdown();
  h.Step(10);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(HttpClient::inFlight(), 0u);
}

}  // namespace
