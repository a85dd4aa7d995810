// The router, guard and server, in process on an ephemeral port.
#include "service/router.h"

#include <gtest/gtest.h>

#include <thread>

#include "service/server.h"
#include "service/testing_client.h"

namespace {

// 48 copies of 'a'; the tests derive near misses from it: last character changed, one byte longer,
// upper case.
const std::string kToken(48, 'a');

// Each test gets its own listener on an ephemeral port and a thread serving the real router.
// TearDown closes the listener, whose wake-up connect lets serve return, then joins that thread.
class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a_.token = kToken;
    // The ping starts at the epoch value, so a test can tell whether any request refreshed it.
    a_.ping = std::chrono::steady_clock::time_point{};
    auto l = Listener::listen(0);
    ASSERT_TRUE(l.isOk()) << l.error().message;
    listener_ = std::move(l).value();
    port_ = listener_->port();
    server_ = std::thread([this] { listener_->serve(handler(a_, port_)); });
  }
  void TearDown() override {
    listener_->close();
    server_.join();
  }
  // Reads the ping under the same mutex the guard takes to write it.
  std::chrono::steady_clock::time_point ping() {
    std::lock_guard<std::mutex> lock(a_.mu);
    return a_.ping;
  }
  TestReply post(const std::string& path, std::map<std::string, std::string> h = {}) {
    return sendRequest(port_, "POST", path, h);
  }

  app a_;
  std::unique_ptr<Listener> listener_;
  uint16_t port_ = 0;
  std::thread server_;
};

// "/" is not behind the guard, so any method is served and the ping stays untouched.
TEST_F(RouterTest, RootServesTheFilledEditorPageForAnyMethod) {
  for (const char* method : {"GET", "POST", "PUT"}) {
    SCOPED_TRACE(method);
    TestReply r = sendRequest(port_, method, "/");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.headers["content-type"], "text/html; charset=utf-8");
    EXPECT_EQ(r.headers["cache-control"], "no-store");
    EXPECT_EQ(r.headers["x-frame-options"], "DENY");
    EXPECT_NE(r.body.find(kToken), std::string::npos);
  }
  EXPECT_EQ(ping(), std::chrono::steady_clock::time_point{}) << "page loads do not refresh";
}

TEST_F(RouterTest, UnknownPathsAnswer404) {
  // Routes match exactly: "/api/state/" is already canonical, so it is not redirected and,
  // matching no route, gets 404.
  for (const char* path : {"/index.html", "/api", "/api/state/", "/api/nothing", "/print/"}) {
    SCOPED_TRACE(path);
    TestReply r = sendRequest(port_, "GET", path);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "404 page not found\n");
    EXPECT_EQ(r.headers["content-type"], "text/plain; charset=utf-8");
    EXPECT_EQ(r.headers["x-content-type-options"], "nosniff");
  }
}

TEST_F(RouterTest, GuardChecksTokenThenMethodAndRefreshesOnlyWhenBothPass) {
  struct Row {
    const char* name;
    const char* method;
    std::map<std::string, std::string> headers;
    int status;
    const char* body;
  };
  // "near" differs only in its last byte, so refusing it shows that the comparison runs to the
  // end.
  std::string near = kToken.substr(0, 47) + "b";
  // Token failures come before method failures: an OPTIONS preflight without a token gets 403, not
  // 405. The method must be exactly "POST", so "post" is refused.
  const Row rows[] = {
      {"no token, POST", "POST", {}, 403, "forbidden\n"},
      {"no token, GET", "GET", {}, 403, "forbidden\n"},
      {"preflight", "OPTIONS", {}, 403, "forbidden\n"},
      {"last character differs", "POST", {{"X-Token", near}}, 403, "forbidden\n"},
      {"one longer", "POST", {{"X-Token", kToken + "a"}}, 403, "forbidden\n"},
      {"upper case token", "POST", {{"X-Token", std::string(48, 'A')}}, 403, "forbidden\n"},
      {"right token, GET", "GET", {{"X-Token", kToken}}, 405, "method\n"},
      {"right token, lower-case post", "post", {{"X-Token", kToken}}, 405, "method\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestReply r = sendRequest(port_, row.method, "/api/ping", row.headers);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.body, row.body);
    EXPECT_EQ(r.headers.count("allow"), 0u);
    EXPECT_EQ(ping(), std::chrono::steady_clock::time_point{}) << "refusals do not refresh";
  }
  // The header name is matched in any case; its value still has to equal the token byte for byte.
  TestReply ok = post("/api/ping", {{"x-token", kToken}});  // header name in any case
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.headers["content-type"], "application/json");
  EXPECT_EQ(ok.body, "true\n");
  EXPECT_NE(ping(), std::chrono::steady_clock::time_point{});
}

