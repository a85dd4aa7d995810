// The puzzle record: the shape rules of `valid`, the letters of `isLetter`, the body decoder
// (types, null, repeated keys, trailing bytes, the body limit) and the writer.
#include "service/puzzle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Tests for the puzzle record: which single characters `isLetter` accepts, which shapes `valid`
// accepts, how `decodePuzzle` reads a JSON body, and what `writePuzzle` produces. Validity tests
// start from `blank` and change one thing per row through a lambda. Decoder tests build bodies
// with `record`, which replaces or drops members of `baseMembers`, and with `addMembers`, which
// appends raw members so that keys can repeat. Every refusal is expected to carry the one message
// held in `kInvalidText`. The writer tests end with a round trip that writes, decodes and writes
// again.
const std::string kInvalidText = "התשבץ לא תקין";

// Joins n copies of s, and gives an empty string when n is 0. Lengths count bytes, so repeat("א",
// 80) is 160 bytes but only 80 code points; the title and len rows rely on that difference.
std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// A valid record of rows x cols empty squares, all numbers 0, and one across clue.
Puzzle blank(std::size_t rows, std::size_t cols) {
  Puzzle p;
  // Every square starts as the empty string, which valid accepts like a letter, so the grid is
  // acceptable whatever its size.
  p.Grid.assign(rows, std::vector<std::string>(cols));
  // Nums gets exactly the grid's shape, so the only rule a row can break is the one its change
  // targets.
  p.Nums.assign(rows, std::vector<int64_t>(cols, 0));
  // One clue is the fewest valid accepts, so the clue-count rows can go either way from here.
  p.Across = std::vector<Clue>{{1, "רמז", "2"}};
  return p;
}

// Clue numbers run 1 to 99 and then start over through i % 99 + 1: i = 0 gives 1, i = 98 gives 99,
// i = 99 gives 1 again. Every clue keeps a number in valid's range, so only the count decides the
// outcome.
std::vector<Clue> clues(std::size_t n) {
  std::vector<Clue> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back({static_cast<int64_t>(i % 99 + 1), "ר", "1"});
  return out;
}

// Compares every field. Clue lists are compared member by member (Num, Text, Len) and in order.
bool sameRecord(const Puzzle& a, const Puzzle& b) {
  auto sameClues = [](const std::optional<std::vector<Clue>>& x,
                      const std::optional<std::vector<Clue>>& y) {
    // A missing list and an empty list count as different, so the round trip must keep null apart
    // from [].
    if (x.has_value() != y.has_value()) return false;
    // Both lists are missing, so they match.
    if (!x) return true;
    if (x->size() != y->size()) return false;
    for (std::size_t i = 0; i < x->size(); ++i) {
      const Clue& c = (*x)[i];
      const Clue& d = (*y)[i];
      if (c.Num != d.Num || c.Text != d.Text || c.Len != d.Len) return false;
    }
    return true;
  };
  return a.Title == b.Title && a.Grid == b.Grid && a.Nums == b.Nums &&
         sameClues(a.Across, b.Across) && sameClues(a.Down, b.Down) && a.ShowLen == b.ShowLen &&
         a.Solution == b.Solution;
}

// --- isLetter --------------------------------------------------------------------------------

TEST(PuzzleIsLetter, Table) {
  // The accepted rows are exactly one Hebrew letter from alef to tav (final forms included) or one
  // capital A to Z. Two letters, a letter with a point, a ligature, lower case, the code points on
  // either side of each range, ill-formed or cut-short bytes and NUL are all refused.
  const struct {
    const char* name;
    std::string text;
    bool want;
  } rows[] = {
      {"alef, first of the range", "א", true},
      {"tav, last of the range", "ת", true},
      {"final kaf", "ך", true},
      {"final tsadi", "ץ", true},
      {"final mem", "ם", true},
      {"A", "A", true},
      {"Z", "Z", true},
      {"M", "M", true},
      {"empty", "", false},
      {"lower-case a", "a", false},
      {"lower-case z", "z", false},
      {"two letters", "AB", false},
      {"two hebrew letters", "אב", false},
      {"digit", "1", false},
      {"dash", "-", false},
      {"space", " ", false},
      {"before A", "@", false},
      {"after Z", "[", false},
      {"U+05CF, just before alef", "\xD7\x8F", false},
      {"U+05EB, just after tav", "\xD7\xAB", false},
      {"alef with a qamats point", "א\u05B8", false},
      {"qamats point alone", "\u05B8", false},
      {"alef-lamed ligature U+FB4F", "\uFB4F", false},
      {"ill-formed byte", "\xFF", false},
      {"alef cut short", "\xD7", false},
      {"ill-formed byte after A", "A\xFF", false},
      {"overlong form of A", "\xC1\x81", false},
      {"replacement character", "\uFFFD", false},
      {"NUL", std::string(1, '\0'), false},
  };
  // The row name goes into the failure message, because a table row has no line of its own to
  // report.
  for (const auto& r : rows) {
    EXPECT_EQ(isLetter(r.text), r.want) << "row: " << r.name;
  }
}

// --- valid -----------------------------------------------------------------------------------

TEST(PuzzleValid, TheOneErrorValue) {
  // Both calls return the same address, so one error object is shared by every refusal.
  EXPECT_EQ(&invalidPuzzle(), &invalidPuzzle());
  EXPECT_EQ(invalidPuzzle().message, kInvalidText);
  // A default Puzzle has no rows, which breaks the two-row minimum.
  Status s = valid(Puzzle{});
  ASSERT_FALSE(s.isOk());
  EXPECT_EQ(s.error().message, kInvalidText);
}

