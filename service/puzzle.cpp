// The puzzle record: decoding from the request body, the shape rules, and writing it back.
#include "service/puzzle.h"

#include "service/utf8.h"

#include <utility>

#include "service/json.h"

namespace {

using json::Value;
using Kind = json::Value::Kind;

// The most bytes of a body that are ever looked at. The HTTP layer already cuts the body there;
// the cut is repeated here so that the rule holds whoever calls the decoder.
constexpr std::size_t kBodyLimit = 65536;

constexpr std::size_t kMinSide = 2, kMaxSide = 30;
constexpr int64_t kMaxNum = 99;
constexpr std::size_t kMaxTitle = 80;  // code points
constexpr std::size_t kMinClues = 1, kMaxClues = 60;
constexpr std::size_t kMaxClueText = 200;  // code points
constexpr std::size_t kMaxLen = 20;        // bytes

// True when the text holds something besides white space, i.e. it is not empty once trimmed.
bool hasNonSpace(std::string_view s) {
  uint32_t cp;
  for (std::size_t i = 0; i < s.size();) {
    i += utf8::decode(s, i, &cp);
    if (!utf8::isWhiteSpace(cp)) return true;
  }
  return false;
}

bool validClue(const Clue& c) {
  return c.Num >= 1 && c.Num <= kMaxNum && hasNonSpace(c.Text) &&
         utf8::codePoints(c.Text) <= kMaxClueText && c.Len.size() <= kMaxLen;
}

// Field decoders. Each takes the JSON value (its texts are moved out) and fills the field:
// true on success, with null giving the empty field; false for a value of another JSON type.

bool decodeText(Value& v, std::string* out) {
  if (v.kind == Kind::kNull) {
    out->clear();
    return true;
  }
  if (v.kind != Kind::kString) return false;
  *out = std::move(v.text);
  return true;
}

bool decodeInt(const Value& v, int64_t* out) {
  if (v.kind == Kind::kNull) {
    *out = 0;
    return true;
  }
  return json::toInt64(v, out);  // refuses non-numbers, fractions, exponents, out of range
}

bool decodeBool(const Value& v, bool* out) {
  if (v.kind == Kind::kNull) {
    *out = false;
    return true;
  }
  if (v.kind != Kind::kBool) return false;
  *out = v.boolean;
  return true;
}

// A list whose items are decoded by `item`; null gives the empty list, and a null item is
// handed to `item` like any other (which gives the item's empty value).
template <class T, class F>
bool decodeList(Value& v, std::vector<T>* out, F item) {
  out->clear();
  if (v.kind == Kind::kNull) return true;
  if (v.kind != Kind::kArray) return false;
  out->resize(v.items.size());
  for (std::size_t i = 0; i < v.items.size(); ++i) {
    if (!item(v.items[i], &(*out)[i])) return false;
  }
  return true;
}

bool decodeTextRow(Value& v, std::vector<std::string>* out) {
  return decodeList(v, out, decodeText);
}

bool decodeIntRow(Value& v, std::vector<int64_t>* out) {
  return decodeList(v, out, [](Value& item, int64_t* n) { return decodeInt(item, n); });
}

bool decodeClue(Value& v, Clue* out) {
  *out = Clue{};
  if (v.kind == Kind::kNull) return true;
  if (v.kind != Kind::kObject) return false;
  for (auto& [key, m] : v.members) {  // in order, so a repeated key's later value counts
    bool ok = true;
    if (key == "num") {
      ok = decodeInt(m, &out->Num);
    } else if (key == "text") {
      ok = decodeText(m, &out->Text);
    } else if (key == "len") {
      ok = decodeText(m, &out->Len);
    }
    if (!ok) return false;
  }
  return true;
}

// A clue list keeps the difference between null (or missing) and an empty list.
bool decodeClues(Value& v, std::optional<std::vector<Clue>>* out) {
  if (v.kind == Kind::kNull) {
    out->reset();
    return true;
  }
  std::vector<Clue> clues;
  if (!decodeList(v, &clues, decodeClue)) return false;
  *out = std::move(clues);
  return true;
}

// The whole record from the body's value: true on success, false for any wrong type.
bool decodeRecord(Value& v, Puzzle* p) {
  if (v.kind == Kind::kNull) return true;  // the empty record, refused later by the rules
  if (v.kind != Kind::kObject) return false;
  for (auto& [key, m] : v.members) {
    bool ok = true;
    if (key == "title") {
      ok = decodeText(m, &p->Title);
    } else if (key == "grid") {
      ok = decodeList(m, &p->Grid, decodeTextRow);
    } else if (key == "nums") {
      ok = decodeList(m, &p->Nums, decodeIntRow);
    } else if (key == "across") {
      ok = decodeClues(m, &p->Across);
    } else if (key == "down") {
      ok = decodeClues(m, &p->Down);
    } else if (key == "showLen") {
      ok = decodeBool(m, &p->ShowLen);
    } else if (key == "solution") {
      ok = decodeBool(m, &p->Solution);
    }
    if (!ok) return false;
  }
  return true;
}

void writeClues(json::Writer& w, const std::optional<std::vector<Clue>>& clues) {
  if (!clues) {
    w.null();
    return;
  }
  w.beginArray();
  for (const Clue& c : *clues) {
    w.beginObject();
    w.key("num").integer(c.Num);
    w.key("text").string(c.Text);
    w.key("len").string(c.Len);
    w.endObject();
  }
  w.endArray();
}

}  // namespace