TEST_F(RouterTest, ForeignHostIsRefused) {
  for (const char* host : {"evil.example:47821", "127.0.0.1", "localhost:1", "127.0.0.2:47821"}) {
    SCOPED_TRACE(host);
    std::string h = host;
    if (h.find("47821") != std::string::npos)
      h = h.substr(0, h.find(':')) + ":" + std::to_string(port_);
    TestReply r = sendRequest(port_, "GET", "/", {}, "", h);
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.body, "forbidden\n");
  }
  TestReply local = sendRequest(port_, "GET", "/", {}, "", "localhost:" + std::to_string(port_));
  EXPECT_EQ(local.status, 200);
}

TEST_F(RouterTest, NonCanonicalPathsRedirectPermanentlyKeepingTheQuery) {
  struct Row {
    const char* target;
    const char* location;
  };
  const Row rows[] = {
      {"//api/ping", "/api/ping"},
      {"/api/./ping?x=1", "/api/ping?x=1"},
      {"/a/b/../../api/state", "/api/state"},
      {"/api//state/", "/api/state/"},
      {"/..", "/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    // The right token and POST are sent so that, had no redirect happened, the guard would have
    // run and moved the ping.
    TestReply r = sendRequest(port_, "POST", row.target, {{"X-Token", kToken}});
    EXPECT_EQ(r.status, 301);
    EXPECT_EQ(r.headers["location"], row.location);
  }
  EXPECT_EQ(ping(), std::chrono::steady_clock::time_point{}) << "a redirect reaches no handler";

  // The body of a redirect for GET links to the address as text, never as markup.
  TestReply r = sendRequest(port_, "GET", "//x?a=\"><b>&'");
  EXPECT_EQ(r.status, 301);
  // The query is appended to Location unchanged, while the link in the body has each of the five
  // markup characters escaped.
  EXPECT_EQ(r.headers["location"], "/x?a=\"><b>&'");
  EXPECT_EQ(r.body, "<a href=\"/x?a=&#34;&gt;&lt;b&gt;&amp;&#39;\">Moved Permanently</a>.\n\n");
}

TEST_F(RouterTest, OneBlockedConnectionDoesNotHoldUpAnother) {
  // A client that sends half a body keeps its connection's handler waiting; others go on.
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::socket slow(ioc);
  slow.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port_});
  // Sends the header and 5 of the 100 declared body bytes, then leaves the socket open. Each
  // connection has its own thread, so the pings and the page load that follow are still answered.
  std::string head = "POST /api/draft HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                     "\r\nX-Token: " + kToken + "\r\nContent-Length: 100\r\n\r\n{\"a\":";
  boost::asio::write(slow, boost::asio::buffer(head));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(post("/api/ping", {{"X-Token", kToken}}).status, 200);
  EXPECT_EQ(sendRequest(port_, "GET", "/").status, 200);
}

TEST_F(RouterTest, ConnectionsResetBeforeTheyAreTakenDoNotEndServing) {
  // Twenty connections are reset (linger with a zero timeout) before the server takes them. Accept
  // errors of that kind are classified as connection failures and skipped, so the final ping still
  // succeeds.
  for (int i = 0; i < 20; ++i) {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::socket gone(ioc);
    gone.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port_});
    gone.set_option(boost::asio::socket_base::linger(true, 0));  // close with a reset
    gone.close();
  }
  EXPECT_EQ(post("/api/ping", {{"X-Token", kToken}}).status, 200);
}

// Sends raw bytes on a new connection and returns everything the server wrote back before it
// closed the connection.
std::string rawExchange(uint16_t port, const std::string& bytes) {
  // Reading until an error, normally end of stream when the server closes, collects the whole
  // reply. Bytes from the last read are appended before the error is checked.
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::socket s(ioc);
  s.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port});
  boost::asio::write(s, boost::asio::buffer(bytes));
  std::string got;
  boost::system::error_code ec;
  char buf[4096];
  for (;;) {
    std::size_t n = s.read_some(boost::asio::buffer(buf), ec);
    got.append(buf, n);
    if (ec) break;
  }
  return got;
}

