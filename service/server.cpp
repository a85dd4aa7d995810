#include "service/server.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <limits>
#include <system_error>
#include <thread>

#include "platform/system.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct Listener::Impl {
  asio::io_context ioc;
  tcp::acceptor acceptor{ioc};
  std::atomic<bool> closing{false};
};

namespace {

constexpr std::size_t kChunk = 16 * 1024;
constexpr std::size_t kDrainLimit = 1 << 20;

using Parser = http::request_parser<http::buffer_body>;

// Reads body bytes into `out` until the body ends or `out` holds `want` bytes.
// Returns false when the connection failed.
bool readBodyInto(beast::tcp_stream& stream, beast::flat_buffer& buffer, Parser& parser,
                  std::string& out, std::size_t want) {
  char chunk[kChunk];
  while (!parser.is_done() && out.size() < want) {
    std::size_t room = std::min(kChunk, want - out.size());
    parser.get().body().data = chunk;
    parser.get().body().size = room;
    beast::error_code ec;
    http::read(stream, buffer, parser, ec);
    if (ec == http::error::need_buffer) ec = {};
    out.append(chunk, room - parser.get().body().size);
    if (ec) return false;
  }
  return true;
}

void splitTarget(std::string_view target, std::string* rawPath, std::string* query) {
  if (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0) {
    std::size_t slash = target.find('/', target.find("//") + 2);
    target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
  }
  std::size_t q = target.find('?');
  *rawPath = std::string(target.substr(0, q));
  *query = q == std::string_view::npos ? "" : std::string(target.substr(q + 1));
}

void writeResponse(beast::tcp_stream& stream, const Response& res, unsigned version, bool head,
                   bool keepAlive, beast::error_code& ec) {
  http::response<http::string_body> out{static_cast<http::status>(res.status), version};
  for (const auto& [k, v] : res.headers) out.set(k, v);
  out.body() = res.body;
  out.keep_alive(keepAlive);
  out.prepare_payload();
  if (head) {
    http::response_serializer<http::string_body> sr{out};
    http::write_header(stream, sr, ec);
  } else {
    http::write(stream, out, ec);
  }
}

// One accepted connection: its own I/O context, so that its time-out runs on its thread, and the
// socket accepted into it. The members are destroyed in reverse order, the socket before its
// context: a socket outliving its context would reach into freed memory (on Windows its
// destructor takes a lock inside the context's socket service).
struct Connection {
  asio::io_context ioc;
  tcp::socket socket{ioc};
};

// Serves one connection on its own thread.
void serveConnection(std::shared_ptr<Connection> conn, std::shared_ptr<const Handler> handler) {
  asio::io_context& ioc = conn->ioc;
  beast::tcp_stream stream(std::move(conn->socket));
  beast::error_code ec;
  beast::flat_buffer buffer;
  bool firstRequest = true;
  for (;;) {
    Parser parser;
    parser.header_limit(64 * 1024);
    // No limit here (each operation reads through its own); an explicit maximum, because
    // "none" compares wrongly against the content length in this Boost version.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    // A kept-alive connection may stay idle as long as the client likes; once a request has
    // begun (and for the first request, from the accept on), its header must arrive within 5 s.
    if (!firstRequest && buffer.size() == 0) {
      ec = {};
      stream.socket().async_wait(tcp::socket::wait_read, [&](beast::error_code e) { ec = e; });
      ioc.restart();
      ioc.run();
      if (ec) break;
    }
    firstRequest = false;
    stream.expires_after(std::chrono::seconds(5));
    ec = {};
    http::async_read_header(stream, buffer, parser,
                            [&](beast::error_code e, std::size_t) { ec = e; });
    ioc.restart();
    ioc.run();
    if (ec == http::error::need_buffer) ec = {};  // body bytes came with the header
    if (ec && ec.category() == http::make_error_code(http::error::header_limit).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message) {
      // A header that is not HTTP, or too large, gets the plain-text reply and the connection
      // ends, as a client is owed an answer before the close.
      Response bad;
      bool tooLarge = ec == http::error::header_limit;
      errorReply(bad, tooLarge ? 431 : 400,
                 tooLarge ? "431 Request Header Fields Too Large" : "400 Bad Request");
      writeResponse(stream, bad, 11, false, false, ec);
      break;
    }
    if (ec || !parser.is_header_done()) break;
    stream.expires_never();

    auto& hdr = parser.get();
    Request req;
    req.method = std::string(hdr.method_string().data(), hdr.method_string().size());
    std::string rawPath;
    auto target = hdr.target();
    splitTarget(std::string_view(target.data(), target.size()), &rawPath, &req.query);
    for (const auto& field : hdr)
      req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    Response res;
    bool keepAlive = hdr.keep_alive();
    if (!percentDecode(rawPath, &req.path)) {
      errorReply(res, 400, "400 Bad Request");
      keepAlive = false;
    } else {
      req.readBody = [&](std::size_t limit) {
        Body body;
        body.failed = !readBodyInto(stream, buffer, parser, body.bytes, limit + 1);
        if (body.bytes.size() > limit) {
          body.bytes.resize(limit);
          body.truncated = true;
        }
        return body;
      };
      (*handler)(req, res);
    }
    if (!parser.is_done()) {
      // Read what is left of a body the handler did not want, so the connection can be reused.
      std::string rest;
      if (!readBodyInto(stream, buffer, parser, rest, kDrainLimit) || !parser.is_done())
        keepAlive = false;
    }
    writeResponse(stream, res, hdr.version(), req.method == "HEAD", keepAlive, ec);
    if (ec || !keepAlive) break;
  }
  stream.socket().shutdown(tcp::socket::shutdown_send, ec);
  stream.socket().close(ec);
}

}  // namespace