// From the rows: the grid has 2 to 30 rows of 2 to 30 squares, and Nums has the same shape row by
// row. Squares are empty or pass isLetter. Numbers lie in 0 to 99. The title has at most 80 code
// points whatever their byte count. There are 1 to 60 clues across both lists. Clue numbers lie in
// 1 to 99. A clue text is not all white space and has at most 200 code points, counting
// surrounding spaces. A len has at most 20 bytes of any content.
TEST(PuzzleValid, Table) {
  using Change = std::function<void(Puzzle&)>;
  // Each row builds blank(rows, cols), applies change and expects valid to accept exactly when
  // want is true.
  const struct {
    const char* name;
    std::size_t rows, cols;  // the record starts as blank(rows, cols)
    Change change;
    bool want;
  } rows[] = {
      // Grid shape.
      {"2x2 empty squares, one clue", 2, 2, [](Puzzle&) {}, true},
      {"30x30", 30, 30, [](Puzzle&) {}, true},
      {"2 rows of 30", 2, 30, [](Puzzle&) {}, true},
      {"30 rows of 2", 30, 2, [](Puzzle&) {}, true},
      {"31 rows", 31, 2, [](Puzzle&) {}, false},
      {"first row of 31", 2, 31, [](Puzzle&) {}, false},
      {"a single row", 1, 2, [](Puzzle&) {}, false},
      {"no rows", 0, 0, [](Puzzle&) {}, false},
      {"rows of 1", 2, 1, [](Puzzle&) {}, false},
      {"rows of 0", 2, 0, [](Puzzle&) {}, false},
      {"nums one row fewer", 3, 3, [](Puzzle& p) { p.Nums.pop_back(); }, false},
      {"nums one row more", 3, 3,
       [](Puzzle& p) {
         // A fourth row of the right width still makes Nums one row longer than the 3-row Grid,
         // and that is refused.
         p.Nums.push_back({0, 0, 0});
       },
       false},
      {"nums missing altogether", 2, 2, [](Puzzle& p) { p.Nums.clear(); }, false},
      {"nums row one shorter", 3, 3, [](Puzzle& p) { p.Nums[1].pop_back(); }, false},
      {"nums row one longer", 3, 3, [](Puzzle& p) { p.Nums[2].push_back(0); }, false},
      {"nums first row one longer", 3, 3, [](Puzzle& p) { p.Nums[0].push_back(0); }, false},
      {"grid row one shorter", 3, 3, [](Puzzle& p) { p.Grid[1].pop_back(); }, false},
      {"grid row one longer", 3, 3, [](Puzzle& p) { p.Grid[2].push_back(""); }, false},
      {"grid last row empty", 3, 3, [](Puzzle& p) { p.Grid[2].clear(); }, false},
      {"31 rows with 31 nums rows", 31, 3, [](Puzzle&) {}, false},
      // Squares.
      {"final kaf in a square", 2, 2, [](Puzzle& p) { p.Grid[0][0] = "ך"; }, true},
      {"Z in a square", 2, 2, [](Puzzle& p) { p.Grid[1][1] = "Z"; }, true},
      {"every square a letter", 2, 2,
       [](Puzzle& p) {
         // Final mem counts as a letter just like the other three.
         p.Grid = {{"ש", "ל"}, {"ו", "ם"}};
       },
       true},
      {"a in a square", 2, 2, [](Puzzle& p) { p.Grid[0][1] = "a"; }, false},
      {"AB in a square", 2, 2, [](Puzzle& p) { p.Grid[0][1] = "AB"; }, false},
      {"1 in a square", 2, 2, [](Puzzle& p) { p.Grid[1][0] = "1"; }, false},
      {"dash in a square", 2, 2, [](Puzzle& p) { p.Grid[1][0] = "-"; }, false},
      {"space in a square", 2, 2, [](Puzzle& p) { p.Grid[1][0] = " "; }, false},
      {"letter with a point", 2, 2, [](Puzzle& p) { p.Grid[1][1] = "ב\u05BC"; }, false},
      {"bad letter in the last square of 30x30", 30, 30, [](Puzzle& p) { p.Grid[29][29] = "?"; },
       false},
      // Numbers.
      {"numbers 0 and 99", 2, 2,
       [](Puzzle& p) {
         // 0 and 99 are both ends of the number range. The rows that follow refuse -1 and 100 and
         // both int64 extremes.
         p.Nums = {{0, 99}, {99, 0}};
       },
       true},
      {"number on an empty square, not matching any clue", 2, 2,
       [](Puzzle& p) { p.Nums[1][1] = 42; }, true},
      {"number -1", 2, 2, [](Puzzle& p) { p.Nums[0][1] = -1; }, false},
      {"number 100", 2, 2, [](Puzzle& p) { p.Nums[1][0] = 100; }, false},
      {"smallest int64", 2, 2,
       [](Puzzle& p) { p.Nums[1][0] = std::numeric_limits<int64_t>::min(); }, false},
      {"largest int64", 2, 2, [](Puzzle& p) { p.Nums[1][0] = std::numeric_limits<int64_t>::max(); },
       false},
      // Title.
      {"empty title", 2, 2, [](Puzzle& p) { p.Title = ""; }, true},
      {"title of 80 hebrew letters (160 bytes)", 2, 2, [](Puzzle& p) { p.Title = repeat("א", 80); },
       true},
      {"title of 81 hebrew letters", 2, 2, [](Puzzle& p) { p.Title = repeat("א", 81); }, false},
      {"title of 80 ASCII letters", 2, 2, [](Puzzle& p) { p.Title = repeat("x", 80); }, true},
      {"title of 81 ASCII letters", 2, 2, [](Puzzle& p) { p.Title = repeat("x", 81); }, false},
      {"title of 80 four-byte code points", 2, 2,
       [](Puzzle& p) { p.Title = repeat("\U0001F600", 80); }, true},
      {"title of 79 letters and two spaces", 2, 2,
       [](Puzzle& p) { p.Title = " " + repeat("א", 79) + " "; }, false},
      // Clue count.
      {"no clues at all", 2, 2, [](Puzzle& p) { p.Across.reset(); }, false},
      {"two empty lists", 2, 2,
       [](Puzzle& p) {
         // Two present but empty lists hold zero clues, so they are refused just like two missing
         // lists.
         p.Across = std::vector<Clue>{};
         p.Down = std::vector<Clue>{};
       },
       false},
      {"one across clue, down missing", 2, 2, [](Puzzle& p) { p.Down.reset(); }, true},
      {"one across clue, down empty", 2, 2, [](Puzzle& p) { p.Down = std::vector<Clue>{}; }, true},
      {"one down clue, across missing", 2, 2,
       [](Puzzle& p) {
         // Down takes the single across clue and Across goes missing, so one clue in either list
         // is enough.
         p.Down = p.Across;
         p.Across.reset();
       },
       true},
      {"30 across and 30 down", 2, 2,
       [](Puzzle& p) {
         // 30 + 30 = 60 is allowed. The next row adds one down clue for 61 and is refused, and 60
         // across alone passes, so the limit applies to the sum of both lists.
         p.Across = clues(30);
         p.Down = clues(30);
       },
       true},
      {"30 across and 31 down", 2, 2,
       [](Puzzle& p) {
         p.Across = clues(30);
         p.Down = clues(31);
       },
       false},
      {"60 across", 2, 2, [](Puzzle& p) { p.Across = clues(60); }, true},
      {"61 across", 2, 2, [](Puzzle& p) { p.Across = clues(61); }, false},
      {"60 down", 2, 2,
       [](Puzzle& p) {
         p.Across.reset();
         p.Down = clues(60);
       },
       true},
      {"61 down", 2, 2,
       [](Puzzle& p) {
         // Across is an empty list here rather than missing, and the 61 down clues are still
         // refused.
         p.Across = std::vector<Clue>{};
         p.Down = clues(61);
       },
       false},
      // Clue numbers.
      {"clue number 1 and 99", 2, 2,
       [](Puzzle& p) {
         // Clue numbers 1 and 99 are both ends of the clue number range. Clue numbers start at 1,
         // although square numbers may be 0.
         p.Across = std::vector<Clue>{{1, "א", "1"}, {99, "ב", "1"}};
       },
       true},
      {"clue number 0", 2, 2, [](Puzzle& p) { (*p.Across)[0].Num = 0; }, false},
      {"clue number 100", 2, 2, [](Puzzle& p) { (*p.Across)[0].Num = 100; }, false},
      {"clue number -1", 2, 2, [](Puzzle& p) { (*p.Across)[0].Num = -1; }, false},
      {"bad number in the second down clue", 2, 2,
       [](Puzzle& p) {
         // The bad number sits in the second down clue, so every clue of every list has to be
         // checked.
         p.Down = std::vector<Clue>{{1, "א", "1"}, {0, "ב", "1"}};
       },
       false},
      // Clue texts.
      {"clue text of spaces only", 2, 2, [](Puzzle& p) { (*p.Across)[0].Text = "   "; }, false},
      {"empty clue text", 2, 2, [](Puzzle& p) { (*p.Across)[0].Text = ""; }, false},
      {"clue text of tab, line feed, vertical tab, form feed, return", 2, 2,
       [](Puzzle& p) { (*p.Across)[0].Text = "\t\n\v\f\r"; }, false},
      {"clue text of U+0085, U+00A0, U+1680", 2, 2,
       [](Puzzle& p) { (*p.Across)[0].Text = "\u0085\u00A0\u1680"; }, false},
      {"clue text of U+2000, U+200A, U+2028, U+2029", 2, 2,
       [](Puzzle& p) { (*p.Across)[0].Text = "\u2000\u200A\u2028\u2029"; }, false},
      {"clue text of U+202F, U+205F, U+3000", 2, 2,
       [](Puzzle& p) { (*p.Across)[0].Text = "\u202F\u205F\u3000"; }, false},
      {"clue text of a zero-width space (not white space)", 2, 2,
       [](Puzzle& p) { (*p.Across)[0].Text = "\u200B"; }, true},
      {"clue text of U+180E (not white space)", 2, 2,
       [](Puzzle& p) { (*p.Across)[0].Text = "\u180E"; }, true},
      {"clue text of a letter among spaces", 2, 2,
       [](Puzzle& p) { (*p.Across)[0].Text = " \u3000א\t"; }, true},
      {"clue text of 200 code points", 2, 2,
       [](Puzzle& p) { (*p.Across)[0].Text = repeat("א", 200); }, true},
      {"clue text of 201 code points", 2, 2,
       [](Puzzle& p) { (*p.Across)[0].Text = repeat("א", 201); }, false},
      {"clue text of 199 code points and two spaces around", 2, 2,
       [](Puzzle& p) { (*p.Across)[0].Text = " " + repeat("א", 199) + " "; }, false},
      {"clue text of 198 code points and two spaces around", 2, 2,
       [](Puzzle& p) { (*p.Across)[0].Text = " " + repeat("א", 198) + " "; }, true},
      {"blank text in a down clue", 2, 2,
       [](Puzzle& p) {
         // A single space refuses a down clue just as it does an across one.
         p.Down = std::vector<Clue>{{2, " ", "1"}};
       },
       false},
      // Lengths.
      {"len of 20 ASCII characters", 2, 2, [](Puzzle& p) { (*p.Across)[0].Len = repeat("1", 20); },
       true},
      {"len of 21 ASCII characters", 2, 2, [](Puzzle& p) { (*p.Across)[0].Len = repeat("1", 21); },
       false},
      {"len of 10 hebrew letters (20 bytes)", 2, 2,
       [](Puzzle& p) { (*p.Across)[0].Len = repeat("א", 10); }, true},
      {"len of 11 hebrew letters (22 bytes)", 2, 2,
       [](Puzzle& p) { (*p.Across)[0].Len = repeat("א", 11); }, false},
      {"empty len", 2, 2, [](Puzzle& p) { (*p.Across)[0].Len = ""; }, true},
      {"len that is not digits", 2, 2, [](Puzzle& p) { (*p.Across)[0].Len = "x-y"; }, true},
  };
  // Every refusal must give the kInvalidText message, not only a failed status.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Puzzle p = blank(r.rows, r.cols);
    r.change(p);
    Status s = valid(p);
    EXPECT_EQ(s.isOk(), r.want);
    // Only checked on refusal, because an accepted status has no error to read.
    if (!s.isOk()) EXPECT_EQ(s.error().message, kInvalidText);
  }
}