TEST_F(RouterTest, MalformedOrOversizedHeadersGetAPlainTextReplyAndTheConnectionEnds) {
  struct Row {
    const char* name;
    std::string request;
    const char* statusLine;
    const char* body;
  };
  // Each row breaks the header differently: no request line, a header line without its colon, and
  // a 70 KiB field. That last one is past the parser's 64 KiB header limit and is answered 431
  // instead of 400.
  const Row rows[] = {
      {"not HTTP", "GARBAGE\r\n\r\n", "HTTP/1.1 400 Bad Request", "400 Bad Request\n"},
      {"bad header line", "GET / HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n", "HTTP/1.1 400 Bad Request",
       "400 Bad Request\n"},
      {"header over 64 KiB",
       "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
           "\r\nX-Big: " + std::string(70 * 1024, 'a') + "\r\n\r\n",
       "HTTP/1.1 431 Request Header Fields Too Large", "431 Request Header Fields Too Large\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::string got = rawExchange(port_, row.request);
    // The status line runs to the first CRLF, and the body starts after the blank line that ends
    // the headers.
    EXPECT_EQ(got.substr(0, got.find("\r\n")), row.statusLine);
    EXPECT_NE(got.find("Content-Type: text/plain; charset=utf-8\r\n"), std::string::npos) << got;
    EXPECT_NE(got.find("Connection: close\r\n"), std::string::npos) << got;
    EXPECT_EQ(got.substr(got.find("\r\n\r\n") + 4), row.body);
  }
  // A bad header ends only its own connection.
  EXPECT_EQ(post("/api/ping", {{"X-Token", kToken}}).status, 200) << "serving goes on";
}

TEST(AcceptErrors, OnlyAFailedListenerEndsServing) {
  namespace error = boost::asio::error;
  namespace errc = boost::system::errc;
  struct Row {
    boost::system::error_code ec;
    AcceptFailure want;
  };
  // Only errors meaning the listening socket itself failed, operation_aborted among them, end
  // serve. Lost pending connections are skipped, and resource shortages pause and retry.
  const Row rows[] = {
      {error::connection_reset, AcceptFailure::kConnection},
      {error::connection_aborted, AcceptFailure::kConnection},
      {error::interrupted, AcceptFailure::kConnection},
      {error::network_down, AcceptFailure::kConnection},
      {errc::make_error_code(errc::protocol_error), AcceptFailure::kConnection},
      {error::no_descriptors, AcceptFailure::kResources},
      {errc::make_error_code(errc::too_many_files_open_in_system), AcceptFailure::kResources},
      {error::no_buffer_space, AcceptFailure::kResources},
      {error::bad_descriptor, AcceptFailure::kListener},
      {error::invalid_argument, AcceptFailure::kListener},
      {error::not_socket, AcceptFailure::kListener},
      {error::operation_aborted, AcceptFailure::kListener},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(classifyAcceptError(row.ec), row.want) << row.ec.message();
  }
}

TEST(TokenEquals, ComparesWholeTexts) {
  EXPECT_TRUE(tokenEquals("abc", "abc"));
  EXPECT_FALSE(tokenEquals("abd", "abc"));
  // Both length mismatches and the empty text fail before any byte is compared.
  EXPECT_FALSE(tokenEquals("ab", "abc"));
  EXPECT_FALSE(tokenEquals("", "abc"));
  EXPECT_FALSE(tokenEquals("abcd", "abc"));
}

TEST(CanonicalPath, Table) {
  // A trailing slash survives ("/a/../b/" gives "/b/"), a path without a leading slash is rooted,
  // and ".." that climbs back to the root gives "/".
  const std::pair<const char*, const char*> rows[] = {
      {"/", "/"},          {"", "/"},      {"/a/", "/a/"},
      {"/a//b", "/a/b"},   {"/./a", "/a"}, {"/a/..", "/"},
      {"/a/../b/", "/b/"}, {"a", "/a"},    {"/api/state", "/api/state"},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(canonicalPath(in), out) << in;
}

}  // namespace

namespace {

// Reads one whole reply from an open connection; the status, or 0 when the server closed it.
int readStatus(boost::asio::ip::tcp::socket& sock, boost::beast::flat_buffer& buf) {
  namespace http = boost::beast::http;
  // The buffer is passed in and kept across calls, so bytes read past one reply are not lost for
  // the next.
  http::response<http::string_body> res;
  boost::beast::error_code ec;
  http::read(sock, buf, res, ec);
  return ec ? 0 : res.result_int();
}

std::string pingRequest(uint16_t port) {
  // Content-Length 0 makes the request complete at its header, so the connection can carry a
  // second one.
  return "POST /api/ping HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nX-Token: " + kToken + "\r\nContent-Length: 0\r\n\r\n";
}

TEST_F(RouterTest, SlowKeptAliveConnectionMayIdlePastTheHeaderTimeout) {
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::socket sock(ioc);
  sock.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port_});
  boost::beast::flat_buffer buf;
  // After the first reply the buffer is empty, so the server waits for readability with no timer.
  // The 6.5 s sleep outlasts the 5 s header limit, yet the second request on the same socket still
  // gets 200.
  boost::asio::write(sock, boost::asio::buffer(pingRequest(port_)));
  EXPECT_EQ(readStatus(sock, buf), 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(6500));
  boost::asio::write(sock, boost::asio::buffer(pingRequest(port_)));
  EXPECT_EQ(readStatus(sock, buf), 200) << "the idle connection is still served";
}

TEST_F(RouterTest, SlowHeaderThatDoesNotArriveWithinFiveSecondsEndsTheConnection) {
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::socket sock(ioc);
  sock.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port_});
  std::string head = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n";
  boost::asio::write(sock, boost::asio::buffer(head));  // the blank line never comes
  // For a first request, the 5 s limit runs from the accept. The bounds of 4.5 to 8 s allow for
  // scheduling while showing that the close comes from that limit.
  auto t0 = std::chrono::steady_clock::now();
  boost::beast::flat_buffer buf;
  EXPECT_EQ(readStatus(sock, buf), 0) << "closed without a reply";
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GT(took, 4.5);
  EXPECT_LT(took, 8.0);
}

}  // namespace
