// Fuzz target for the draft reader. Any input is read for its first JSON value, as read to its
// end and as cut at the byte limit. The value's raw text, copied compact or indented, must read
// again as one value covering the whole copy, with the same content; the compact copy must be a
// fixed point, free of raw "<", ">" and "&" inside its texts; and every text must survive quoting.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "service/json.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "draft_fuzz: %s\n", what);
  std::abort();
}

bool same(const json::Value& a, const json::Value& b) {
  if (a.kind != b.kind || a.boolean != b.boolean || a.text != b.text) return false;
  if (a.items.size() != b.items.size() || a.members.size() != b.members.size()) return false;
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    if (!same(a.items[i], b.items[i])) return false;
  }
  for (std::size_t i = 0; i < a.members.size(); ++i) {
    if (a.members[i].first != b.members[i].first) return false;
    if (!same(a.members[i].second, b.members[i].second)) return false;
  }
  return true;
}

// Every text of the value, keys included, quoted and read back.
void quoteTexts(const json::Value& v) {
  auto quoted = [](const std::string& text) {
    const std::string q = json::quote(text);
    auto back = json::parseFirst(q);
    check(back.isOk() && back.value().end == q.size(), "a quoted text does not read");
    check(back.value().text == text, "a quoted text reads as another text");
  };
  if (v.kind == json::Value::Kind::kString) quoted(v.text);
  for (const auto& item : v.items) quoteTexts(item);
  for (const auto& [key, member] : v.members) {
    quoted(key);
    quoteTexts(member);
  }
}

// A copy that must read as exactly one value with the same content as `v`.
void readsAs(const std::string& copy, const json::Value& v, const char* what) {
  auto back = json::parseFirst(copy);
  if (!back.isOk() || back.value().begin != 0 || back.value().end != copy.size()) {
    std::fprintf(stderr, "draft_fuzz: %s does not read as one value\n", what);
    std::abort();
  }
  if (!same(back.value(), v)) {
    std::fprintf(stderr, "draft_fuzz: %s reads as another value\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto whole = json::parseFirst(input, false);
  auto cut = json::parseFirst(input, true);
  check(whole.isOk() || !cut.isOk(), "a cut input reads where the whole one does not");
  if (!whole.isOk()) {
    check(!whole.error().message.empty(), "a refusal without a reason");
    return 0;
  }
  const json::Value& v = whole.value();
  check(v.begin <= v.end && v.end <= input.size(), "the raw span leaves the input");
  if (cut.isOk()) {
    check(cut.value().begin == v.begin && cut.value().end == v.end,
          "a cut input spans differently");
  }
  const std::string raw(input.substr(v.begin, v.end - v.begin));

  const std::string compact = json::reformat(raw);
  readsAs(compact, v, "the compact copy");
  check(json::reformat(compact) == compact, "the compact copy changes when copied again");
  check(compact.find_first_of("<>&") == std::string::npos, "the compact copy holds < > or &");

  const std::string indented = json::reformat(raw, 2);
  readsAs(indented, v, "the indented copy");
  check(json::reformat(indented) == compact, "the indented copy compacts to another text");

  json::Writer w(2);
  w.beginObject().key("accepted").boolean(true).key("draft").raw(raw).endObject();
  auto doc = json::parseFirst(w.str());
  check(doc.isOk() && doc.value().end == w.str().size(), "the settings form does not read");
  check(same(doc.value().members[1].second, v), "the settings form holds another draft");

  quoteTexts(v);
  return 0;
}