// --- decodePuzzle ----------------------------------------------------------------------------

using Members = std::vector<std::pair<std::string, std::string>>;  // key, raw JSON value

// The members of a valid record, in the order the page sends them.
Members baseMembers() {
  // Each value is raw JSON text pasted into the body as it is. The grid and nums match, 2x2, and
  // hold one across clue, so record() with no changes decodes and is valid.
  return {
      {"title", R"("תשבץ")"},
      {"grid", R"([["א",""],["ב",""]])"},
      {"nums", "[[1,0],[0,0]]"},
      {"across", R"([{"num":1,"text":"רמז","len":"2"}])"},
      {"down", "[]"},
      {"showLen", "true"},
      {"solution", "false"},
  };
}

// A value that record() never writes: the member it replaces is left out of the body.
constexpr const char* kDrop = "<drop>";

// A record body: the base members with the given ones replaced (or dropped with kDrop); keys
// that the base does not have are added at the end.
std::string record(const Members& changes = {}) {
  // Starts from the base in its fixed order, so a replaced member keeps its place.
  Members m = baseMembers();
  for (const auto& [key, value] : changes) {
    bool found = false;
    for (auto& [k, v] : m) {
      // The loop does not stop at the first match, so every base member with that key is replaced.
      if (k == key) {
        v = value;
        found = true;
      }
    }
    // Keys the base lacks go after all the base members. That is how "Title" or "GRID" end up next
    // to the real keys.
    if (!found) m.emplace_back(key, value);
  }
  std::string out = "{";
  for (const auto& [k, v] : m) {
    if (v == kDrop) continue;
    // A comma comes before every member except the first. out.size() > 1 means something beyond
    // the opening brace has been written.
    if (out.size() > 1) out += ",";
    out += "\"" + k + "\":" + v;
  }
  return out + "}";
}