Listener::Listener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Listener::~Listener() {
  beast::error_code ec;
  impl_->acceptor.close(ec);
}

Result<std::unique_ptr<Listener>> Listener::listen(uint16_t port) {
  auto impl = std::make_unique<Impl>();
  beast::error_code ec;
  tcp::endpoint ep(asio::ip::make_address_v4("127.0.0.1"), port);
  impl->acceptor.open(ep.protocol(), ec);
  if (!ec) {
    sys::prepareListener(static_cast<std::intptr_t>(impl->acceptor.native_handle()));
    impl->acceptor.bind(ep, ec);
  }
  if (!ec) impl->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return Error{ec.message()};
  return std::unique_ptr<Listener>(new Listener(std::move(impl)));
}

uint16_t Listener::port() const {
  return impl_->acceptor.local_endpoint().port();
}

AcceptFailure classifyAcceptError(const boost::system::error_code& ec) {
  namespace errc = boost::system::errc;
  // The pending connection went away before it was taken (Windows reports a reset one; Linux
  // passes on the network errors of the new socket), or a signal broke the wait.
  if (ec == asio::error::connection_aborted || ec == asio::error::connection_reset ||
      ec == asio::error::interrupted || ec == asio::error::try_again ||
      ec == asio::error::would_block || ec == asio::error::timed_out ||
      ec == asio::error::network_down || ec == asio::error::network_unreachable ||
      ec == asio::error::host_unreachable || ec == errc::protocol_error ||
      ec == errc::no_protocol_option || ec == errc::operation_not_supported)
    return AcceptFailure::kConnection;
  // Out of descriptors or buffers: room comes back as other connections end.
  if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
      ec == errc::too_many_files_open_in_system || ec == asio::error::no_memory)
    return AcceptFailure::kResources;
  return AcceptFailure::kListener;
}

void Listener::serve(Handler handler) {
  auto shared = std::make_shared<const Handler>(std::move(handler));
  // After a shortage of descriptors, buffers or threads, wait a little longer each time (5 ms,
  // doubling, at most 1 s) instead of spinning.
  std::chrono::milliseconds backoff{0};
  auto pause = [&backoff] {
    backoff = std::min(std::max(backoff * 2, std::chrono::milliseconds(5)),
                       std::chrono::milliseconds(1000));
    std::this_thread::sleep_for(backoff);
  };
  for (;;) {
    beast::error_code ec;
    auto conn = std::make_shared<Connection>();
    impl_->acceptor.accept(conn->socket, ec);
    if (impl_->closing) return;
    if (ec) {
      switch (classifyAcceptError(ec)) {
        case AcceptFailure::kConnection:
          continue;
        case AcceptFailure::kResources:
          pause();
          continue;
        case AcceptFailure::kListener:
          return;
      }
    }
    try {
      std::thread(serveConnection, std::move(conn), shared).detach();
      backoff = std::chrono::milliseconds(0);
    } catch (const std::system_error&) {
      // No thread to be had just now: this connection is dropped (closed with `conn`) and
      // serving goes on after a pause.
      pause();
    }
  }
}

void Listener::close() {
  // A blocking accept is not woken by closing the socket from another thread: connect once so
  // that it returns and sees the flag.
  impl_->closing = true;
  beast::error_code ec;
  asio::io_context ioc;
  tcp::socket wake(ioc);
  wake.connect(impl_->acceptor.local_endpoint(ec), ec);
}
