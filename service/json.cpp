#include "service/json.h"

#include "service/utf8.h"

#include <cstring>
#include <limits>

namespace json {
namespace {

// Nesting deeper than this fails with "exceeded max depth". Because value recurses once per level,
// the limit also bounds the recursion.
constexpr int kMaxDepth = 512;

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void appendEscape(std::string& out, uint32_t cp) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Renders the offending byte for error messages. Quotes are backslash-escaped, and control bytes
// are shown as '\xNN'.
std::string describe(char c) {
  if (c == '\'') return "'\\''";
  if (c == '"') return "'\"'";
  if (static_cast<unsigned char>(c) < 0x20) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "'\\x%02x'", static_cast<unsigned char>(c));
    return buf;
  }
  return std::string("'") + c + "'";
}

class Parser {
 public:
  Parser(std::string_view in, bool truncated) : in_(in), truncated_(truncated) {}

  Result<Value> run() {
    skipSpace();
    // The input is empty or holds only whitespace.
    if (pos_ >= in_.size()) return Error{truncated_ ? "http: request body too large" : "EOF"};
    Value v;
    if (!value(v, 0)) return Error{error_};
    return v;
  }

 private:
  // Only the first message is kept. Callers higher up the recursion also return through fail or
  // eof after a nested failure, and they must not overwrite the message.
  bool fail(std::string msg) {
    if (error_.empty()) error_ = std::move(msg);
    return false;
  }
  bool eof() { return fail(truncated_ ? "http: request body too large" : "unexpected EOF"); }
  bool unexpected(const char* context) {
    return fail("invalid character " + describe(in_[pos_]) + " " + context);
  }
  void skipSpace() {
    while (pos_ < in_.size() && isSpace(in_[pos_])) ++pos_;
  }

  // v.begin and v.end record the byte offsets of the value's source text. v.end is set even when
  // parsing fails.
  bool value(Value& v, int depth) {
    if (depth > kMaxDepth) return fail("exceeded max depth");
    skipSpace();
    if (pos_ >= in_.size()) return eof();
    v.begin = pos_;
    char c = in_[pos_];
    bool ok;
    if (c == '{') {
      ok = object(v, depth);
    } else if (c == '[') {
      ok = array(v, depth);
    } else if (c == '"') {
      v.kind = Value::Kind::kString;
      ok = string(v.text);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      ok = number(v);
    } else if (c == 't' || c == 'f' || c == 'n') {
      ok = literal(v);
    } else {
      return unexpected("looking for beginning of value");
    }
    v.end = pos_;
    return ok;
  }

  bool literal(Value& v) {
    // The first character chooses the word, and every byte must then match. "nul" at the end
    // reports EOF, and "nulx" reports an invalid character.
    const char* word = in_[pos_] == 't' ? "true" : in_[pos_] == 'f' ? "false" : "null";
    std::size_t n = std::strlen(word);
    for (std::size_t k = 0; k < n; ++k) {
      if (pos_ >= in_.size()) return eof();
      if (in_[pos_] != word[k]) return unexpected("in literal");
      ++pos_;
    }
    if (word[0] == 'n') {
      v.kind = Value::Kind::kNull;
    } else {
      v.kind = Value::Kind::kBool;
      v.boolean = word[0] == 't';
    }
    return true;
  }

  // Requires at least one digit, then takes all following digits.
  bool digits() {
    if (pos_ >= in_.size()) return eof();
    if (!(in_[pos_] >= '0' && in_[pos_] <= '9')) return unexpected("in numeric literal");
    while (pos_ < in_.size() && in_[pos_] >= '0' && in_[pos_] <= '9') ++pos_;
    return true;
  }