// What the HTTP layer hands over: the first 65536 bytes and whether more followed.
Result<Puzzle> decodeThroughLimit(const std::string& body) {
  // Bodies up to 65536 bytes pass whole with the more-followed flag false. A body of 65537 bytes
  // passes only its first 65536 bytes, with the flag true.
  constexpr std::size_t kLimit = 65536;
  if (body.size() <= kLimit) return decodePuzzle(body, false);
  return decodePuzzle(std::string_view(body).substr(0, kLimit), true);
}

// A body with raw members added just before the closing brace, so that they may repeat a key.
std::string addMembers(std::string body, std::string_view members) {
  // Inserts before the last byte, which must be the body's closing brace. The members therefore
  // start with their own comma, as in ",\"title\":\"x\"".
  body.insert(body.size() - 1, members);
  return body;
}

TEST(PuzzleDecode, AcceptsAndRefuses) {
  // From the rows: the body must be one object. Types are strict, and numbers must be integers
  // written without a fraction or exponent: 3.0 and 1e0 are refused, -0 is accepted, and values
  // beyond int64 are refused. Unknown keys are ignored at any depth. Keys match only in their
  // exact case. A missing or null member gives the empty default, and a null array element gives
  // an empty square, 0, an empty row or a clue numbered 0, which valid then judges. For a repeated
  // key the later value counts. Bytes after the first complete value are ignored.
  const struct {
    const char* name;
    std::string body;
    bool want;
  } rows[] = {
      {"the base record", record(), true},
      {"the base record with white space around tokens",
       " \n{ \"title\" : \"x\" ,\t\"grid\" : [ [ \"\" , \"\" ] , [ \"\" , \"\" ] ] , \"nums\" : "
       "[ [ 0 , 0 ] , [ 0 , 0 ] ] , \"across\" : [ { \"num\" : 1 , \"text\" : \"t\" , \"len\" "
       ": \"2\" } ] }\r\n",
       true},
      // Bodies that are not a record.
      {"null", "null", false},
      {"empty body", "", false},
      {"white space only", " \t\r\n ", false},
      {"a list", "[]", false},
      {"a text", "\"x\"", false},
      {"a number", "5", false},
      {"true", "true", false},
      {"an empty object", "{}", false},
      // Wrong types.
      {"showLen as a text", record({{"showLen", "\"yes\""}}), false},
      {"showLen as \"true\"", record({{"showLen", "\"true\""}}), false},
      {"showLen as 1", record({{"showLen", "1"}}), false},
      {"solution as 0", record({{"solution", "0"}}), false},
      {"solution as a list", record({{"solution", "[]"}}), false},
      {"num 3.0", record({{"across", R"([{"num":3.0,"text":"t","len":"1"}])"}}), false},
      {"num \"3\"", record({{"across", R"([{"num":"3","text":"t","len":"1"}])"}}), false},
      {"num 1e0", record({{"across", R"([{"num":1e0,"text":"t","len":"1"}])"}}), false},
      {"num 1E0", record({{"across", R"([{"num":1E0,"text":"t","len":"1"}])"}}), false},
      {"num true", record({{"across", R"([{"num":true,"text":"t","len":"1"}])"}}), false},
      {"num 2^63", record({{"across", R"([{"num":9223372036854775808,"text":"t","len":"1"}])"}}),
       false},
      {"num 1 written as 1.5e0", record({{"across", R"([{"num":1.5e0,"text":"t","len":"1"}])"}}),
       false},
      {"text as a number", record({{"across", R"([{"num":1,"text":5,"len":"1"}])"}}), false},
      {"len as a number", record({{"across", R"([{"num":1,"text":"t","len":2}])"}}), false},
      {"len as a list", record({{"across", R"([{"num":1,"text":"t","len":["2"]}])"}}), false},
      {"title as a number", record({{"title", "5"}}), false},
      {"title as false", record({{"title", "false"}}), false},
      {"title as an object", record({{"title", "{}"}}), false},
      {"title as a list", record({{"title", "[\"x\"]"}}), false},
      {"grid as an object", record({{"grid", R"({"0":["",""],"1":["",""]})"}}), false},
      {"grid as a text", record({{"grid", "\"\""}}), false},
      {"grid row as an object", record({{"grid", R"([["",""],{}])"}}), false},
      {"grid row as a text", record({{"grid", R"([["",""],"ab"])"}}), false},
      {"square as a number", record({{"grid", R"([["",""],["",1]])"}}), false},
      {"square as a list", record({{"grid", R"([["",""],["",["A"]]])"}}), false},
      {"square as true", record({{"grid", R"([["",""],["",true]])"}}), false},
      {"nums entry as a text", record({{"nums", R"([[1,0],[0,"0"]])"}}), false},
      {"nums entry as 0.0", record({{"nums", "[[1,0],[0,0.0]]"}}), false},
      {"nums entry as 0e0", record({{"nums", "[[1,0],[0,0e0]]"}}), false},
      {"nums entry as false", record({{"nums", "[[1,0],[0,false]]"}}), false},
      {"nums entry below int64", record({{"nums", "[[1,0],[0,-9223372036854775809]]"}}), false},
      {"nums row as an object", record({{"nums", "[[1,0],{}]"}}), false},
      {"nums as an object", record({{"nums", "{}"}}), false},
      {"across as an object", record({{"across", R"({"num":1,"text":"t","len":"1"})"}}), false},
      {"across as a text", record({{"across", "\"x\""}}), false},
      {"clue as a list", record({{"across", R"([[1,"t","1"]])"}}), false},
      {"clue as a text", record({{"across", R"(["t"])"}}), false},
      {"down as an object", record({{"down", "{}"}}), false},
      {"down as true", record({{"down", "true"}}), false},
      // Numbers that are integers.
      {"nums entry -0", record({{"nums", "[[1,0],[0,-0]]"}}), true},
      {"num 99", record({{"across", R"([{"num":99,"text":"t","len":"1"}])"}}), true},
      // Keys.
      {"a key the record does not have", record({{"author", "\"someone\""}}), true},
      {"an unknown key holding anything", record({{"extra", R"({"a":[1,{"b":null}]})"}}), true},
      {"an unknown key in a clue", record({{"across", R"([{"num":1,"text":"t","len":"1",
        "hint":[]}])"}}),
       true},
      {"keys match in their case only: Title as a number is ignored", record({{"Title", "5"}}),
       true},
      {"keys match in their case only: GRID is not grid",
       record({{"grid", kDrop}, {"GRID", R"([["",""],["",""]])"}}), false},
      {"members in another order",
       R"({"solution":false,"down":[],"across":[{"len":"2","text":"t","num":1}],)"
       R"("nums":[[0,0],[0,0]],"grid":[["",""],["",""]],"title":"x"})",
       true},
      // Missing keys and null.
      {"title missing", record({{"title", kDrop}}), true},
      {"title null", record({{"title", "null"}}), true},
      {"showLen and solution missing", record({{"showLen", kDrop}, {"solution", kDrop}}), true},
      {"showLen null", record({{"showLen", "null"}}), true},
      {"down missing", record({{"down", kDrop}}), true},
      {"down null", record({{"down", "null"}}), true},
      {"across null, one down clue",
       record({{"across", "null"}, {"down", R"([{"num":1,"text":"t","len":"1"}])"}}), true},
      {"across and down null", record({{"across", "null"}, {"down", "null"}}), false},
      {"across and down missing", record({{"across", kDrop}, {"down", kDrop}}), false},
      {"grid missing", record({{"grid", kDrop}}), false},
      {"grid null", record({{"grid", "null"}}), false},
      {"nums null", record({{"nums", "null"}}), false},
      {"a null square is an empty square", record({{"grid", R"([[null,"A"],["",null]])"}}), true},
      {"a null number is 0", record({{"nums", "[[null,1],[0,null]]"}}), true},
      {"a null grid row is an empty row", record({{"grid", R"([["",""],null])"}}), false},
      {"a null nums row is an empty row", record({{"nums", "[[0,0],null]"}}), false},
      {"a null clue is an empty clue (number 0)", record({{"across", "[null]"}}), false},
      {"clue text null", record({{"across", R"([{"num":1,"text":null,"len":"1"}])"}}), false},
      {"clue len null", record({{"across", R"([{"num":1,"text":"t","len":null}])"}}), true},
      {"clue num null", record({{"across", R"([{"num":null,"text":"t","len":"1"}])"}}), false},
      // Repeated keys: the later value counts.
      {"bad grid, then a good one",
       R"({"grid":[["x"]],"grid":[["",""],["",""]],"nums":[[0,0],[0,0]],)"
       R"("across":[{"num":1,"text":"t","len":"1"}]})",
       true},
      {"good grid, then a bad one",
       R"({"grid":[["",""],["",""]],"grid":[["x"]],"nums":[[0,0],[0,0]],)"
       R"("across":[{"num":1,"text":"t","len":"1"}]})",
       false},
      {"good across, then null",
       R"({"grid":[["",""],["",""]],"nums":[[0,0],[0,0]],)"
       R"("across":[{"num":1,"text":"t","len":"1"}],"across":null})",
       false},
      {"clue num 0, then 1", record({{"across", R"([{"num":0,"text":"t","len":"1","num":1}])"}}),
       true},
      {"clue num 1, then 0", record({{"across", R"([{"num":1,"text":"t","len":"1","num":0}])"}}),
       false},
      // Letters and texts with escapes and ill-formed bytes.
      {"escaped final kaf", record({{"grid", R"([["\u05da",""],["",""]])"}}), true},
      {"escaped Z", record({{"grid", R"([["\u005A",""],["",""]])"}}), true},
      {"escaped lower-case z", record({{"grid", R"([["\u007a",""],["",""]])"}}), false},
      {"ill-formed byte as a square", record({{"grid", "[[\"\xD7\",\"\"],[\"\",\"\"]]"}}), false},
      {"lone surrogate as a square", record({{"grid", R"([["\ud800",""],["",""]])"}}), false},
      {"escaped surrogate pair in a clue",
       record({{"across", R"([{"num":1,"text":"\ud83d\ude00","len":"1"}])"}}), true},
      {"escaped white space only clue",
       record({{"across", R"([{"num":1,"text":"\u3000\t\u00a0","len":"1"}])"}}), false},
      {"lone surrogate as the whole clue text counts as a character",
       record({{"across", R"([{"num":1,"text":"\udc00","len":"1"}])"}}), true},
      {"title of 80 escaped letters", record({{"title", "\"" + repeat("\\u05d0", 80) + "\""}}),
       true},
      {"title of 81 escaped letters", record({{"title", "\"" + repeat("\\u05d0", 81) + "\""}}),
       false},
      {"bad escape in the title", record({{"title", R"("\x41")"}}), false},
      {"raw control character in the title", record({{"title", "\"a\x01\""}}), false},
      // Malformed JSON.
      {"comma before the closing brace", addMembers(record(), ","), false},
      {"single quotes", "{'title':'x'}", false},
      {"unquoted key", "{title:\"x\"}", false},
      {"number with a leading zero", record({{"across", R"([{"num":01,"text":"t","len":"1"}])"}}),
       false},
      {"number with a plus sign", record({{"across", R"([{"num":+1,"text":"t","len":"1"}])"}}),
       false},
      {"missing colon", R"({"title" "x"})", false},
      // What follows the first value.
      {"a second record after the first", record() + record({{"grid", "[]"}}), true},
      {"a second JSON value after white space", record() + "\n[1,2,3]", true},
      {"garbage after the record", record() + "}}}garbage\x01\xFF", true},
      {"a letter right after the record", record() + "x", true},
      {"a second value before the first closes", "{\"title\":\"x\"" + record(), false},
  };
  // Every body is passed with the flag false, so only its own content decides the outcome.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto got = decodePuzzle(r.body, false);
    EXPECT_EQ(got.isOk(), r.want) << "body: " << r.body;
    if (!got.isOk()) EXPECT_EQ(got.error().message, kInvalidText);
  }
}

