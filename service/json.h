// Our JSON reader and writer, with the wire rules the service needs exactly:
// - reading takes only the first JSON value of a text and keeps its raw text span;
// - text values are decoded with bad UTF-8 and lone escaped surrogates turned into U+FFFD;
// - writing uses the standard escapes plus HTML-safe ones ("<", ">", "&", U+2028, U+2029 as
//   \u003c, \u003e, \u0026, \u2028, \u2029), lowercase hex, and U+FFFD for bad UTF-8;
// - records are written in field order by the caller, compact or indented by two spaces;
// - a raw JSON value is copied with the white space between its tokens removed (or re-indented)
//   and its strings made HTML-safe, everything else as it was.
// Pure functions and a plain writer object: no shared state; use from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/result.h"

namespace json {

struct Value {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string text;          // kString: decoded UTF-8; kNumber: the number's text as written
  std::vector<Value> items;  // kArray
  std::vector<std::pair<std::string, Value>> members;  // kObject, in order, duplicates kept
  std::size_t begin = 0, end = 0;                      // raw span in the input

  // Declared here and defined with the reader, where Value is complete: a class that holds
  // containers of itself must not have them instantiated inside its own definition (clang with
  // C++20's constexpr containers refuses that).
  Value();
  Value(const Value&);
  Value(Value&&) noexcept;
  Value& operator=(const Value&);
  Value& operator=(Value&&) noexcept;
  ~Value();
};

// Reads the first JSON value of `input`, after leading white space; what follows is not looked at.
// `truncated` says that the input was cut at a byte limit, so that running out of bytes is
// reported as the body being too large. Success: the value with its raw span. Failure: a short
// English reason ("EOF", "unexpected EOF", "invalid character ...", "http: request body too
// large").
Result<Value> parseFirst(std::string_view input, bool truncated = false);

// The value's number as a signed 64-bit integer: fails for a fraction, an exponent, or a value out
// of range.
bool toInt64(const Value& v, int64_t* out);

// A JSON string literal with its quotes, HTML-safe escapes and U+FFFD for bad UTF-8.
std::string quote(std::string_view text);

// Copies a raw JSON value (already known to be well-formed) with the white space between tokens
// removed, or, with `indent` > 0, laid out with that many spaces per level starting at `depth`;
// strings keep their own escapes and get the HTML-safe ones.
std::string reformat(std::string_view raw, int indent = 0, int depth = 0);

// Builds JSON text element by element. Compact when indent is 0; otherwise each member or item on
// a line of its own, `indent` spaces per level, ": " after keys, "{}" and "[]" for empty ones,
// and no line break after the last closing bracket.
class Writer {
 public:
  explicit Writer(int indent = 0) : indent_(indent) {}
  Writer& beginObject();
  Writer& endObject();
  Writer& beginArray();
  Writer& endArray();
  Writer& key(std::string_view k);
  Writer& string(std::string_view s);
  Writer& boolean(bool b);
  Writer& integer(int64_t n);
  Writer& null();
  Writer& raw(std::string_view json);  // an empty raw value is written as null
  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void beforeValue();
  void open(char c);
  void close(char c);
  int indent_;
  std::string out_;
  std::vector<int> counts_;  // items written so far at each open level
  bool afterKey_ = false;
};

}  // namespace json