  // A number at the very end of the input is complete only if the input was not cut short.
  bool number(Value& v) {
    std::size_t start = pos_;
    if (in_[pos_] == '-') ++pos_;
    if (pos_ >= in_.size()) return eof();
    // A leading zero stands alone, so in "[01]" the number is 0 and the following '1' fails as
    // "after array element".
    if (in_[pos_] == '0') {
      ++pos_;
    } else if (!digits()) {
      return false;
    }
    if (pos_ < in_.size() && in_[pos_] == '.') {
      ++pos_;
      if (!digits()) return false;
    }
    if (pos_ < in_.size() && (in_[pos_] == 'e' || in_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) ++pos_;
      if (!digits()) return false;
    }
    // For example, a body cut after "12" could have continued as "123", so a truncated input that
    // ends inside a number reports the body as too large.
    if (pos_ >= in_.size() && truncated_) return eof();
    v.kind = Value::Kind::kNumber;
    v.text.assign(in_.substr(start, pos_ - start));
    return true;
  }

  bool hex4(uint32_t* out) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      if (pos_ >= in_.size()) return eof();
      char c = in_[pos_];
      int d;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else {
        return unexpected("in \\u hexadecimal character escape");
      }
      v = v * 16 + static_cast<uint32_t>(d);
      ++pos_;
    }
    *out = v;
    return true;
  }

  bool string(std::string& out) {
    ++pos_;  // opening quote
    for (;;) {
      if (pos_ >= in_.size()) return eof();
      unsigned char c = static_cast<unsigned char>(in_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return unexpected("in string literal");
      if (c == '\\') {
        ++pos_;
        if (pos_ >= in_.size()) return eof();
        char e = in_[pos_++];
        switch (e) {
          case '"':
            out += '"';
            break;
          case '\\':
            out += '\\';
            break;
          case '/':
            out += '/';
            break;
          case 'b':
            out += '\b';
            break;
          case 'f':
            out += '\f';
            break;
          case 'n':
            out += '\n';
            break;
          case 'r':
            out += '\r';
            break;
          case 't':
            out += '\t';
            break;
          case 'u': {
            uint32_t cp;
            if (!hex4(&cp)) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF && pos_ + 6 <= in_.size() && in_[pos_] == '\\' &&
                in_[pos_ + 1] == 'u') {
              std::size_t save = pos_;
              pos_ += 2;
              uint32_t lo;
              if (!hex4(&lo)) return false;
              if (lo >= 0xDC00 && lo <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
              } else {
                pos_ = save;  // the second escape stands on its own
                cp = 0xFFFD;
              }
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
              cp = 0xFFFD;
            }
            appendUtf8(out, cp);
            break;
          }
          default:
            // Steps back so that the error message names the bad escape letter, not the byte after
            // it.
            --pos_;
            return unexpected("in string escape code");
        }
        continue;
      }
      if (c < 0x80) {
        out += static_cast<char>(c);
        ++pos_;
        continue;
      }
      uint32_t cp;
      // A U+FFFD over one byte is taken as an ill-formed byte and written as U+FFFD's own UTF-8
      // encoding. Any other result copies its n source bytes unchanged.
      std::size_t n = utf8::decode(in_, pos_, &cp);
      if (cp == 0xFFFD && n == 1) {
        out += "\xEF\xBF\xBD";
      } else {
        out.append(in_.substr(pos_, n));
      }
      pos_ += n;
    }
  }

  bool array(Value& v, int depth) {
    v.kind = Value::Kind::kArray;
    ++pos_;
    skipSpace();
    if (pos_ >= in_.size()) return eof();
    if (in_[pos_] == ']') {
      ++pos_;
      return true;
    }
    for (;;) {
      // The element is added first and parsed in place; on failure a partial element stays in
      // items.
      v.items.emplace_back();
      if (!value(v.items.back(), depth + 1)) return false;
      skipSpace();
      if (pos_ >= in_.size()) return eof();
      if (in_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (in_[pos_] == ']') {
        ++pos_;
        return true;
      }
      return unexpected("after array element");
    }
  }

  bool object(Value& v, int depth) {
    v.kind = Value::Kind::kObject;
    ++pos_;
    skipSpace();
    if (pos_ >= in_.size()) return eof();
    if (in_[pos_] == '}') {
      ++pos_;
      return true;
    }
    for (;;) {
      skipSpace();
      if (pos_ >= in_.size()) return eof();
      if (in_[pos_] != '"') return unexpected("looking for beginning of object key string");
      std::string key;
      if (!string(key)) return false;
      skipSpace();
      if (pos_ >= in_.size()) return eof();
      if (in_[pos_] != ':') return unexpected("after object key");
      ++pos_;
      // Duplicate keys are kept, in input order, as separate members.
      v.members.emplace_back(std::move(key), Value{});
      if (!value(v.members.back().second, depth + 1)) return false;
      skipSpace();
      if (pos_ >= in_.size()) return eof();
      if (in_[pos_] == ',') {
        ++pos_;
        continue;
      }
      if (in_[pos_] == '}') {
        ++pos_;
        return true;
      }
      return unexpected("after object key:value pair");
    }
  }

  std::string_view in_;
  bool truncated_;
  std::size_t pos_ = 0;
  std::string error_;
};