// Every proper prefix of a valid record is an incomplete value and is refused, cut short by the
// end of the body or by the byte limit alike.
TEST(PuzzleDecode, EveryPrefixIsRefused) {
  // The base record is the whole body here, and the loop below cuts it at every length.
  const std::string body = record();
  ASSERT_TRUE(decodePuzzle(body, false).isOk());
  // With the flag true, a record that closes inside the bytes given is still accepted. The flag
  // only matters when the value is still open where the bytes end.
  ASSERT_TRUE(decodePuzzle(body, true).isOk());  // ends within what was read
  // n runs from 0 (the empty body) to one byte short of the full body, so no prefix holds the
  // closing brace.
  for (std::size_t n = 0; n < body.size(); ++n) {
    SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
    EXPECT_FALSE(decodePuzzle(std::string_view(body).substr(0, n), false).isOk());
    EXPECT_FALSE(decodePuzzle(std::string_view(body).substr(0, n), true).isOk());
  }
}

// A record padded with an unknown key so that its closing brace is the body's byte `end`
// (counted from 1).
std::string recordEndingAt(std::size_t end) {
  // shortest is the base record with an empty "pad" member. Adding end - shortest.size() x's
  // lengthens it to exactly end bytes, so end must be at least shortest.size().
  const std::string shortest = record({{"pad", "\"\""}});
  return record({{"pad", "\"" + std::string(end - shortest.size(), 'x') + "\""}});
}

