// Test helper: a minimal blocking HTTP/1.1 client for in-process service tests.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <map>
#include <string>

// What sendRequest returns: the reply's status code, headers and body.
struct TestReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
};

// Sends one request to 127.0.0.1:port and reads the reply. `host` is the Host header.
inline TestReply sendRequest(uint16_t port, const std::string& method, const std::string& target,
                             const std::map<std::string, std::string>& headers = {},
                             const std::string& body = "", std::string host = "") {
  namespace http = boost::beast::http;
  // Each call opens its own connection, closed when sock leaves scope.
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::socket sock(ioc);
  sock.connect({boost::asio::ip::make_address_v4("127.0.0.1"), port});
  http::request<http::string_body> req;
  req.method_string(method);
  req.target(target);
  req.version(11);
  req.set(http::field::host, host.empty() ? "127.0.0.1:" + std::to_string(port) : host);
  for (const auto& [k, v] : headers) req.set(k, v);
  req.body() = body;
  // Runs after the caller's headers, so the framing headers follow the body.
  req.prepare_payload();
  http::write(sock, req);
  boost::beast::flat_buffer buf;
  http::response_parser<http::string_body> parser;
  // Raised so large replies are read whole instead of failing the read.
  parser.body_limit(64 * 1024 * 1024);
  // Blocks until the full reply is parsed; failures throw, since no error_code is passed.
  http::read(sock, buf, parser);
  TestReply out;
  out.status = parser.get().result_int();
  for (const auto& f : parser.get()) {
    std::string name(f.name_string());
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A header repeated in the reply keeps only its last value.
    out.headers[name] = std::string(f.value());
  }
  out.body = parser.get().body();
  return out;
}