// Appends one character of a raw string with the HTML-safe escapes; returns bytes consumed.
std::size_t copyRawStringChar(std::string& out, std::string_view s, std::size_t i) {
  char c = s[i];
  if (c == '<' || c == '>' || c == '&') {
    appendEscape(out, static_cast<unsigned char>(c));
    return 1;
  }
  // E2 80 A8 and E2 80 A9 are the UTF-8 bytes of U+2028 and U+2029. A truncated sequence at the
  // end of the string is copied as plain bytes.
  if (c == '\xE2' && i + 2 < s.size() && s[i + 1] == '\x80' &&
      (s[i + 2] == '\xA8' || s[i + 2] == '\xA9')) {
    appendEscape(out, s[i + 2] == '\xA8' ? 0x2028 : 0x2029);
    return 3;
  }
  out += c;
  return 1;
}

}  // namespace

Value::Value() = default;
Value::Value(const Value&) = default;
Value::Value(Value&&) noexcept = default;
Value& Value::operator=(const Value&) = default;
Value& Value::operator=(Value&&) noexcept = default;
Value::~Value() = default;

// Any input after the first value is ignored.
Result<Value> parseFirst(std::string_view input, bool truncated) {
  return Parser(input, truncated).run();
}

// Accepts only integer text, without a fraction or exponent. The limit is 2^63 for negatives and
// 2^63 - 1 otherwise, so "-9223372036854775808" converts and "9223372036854775808" fails. The
// check acc > (limit - d) / 10 rejects exactly the cases where acc * 10 + d would exceed the
// limit.
bool toInt64(const Value& v, int64_t* out) {
  if (v.kind != Value::Kind::kNumber) return false;
  const std::string& t = v.text;
  if (t.find_first_of(".eE") != std::string::npos) return false;
  bool neg = !t.empty() && t[0] == '-';
  uint64_t limit = neg ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t acc = 0;
  for (std::size_t i = neg ? 1 : 0; i < t.size(); ++i) {
    uint64_t d = static_cast<uint64_t>(t[i] - '0');
    if (acc > (limit - d) / 10) return false;
    acc = acc * 10 + d;
  }
  *out = neg ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
  return true;
}