// From the rows: a record whose closing brace falls on byte 65536 or earlier is accepted whatever
// follows it. One that closes on byte 65537 or later is refused even with nothing after it.
// Leading white space counts toward the limit.
TEST(PuzzleDecode, BodyLimit) {
  const struct {
    const char* name;
    std::string body;
    bool want;
  } rows[] = {
      {"record at the start of a 70000-byte body", record() + std::string(70000, ' '), true},
      {"record at the start, then 70000 bytes of garbage", record() + std::string(70000, '['),
       true},
      {"record ending at byte 65535 of a longer body", recordEndingAt(65535) + "   trailer", true},
      {"record ending at byte 65536 of a longer body", recordEndingAt(65536) + "   trailer", true},
      {"record ending at byte 65536, nothing after", recordEndingAt(65536), true},
      {"record ending at byte 65537, nothing after", recordEndingAt(65537), false},
      {"record ending at byte 65537 of a longer body", recordEndingAt(65537) + "\n", false},
      {"record ending at byte 100000", recordEndingAt(100000), false},
      {"white space up to byte 65536, then the record", std::string(65536, ' ') + record(), false},
      {"white space pushing the record's closing brace past the limit",
       std::string(65536 - record().size() + 1, ' ') + record(), false},
      {"white space leaving the record's closing brace on byte 65536",
       std::string(65536 - record().size(), ' ') + record() + " ", true},
  };
  // Each body is tried both cut through decodeThroughLimit and whole with the flag false, and both
  // must agree.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(decodeThroughLimit(r.body).isOk(), r.want);
    // The decoder keeps the limit itself when handed the whole body.
    EXPECT_EQ(decodePuzzle(r.body, false).isOk(), r.want);
  }
  // Checks that the helper's arithmetic holds: 65536 bytes with the brace as the last byte, so the
  // boundary rows test what their names say.
  ASSERT_EQ(recordEndingAt(65536).size(), 65536u);
  ASSERT_EQ(recordEndingAt(65536).back(), '}');
}

TEST(PuzzleDecode, FieldValues) {
  // Escapes in the title, a null square, a null number, clue texts with spaces and a line feed,
  // and an unknown "author" key, all in one body.
  const std::string body =
      R"({"title":"\u05ea\u05e9\u05d1\u05e5 <1> & \"q\"\\","grid":[["ש","ל",null],)"
      R"(["ו","ם","Z"]],"nums":[[1,0,null],[2,0,99]],)"
      R"("across":[{"num":1,"text":" שלו ","len":"3"},{"num":2,"text":"ום\n","len":"2,1"}],)"
      R"("showLen":true,"solution":true,"author":"x"})";
  auto got = decodePuzzle(body, false);
  ASSERT_TRUE(got.isOk());
  const Puzzle& p = got.value();
  EXPECT_EQ(p.Title, "תשבץ <1> & \"q\"\\");
  // The null square has become the empty string.
  EXPECT_EQ(p.Grid, (std::vector<std::vector<std::string>>{{"ש", "ל", ""}, {"ו", "ם", "Z"}}));
  // The null number has become 0.
  EXPECT_EQ(p.Nums, (std::vector<std::vector<int64_t>>{{1, 0, 0}, {2, 0, 99}}));
  ASSERT_TRUE(p.Across.has_value());
  ASSERT_EQ(p.Across->size(), 2u);
  EXPECT_EQ((*p.Across)[0].Num, 1);
  EXPECT_EQ((*p.Across)[0].Text, " שלו ");  // kept as sent, not trimmed
  EXPECT_EQ((*p.Across)[0].Len, "3");
  EXPECT_EQ((*p.Across)[1].Num, 2);
  EXPECT_EQ((*p.Across)[1].Text, "ום\n");
  // Len keeps non-digit content such as the comma as sent.
  EXPECT_EQ((*p.Across)[1].Len, "2,1");
  EXPECT_FALSE(p.Down.has_value());  // missing
  EXPECT_TRUE(p.ShowLen);
  EXPECT_TRUE(p.Solution);
}