const Error& invalidPuzzle() {
  static const Error kInvalid{"התשבץ לא תקין"};
  return kInvalid;
}

bool isLetter(std::string_view text) {
  if (text.empty()) return false;
  uint32_t cp;
  if (utf8::decode(text, 0, &cp) != text.size()) return false;  // not exactly one code point
  return (cp >= 0x05D0 && cp <= 0x05EA) || (cp >= 'A' && cp <= 'Z');
}

Status valid(const Puzzle& p) {
  const std::size_t rows = p.Grid.size();
  if (rows < kMinSide || rows > kMaxSide || p.Nums.size() != rows) return invalidPuzzle();
  if (utf8::codePoints(p.Title) > kMaxTitle) return invalidPuzzle();
  const std::size_t width = p.Grid[0].size();
  if (width < kMinSide || width > kMaxSide) return invalidPuzzle();
  for (std::size_t r = 0; r < rows; ++r) {
    const auto& letters = p.Grid[r];
    const auto& nums = p.Nums[r];
    if (letters.size() != width || nums.size() != width) return invalidPuzzle();
    for (std::size_t c = 0; c < width; ++c) {
      if (!letters[c].empty() && !isLetter(letters[c])) return invalidPuzzle();
      if (nums[c] < 0 || nums[c] > kMaxNum) return invalidPuzzle();
    }
  }
  const std::size_t across = p.Across ? p.Across->size() : 0;
  const std::size_t down = p.Down ? p.Down->size() : 0;
  if (across + down < kMinClues || across + down > kMaxClues) return invalidPuzzle();
  for (const auto* list : {&p.Across, &p.Down}) {
    if (!*list) continue;
    for (const Clue& c : **list) {
      if (!validClue(c)) return invalidPuzzle();
    }
  }
  return Status::ok();
}

Result<Puzzle> decodePuzzle(std::string_view body, bool truncated) {
  if (body.size() > kBodyLimit) {
    body = body.substr(0, kBodyLimit);
    truncated = true;
  }
  auto parsed = json::parseFirst(body, truncated);
  if (!parsed) return invalidPuzzle();
  Puzzle p;
  if (!decodeRecord(parsed.value(), &p)) return invalidPuzzle();
  if (!valid(p)) return invalidPuzzle();
  return p;
}

std::string writePuzzle(const Puzzle& p) {
  json::Writer w;
  w.beginObject();
  w.key("title").string(p.Title);
  w.key("grid").beginArray();
  for (const auto& row : p.Grid) {
    w.beginArray();
    for (const auto& s : row) w.string(s);
    w.endArray();
  }
  w.endArray();
  w.key("nums").beginArray();
  for (const auto& row : p.Nums) {
    w.beginArray();
    for (int64_t n : row) w.integer(n);
    w.endArray();
  }
  w.endArray();
  w.key("across");
  writeClues(w, p.Across);
  w.key("down");
  writeClues(w, p.Down);
  w.key("showLen").boolean(p.ShowLen);
  w.key("solution").boolean(p.Solution);
  w.endObject();
  return w.take();
}