std::string quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '<':
        case '>':
        case '&':
          appendEscape(out, c);
          break;
        default:
          if (c < 0x20) {
            appendEscape(out, c);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    uint32_t cp;
    std::size_t n = utf8::decode(s, i, &cp);
    if (cp == 0xFFFD && n == 1) {
      appendEscape(out, 0xFFFD);
    } else if (cp == 0x2028 || cp == 0x2029) {
      appendEscape(out, cp);
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  out += '"';
  return out;
}

// Re-indents JSON text that is assumed to be valid, starting at nesting level depth. Whitespace
// outside strings is dropped, and when indent > 0 each item and each non-empty container's closing
// bracket starts a new line. Empty containers stay as "{}" or "[]".
std::string reformat(std::string_view raw, int indent, int depth) {
  std::string out;
  out.reserve(raw.size());
  bool openPending = false;  // a bracket was opened and nothing followed it yet
  auto newline = [&](int level) {
    out += '\n';
    out.append(static_cast<std::size_t>(indent * level), ' ');
  };
  for (std::size_t i = 0; i < raw.size();) {
    char c = raw[i];
    if (isSpace(c)) {
      ++i;
      continue;
    }
    // If nothing followed the opening bracket, openPending is still set, and the closing bracket
    // stays on the same line.
    if (c == '}' || c == ']') {
      --depth;
      if (indent > 0 && !openPending) newline(depth);
      openPending = false;
      out += c;
      ++i;
      continue;
    }
    // The first token inside a newly opened container goes on a new line, one level deeper.
    if (openPending) {
      if (indent > 0) newline(depth);
      openPending = false;
    }
    if (c == '{' || c == '[') {
      out += c;
      ++depth;
      openPending = true;
      ++i;
    } else if (c == ',') {
      out += ',';
      if (indent > 0) newline(depth);
      ++i;
    } else if (c == ':') {
      out += indent > 0 ? ": " : ":";
      ++i;
    } else if (c == '"') {
      out += '"';
      ++i;
      while (i < raw.size() && raw[i] != '"') {
        // A backslash and the byte after it are copied as a pair, so an escaped quote does not end
        // the string.
        if (raw[i] == '\\' && i + 1 < raw.size()) {
          out += raw[i];
          out += raw[i + 1];
          i += 2;
        } else {
          i += copyRawStringChar(out, raw, i);
        }
      }
      if (i < raw.size()) {
        out += '"';
        ++i;
      }
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// Called before each key or value. After a key, the value follows the colon directly, and at top
// level nothing is added. Otherwise it adds a comma unless this is the container's first item,
// then a new line indented by one indent per open container. For example, with indent 2,
// beginObject, key "a", integer 1, endObject gives "{\n  \"a\": 1\n}".
void Writer::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (counts_.empty()) return;
  if (counts_.back() > 0) out_ += ',';
  if (indent_ > 0) {
    out_ += '\n';
    out_.append(static_cast<std::size_t>(indent_) * counts_.size(), ' ');
  }
  ++counts_.back();
}

void Writer::open(char c) {
  beforeValue();
  out_ += c;
  counts_.push_back(0);
}

// Must match an earlier open, because it pops the innermost count. An empty container closes on
// the same line, as "{}".
void Writer::close(char c) {
  int n = counts_.back();
  counts_.pop_back();
  if (n > 0 && indent_ > 0) {
    out_ += '\n';
    out_.append(static_cast<std::size_t>(indent_) * counts_.size(), ' ');
  }
  out_ += c;
}

Writer& Writer::beginObject() {
  open('{');
  return *this;
}
Writer& Writer::endObject() {
  close('}');
  return *this;
}
Writer& Writer::beginArray() {
  open('[');
  return *this;
}
Writer& Writer::endArray() {
  close(']');
  return *this;
}
// Exactly one value call must follow, because afterKey_ makes that next beforeValue add no comma
// or new line.
Writer& Writer::key(std::string_view k) {
  beforeValue();
  out_ += quote(k);
  out_ += indent_ > 0 ? ": " : ":";
  afterKey_ = true;
  return *this;
}
Writer& Writer::string(std::string_view s) {
  beforeValue();
  out_ += quote(s);
  return *this;
}
Writer& Writer::boolean(bool b) {
  beforeValue();
  out_ += b ? "true" : "false";
  return *this;
}
Writer& Writer::integer(int64_t n) {
  beforeValue();
  out_ += std::to_string(n);
  return *this;
}
Writer& Writer::null() {
  beforeValue();
  out_ += "null";
  return *this;
}
// An empty string is written as null. Other text is reformatted at the current nesting depth so
// that it is indented like the output around it.
Writer& Writer::raw(std::string_view json) {
  beforeValue();
  if (json.empty()) {
    out_ += "null";
  } else {
    out_ += reformat(json, indent_, static_cast<int>(counts_.size()));
  }
  return *this;
}

}  // namespace json