// Each body repeats a key through addMembers and is then checked field by field, not only for
// acceptance.
TEST(PuzzleDecode, RepeatedKeysGiveTheLaterValue) {
  const struct {
    const char* name;
    std::string body;
    std::function<void(const Puzzle&)> check;
  } rows[] = {
      {"title given twice", addMembers(record(), R"(,"title":"second")"),
       [](const Puzzle& p) { EXPECT_EQ(p.Title, "second"); }},
      {"title, then null", addMembers(record(), R"(,"title":null)"),
       [](const Puzzle& p) { EXPECT_EQ(p.Title, ""); }},
      {"showLen true, then null", addMembers(record(), R"(,"showLen":null)"),
       [](const Puzzle& p) { EXPECT_FALSE(p.ShowLen); }},
      {"showLen true, then false", addMembers(record(), R"(,"showLen":false)"),
       [](const Puzzle& p) { EXPECT_FALSE(p.ShowLen); }},
      {"down list, then null",
       addMembers(record({{"down", R"([{"num":2,"text":"t","len":"1"}])"}}), R"(,"down":null)"),
       [](const Puzzle& p) { EXPECT_FALSE(p.Down.has_value()); }},
      {"down null, then an empty list", addMembers(record({{"down", "null"}}), R"(,"down":[])"),
       [](const Puzzle& p) {
         // A null followed by [] gives a present but empty list, because the later value replaces
         // the earlier one completely.
         ASSERT_TRUE(p.Down.has_value());
         EXPECT_TRUE(p.Down->empty());
       }},
      {"across lists, the last shorter: nothing of the earlier ones is kept",
       addMembers(record({{"across", R"([{"num":5,"text":"first","len":"9"},)"
                                     R"({"num":6,"text":"b","len":"1"}])"}}),
                  R"(,"across":[{"num":7}],"across":[{"num":8,"text":"t"}])"),
       [](const Puzzle& p) {
         // Only the last across list survives, so nothing from the earlier two-clue list carries
         // over. Its one clue has no "len" key, so Len is empty.
         ASSERT_EQ(p.Across->size(), 1u);
         EXPECT_EQ((*p.Across)[0].Num, 8);
         EXPECT_EQ((*p.Across)[0].Text, "t");
         EXPECT_EQ((*p.Across)[0].Len, "");
       }},
      {"grid given twice, the second smaller in every way",
       addMembers(
           record({{"grid", R"([["A","B","C"],["D","E","F"]])"}, {"nums", "[[1,2,3],[4,5,6]]"}}),
           R"(,"grid":[["ך",""],["",""]],"nums":[[9,0],[0,0]])"),
       [](const Puzzle& p) {
         // The 2x3 grid and nums are replaced whole by the 2x2 ones, leaving no third column
         // behind.
         EXPECT_EQ(p.Grid, (std::vector<std::vector<std::string>>{{"ך", ""}, {"", ""}}));
         EXPECT_EQ(p.Nums, (std::vector<std::vector<int64_t>>{{9, 0}, {0, 0}}));
       }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto got = decodePuzzle(r.body, false);
    ASSERT_TRUE(got.isOk()) << r.body;
    r.check(got.value());
  }
}

// Ill-formed bytes and unpaired escaped surrogates become U+FFFD instead of refusing the body. The
// encoded surrogate turns into three replacement characters, one per byte, while a valid escaped
// pair becomes one four-byte code point.
TEST(PuzzleDecode, IllFormedTextBecomesReplacementCharacters) {
  const struct {
    const char* name;
    std::string title;  // raw JSON text of the title
    std::string want;
  } rows[] = {
      {"stray continuation byte", "\"a\x80z\"", "a\uFFFDz"},
      {"hebrew letter cut short", "\"\xD7\"", "\uFFFD"},
      {"encoded surrogate", "\"\xED\xA0\x80\"", "\uFFFD\uFFFD\uFFFD"},
      {"lone escaped high surrogate", R"("a\ud83dz")", "a\uFFFDz"},
      {"lone escaped low surrogate", R"("\ude00")", "\uFFFD"},
      {"high surrogate before a letter escape", R"("\ud83d\u05d0")", "\uFFFD\u05D0"},
      {"two high surrogates, then a low one", R"("\ud83d\ud83d\ude00")", "\uFFFD\U0001F600"},
      {"escaped pair", R"("\ud83d\ude00")", "\U0001F600"},
      {"escapes of every kind", R"("\"\\\/\b\f\n\r\t\u0000")", std::string("\"\\/\b\f\n\r\t\0", 9)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Each title is pasted into the base record, so the body is refused only if the decoded title
    // itself is.
    auto got = decodePuzzle(record({{"title", r.title}}), false);
    ASSERT_TRUE(got.isOk());
    EXPECT_EQ(got.value().Title, r.want);
  }
}

// --- writePuzzle -----------------------------------------------------------------------------

TEST(PuzzleWrite, ExactForm) {
  // Keys come in field order with no white space, and Hebrew is written as raw UTF-8, not as
  // escapes.
  Puzzle p = blank(2, 2);
  p.Title = "תשבץ";
  p.Grid[0][0] = "ש";
  p.Nums[0][0] = 1;
  p.Down = std::vector<Clue>{};
  p.ShowLen = true;
  EXPECT_EQ(writePuzzle(p),
            R"({"title":"תשבץ","grid":[["ש",""],["",""]],"nums":[[1,0],[0,0]],)"
            R"("across":[{"num":1,"text":"רמז","len":"2"}],"down":[],"showLen":true,)"
            R"("solution":false})");
}

// A missing list is written as null and an empty list as [], so the two stay apart when read back.
TEST(PuzzleWrite, NullListsAndEveryKey) {
  const struct {
    const char* name;
    std::optional<std::vector<Clue>> across, down;
    std::string wantAcross, wantDown;
  } rows[] = {
      {"down missing", std::vector<Clue>{{1, "a", "1"}}, std::nullopt,
       R"("across":[{"num":1,"text":"a","len":"1"}])", R"("down":null)"},
      {"across missing", std::nullopt, std::vector<Clue>{{2, "b", ""}}, R"("across":null)",
       R"("down":[{"num":2,"text":"b","len":""}])"},
      {"both empty lists", std::vector<Clue>{}, std::vector<Clue>{}, R"("across":[])",
       R"("down":[])"},
      {"both missing", std::nullopt, std::nullopt, R"("across":null)", R"("down":null)"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Puzzle p = blank(2, 2);
    p.Across = r.across;
    p.Down = r.down;
    const std::string out = writePuzzle(p);
    EXPECT_NE(out.find(r.wantAcross), std::string::npos) << out;
    EXPECT_NE(out.find(r.wantDown), std::string::npos) << out;
  }
  // Every key present, in field order, also for the empty record.
  const std::string out = writePuzzle(Puzzle{});
  // Even the empty record writes all seven keys. Its missing clue lists come out as null.
  EXPECT_EQ(out, R"({"title":"","grid":[],"nums":[],"across":null,"down":null,"showLen":false,)"
                 R"("solution":false})");
}

TEST(PuzzleWrite, TextsAreSafeInsideAScriptElement) {
  const struct {
    const char* name;
    std::string text;
    std::string want;  // the JSON text as written
  } rows[] = {
      {"closing script tag", "</script><script>alert(1)</script>",
       R"("\u003c/script\u003e\u003cscript\u003ealert(1)\u003c/script\u003e")"},
      {"comment opener", "<!--", R"("\u003c!--")"},
      {"ampersand", "a&b", R"("a\u0026b")"},
      {"line and paragraph separators", "a\u2028b\u2029c", R"("a\u2028b\u2029c")"},
      {"quote and backslash", "\"\\", R"("\"\\")"},
      {"control characters", "\n\t\x01\x1f", R"("\n\t\u0001\u001f")"},
      {"hebrew as UTF-8", "תשבץ", "\"תשבץ\""},
      {"slash stays", "a/b", "\"a/b\""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Puzzle p = blank(2, 2);
    p.Title = r.text;
    (*p.Across)[0].Text = r.text;
    (*p.Across)[0].Len = r.text;
    // The same text goes into the title, the clue text and the len, so all three string fields are
    // checked for the same escaping.
    const std::string out = writePuzzle(p);
    EXPECT_NE(out.find("\"title\":" + r.want + ","), std::string::npos) << out;
    EXPECT_NE(out.find("\"text\":" + r.want + ",\"len\":" + r.want + "}"), std::string::npos)
        << out;
    // No raw angle bracket may appear anywhere in the output, not only in the fields checked
    // above.
    EXPECT_EQ(out.find('<'), std::string::npos) << out;
    EXPECT_EQ(out.find('>'), std::string::npos) << out;
  }
}

// Each record is checked with valid, written, decoded, compared field by field and written again.
// The second write must match the first byte for byte.
TEST(PuzzleWrite, WhatIsWrittenDecodesToTheSameRecord) {
  std::vector<Puzzle> records;
  records.push_back(blank(2, 2));
  {
    Puzzle p = blank(30, 30);
    // The title is 22 code points plus 58 alefs, exactly the 80-code-point limit. It mixes a
    // script tag, an ampersand, U+2028 and quotes, which the writer must escape.
    p.Title = "</script> & \u2028 \"כותרת\" " + repeat("א", 58);
    for (std::size_t r = 0; r < 30; ++r) {
      for (std::size_t c = 0; c < 30; ++c) {
        // Squares where (r + c) % 3 == 0 stay empty, odd rows get final tsadi and even rows Q. For
        // example, (0,0) is empty, (0,1) is Q and (1,0) is final tsadi.
        p.Grid[r][c] = (r + c) % 3 == 0 ? "" : (r % 2 ? "ץ" : "Q");
        // (r * 30 + c) % 100 keeps every number in 0 to 99. Square (29,29) gets 899 % 100 = 99.
        p.Nums[r][c] = static_cast<int64_t>((r * 30 + c) % 100);
      }
    }
    p.Across = clues(30);
    // Down clue 3 then gets a text of 200 code points, with a tab and a line feed around 198
    // letters, and down clue 4 gets a 20-byte len, both at their limits.
    p.Down = clues(30);
    (*p.Down)[3].Text = "\t" + repeat("ת", 198) + "\n";
    (*p.Down)[4].Len = repeat("9", 20);
    p.ShowLen = true;
    p.Solution = true;
    records.push_back(p);
  }
  {
    Puzzle p = blank(3, 2);
    p.Across.reset();
    // A down-only record whose clue text holds a NUL byte and whose len is U+FFFD. Both must
    // survive writing and decoding unchanged.
    p.Down = std::vector<Clue>{{99, std::string("a\0b", 3), "\uFFFD"}};
    records.push_back(p);
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    // Checking validity first makes sure the round trip runs only on records the decoder can
    // accept.
    ASSERT_TRUE(valid(records[i]).isOk());
    const std::string out = writePuzzle(records[i]);
    auto back = decodePuzzle(out, false);
    ASSERT_TRUE(back.isOk()) << out;
    EXPECT_TRUE(sameRecord(back.value(), records[i])) << out;
    // Writing the decoded record again must give the same bytes as the first write.
    EXPECT_EQ(writePuzzle(back.value()), out);
  }
}

}  // namespace
