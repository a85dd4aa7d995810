// The JSON codec: the first-value reader with its raw spans, integers, the HTML-safe string
// escapes, the copy of raw values (compact and indented), and the element writer.
#include "service/json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Kind = json::Value::Kind;

// Cuts out a value's raw text by its offsets, which count from the start of the same string that
// was passed to parseFirst, so `input` must be that string. For example, for " {} " the object has
// begin 1 and end 3, which gives "{}".
std::string raw(std::string_view input, const json::Value& v) {
  return std::string(input.substr(v.begin, v.end - v.begin));
}

// --- parseFirst ------------------------------------------------------------------------------

TEST(JsonParseFirst, FirstValueAndItsSpan) {
  // Every row must parse. The reader stops at the first complete value and looks at nothing after
  // it: "12x" reads as "12", "01" as "0" because a leading zero ends the number, and "1\f" as "1"
  // because the form feed is neither white space nor part of the value.
  const struct {
    const char* name;
    std::string in;
    Kind kind;
    std::string span;  // the raw text of the value read
  } rows[] = {
      {"empty object", "{}", Kind::kObject, "{}"},
      {"empty list", "[]", Kind::kArray, "[]"},
      {"white space around", " \t\r\n{\"a\" : 1}\n ", Kind::kObject, "{\"a\" : 1}"},
      {"second value ignored", "[1,2] [3]", Kind::kArray, "[1,2]"},
      {"second value without a space", "{}{}", Kind::kObject, "{}"},
      {"garbage after", "{\"a\":1}}}]]xyz\x01\xFF", Kind::kObject, "{\"a\":1}"},
      {"number then another", "1 2", Kind::kNumber, "1"},
      {"number then a letter", "12x", Kind::kNumber, "12"},
      {"leading zero ends the number", "01", Kind::kNumber, "0"},
      {"hex is a zero and garbage", "0x10", Kind::kNumber, "0"},
      {"text then garbage", "\"s\"tail", Kind::kString, "\"s\""},
      {"true", "true", Kind::kBool, "true"},
      {"false then garbage", "falsey", Kind::kBool, "false"},
      {"null", "null", Kind::kNull, "null"},
      {"null then garbage", "nullx", Kind::kNull, "null"},
      {"white space kept inside", "{ \"a\" : [ 1 , \" x \" ] }", Kind::kObject,
       "{ \"a\" : [ 1 , \" x \" ] }"},
      {"a form feed is not white space", "1\f", Kind::kNumber, "1"},
  };
  // SCOPED_TRACE tags failures with the row's name. The ASSERT inside the loop ends the whole test
  // at the first row that fails to parse, so the rows after it go unchecked.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto got = json::parseFirst(r.in);
    ASSERT_TRUE(got.isOk()) << got.error().message;
    EXPECT_EQ(got.value().kind, r.kind);
    // The span leaves out the white space around the value but keeps the white space inside it.
    // For " \t\r\n{\"a\" : 1}\n " that is the nine bytes from the brace to the brace.
    EXPECT_EQ(raw(r.in, got.value()), r.span);
  }
}

// "EOF" means only white space was found, and "unexpected EOF" means a value had begun when the
// input ran out. An empty `error` accepts any reason. "\f" alone is not "EOF", because a form feed
// is not white space to the reader.
TEST(JsonParseFirst, Refused) {
  const struct {
    const char* name;
    std::string in;
    std::string error;  // the reason, or "" for any
  } rows[] = {
      {"empty", "", "EOF"},
      {"white space only", " \n\t\r", "EOF"},
      {"form feed only", "\f", ""},
      {"open object", "{", "unexpected EOF"},
      {"open list", "[1,", "unexpected EOF"},
      {"key without a value", "{\"a\"", "unexpected EOF"},
      {"key and colon", "{\"a\":", "unexpected EOF"},
      {"open text", "\"abc", "unexpected EOF"},
      {"open escape", "\"\\", "unexpected EOF"},
      {"short unicode escape", "\"\\u12", "unexpected EOF"},
      {"short literal", "tru", "unexpected EOF"},
      {"minus alone at the end", "-", "unexpected EOF"},
      {"fraction without digits at the end", "1.", "unexpected EOF"},
      {"exponent without digits at the end", "1e", "unexpected EOF"},
      {"exponent sign without digits at the end", "1e+", "unexpected EOF"},
      {"list without a comma", "[1 2]", ""},
      {"object without a colon", "{\"a\" 1}", ""},
      {"unquoted key", "{a:1}", ""},
      {"single quotes", "{'a':1}", ""},
      {"trailing comma in a list", "[1,]", ""},
      {"trailing comma in an object", "{\"a\":1,}", ""},
      {"leading comma", "[,1]", ""},
      {"number key", "{1:1}", ""},
      {"plus sign", "+1", ""},
      {"bare fraction", ".5", ""},
      {"minus before a letter", "-x", ""},
      {"fraction without digits", "1.e5", ""},
      {"exponent without digits", "1e+x", ""},
      {"Infinity", "Infinity", ""},
      {"NaN", "NaN", ""},
      {"capital literal", "True", ""},
      {"misspelt literal", "trUe", ""},
      {"null misspelt", "nul1", ""},
      {"raw control character in a text", "\"a\x01\"", ""},
      {"raw tab in a text", "\"a\tb\"", ""},
      {"raw line feed in a text", "\"a\nb\"", ""},
      {"unknown escape", "\"\\x41\"", ""},
      {"escaped single quote", "\"\\'\"", ""},
      {"bad hex digit", "\"\\u12g4\"", ""},
      {"high surrogate then a bad escape", "\"\\ud800\\uzzzz\"", ""},
      {"closing bracket first", "]", ""},
      {"colon first", ":", ""},
      {"mismatched brackets", "[1}", ""},
      {"object closed by a bracket", "{\"a\":1]", ""},
  };
  // Every refusal must carry a non-empty reason. The exact text is compared only for rows that
  // name one.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto got = json::parseFirst(r.in);
    ASSERT_FALSE(got.isOk());
    EXPECT_FALSE(got.error().message.empty());
    if (!r.error.empty()) EXPECT_EQ(got.error().message, r.error);
  }
}

// The reason quotes the offending byte and says what was expected at that point: after an array
// element, or at the start of a value.
TEST(JsonParseFirst, InvalidCharacterIsNamed) {
  auto got = json::parseFirst("[1 2]");
  ASSERT_FALSE(got.isOk());
  EXPECT_EQ(got.error().message, "invalid character '2' after array element");
  got = json::parseFirst("x");
  ASSERT_FALSE(got.isOk());
  EXPECT_EQ(got.error().message, "invalid character 'x' looking for beginning of value");
}

// An input cut at a byte limit: a value that is complete within it is read; one that runs to the
// end of it (a number could go on) is refused with the limit's reason.
TEST(JsonParseFirst, TruncatedInput) {
  // With `truncated` set, a value that runs up to the last byte is refused if more bytes could
  // have extended it. "123" is refused, while "123 " and "123," pass because the space or comma
  // ends the number. "true" and a closed text pass because nothing can extend them.
  const struct {
    const char* name;
    std::string in;
    bool ok;
  } rows[] = {
      {"object complete at the end", "{\"a\":1}", true},
      {"list complete at the end", "[1]", true},
      {"object then more", "{} [", true},
      {"number followed by a space", "123 ", true},
      {"number followed by a comma", "123,", true},
      {"text complete at the end", "\"abc\"", true},
      {"literal complete at the end", "true", true},
      {"number running to the end", "123", false},
      {"negative fraction running to the end", "-1.5e3", false},
      {"number at the end of a list", "[1,23", false},
      {"open object", "{\"a\":1", false},
      {"open text", "\"abc", false},
      {"nothing", "", false},
      {"white space only", "   ", false},
  };
  // For refused rows only the limit's reason is accepted, even for "" and "   ", which would be
  // "EOF" without the flag. Rows that pass must also pass with the flag off.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto got = json::parseFirst(r.in, true);
    EXPECT_EQ(got.isOk(), r.ok);
    if (!r.ok) EXPECT_EQ(got.error().message, "http: request body too large");
    // Not cut: every one of these that is complete is read.
    if (r.ok) EXPECT_TRUE(json::parseFirst(r.in, false).isOk());
  }
  // The same number is complete when the input really ends there.
  auto whole = json::parseFirst("-1.5e3", false);
  // The number text is kept exactly as written, sign, fraction and exponent included.
  ASSERT_TRUE(whole.isOk());
  EXPECT_EQ(whole.value().text, "-1.5e3");
}

// Deep nesting must end in a refusal, not a crash. 500 levels are accepted and 50000 are refused,
// whether the brackets are closed or left open, so the depth limit lies between those two.
TEST(JsonParseFirst, DeepNestingIsRefusedWithoutCrashing) {
  const struct {
    const char* name;
    std::string in;
    bool ok;
  } rows[] = {
      {"500 nested lists", std::string(500, '[') + std::string(500, ']'), true},
      {"100000 open lists", std::string(100000, '['), false},
      {"100000 closed lists", std::string(100000, '[') + std::string(100000, ']'), false},
      {"nested objects",
       [] {
         // Builds 50000 objects nested through the key "a" around a 1, all properly closed, so
         // depth is the only thing that can make it fail.
         std::string s;
         for (int i = 0; i < 50000; ++i) s += "{\"a\":";
         return s + "1" + std::string(50000, '}');
       }(),
       false},
      {"lists and objects in turn",
       [] {
         // Alternates a list and an object 50000 times, giving 100000 open levels of mixed kinds
         // and no closing brackets.
         std::string s;
         for (int i = 0; i < 50000; ++i) s += "[{\"a\":";
         return s;
       }(),
       false},
  };
  // Only success or failure is checked here, not the reason.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(json::parseFirst(r.in).isOk(), r.ok);
  }
}

// Each input is one whole string literal. Its `text` is decoded, while its span is the literal
// with its quotes.
TEST(JsonParseFirst, TextsAreDecoded) {
  const struct {
    const char* name;
    std::string in;  // a JSON text literal
    std::string want;
  } rows[] = {
      {"plain", "\"abc\"", "abc"},
      {"empty", "\"\"", ""},
      {"two-character escapes", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {"hebrew escape", R"("\u05d0")", "א"},
      {"upper-case hex", R"("\u05D0\u00E9")", "אé"},
      {"NUL escape", R"("a\u0000b")", std::string("a\0b", 3)},
      {"raw hebrew", "\"שלום\"", "שלום"},
      {"raw four-byte character", "\"\xF0\x9F\x98\x80\"", "\U0001F600"},
      {"raw DEL", "\"\x7F\"", "\x7F"},
      {"escaped pair", R"("\ud83d\ude00")", "\U0001F600"},
      {"escaped pair in upper case", R"("\uD83D\uDE00")", "\U0001F600"},
      {"lone high surrogate", R"("a\ud800b")", "a\uFFFDb"},
      {"lone high surrogate at the end", R"("a\ud800")", "a\uFFFD"},
      {"lone low surrogate", R"("\udc00")", "\uFFFD"},
      {"low before high", R"("\ude00\ud83d")", "\uFFFD\uFFFD"},
      {"high surrogate then a letter escape", R"("\ud800\u0041")", "\uFFFDA"},
      {"two highs then a low", R"("\ud800\ud83d\ude00")", "\uFFFD\U0001F600"},
      {"high surrogate then a two-character escape", R"("\ud800\n")", "\uFFFD\n"},
      {"stray continuation byte", "\"a\x80z\"", "a\uFFFDz"},
      {"byte never used", "\"\xFF\"", "\uFFFD"},
      {"overlong slash", "\"\xC0\xAF\"", "\uFFFD\uFFFD"},
      {"encoded surrogate", "\"\xED\xA0\x80\"", "\uFFFD\uFFFD\uFFFD"},
      {"above the last code point", "\"\xF4\x90\x80\x80\"", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut short before the quote", "\"\xD7\"", "\uFFFD"},
      {"the replacement character itself", "\"\xEF\xBF\xBD\"", "\uFFFD"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto got = json::parseFirst(r.in);
    ASSERT_TRUE(got.isOk()) << got.error().message;
    EXPECT_EQ(got.value().kind, Kind::kString);
    EXPECT_EQ(got.value().text, r.want);
    // The span always covers the whole input here, escapes and raw bytes as they were, even when
    // the decoded text is shorter or has replacements.
    EXPECT_EQ(raw(r.in, got.value()), r.in);
  }
}

// Numbers keep their source text, including "-0", the exponent forms and a 30-digit integer too
// large for any machine integer. Reading checks only the syntax, and range is checked later by
// toInt64.
TEST(JsonParseFirst, NumbersKeepTheirText) {
  const char* ok[] = {"0",
                      "-0",
                      "7",
                      "-12",
                      "1.5",
                      "-0.25",
                      "1e5",
                      "1E+5",
                      "2e-3",
                      "1.5e300",
                      "123456789012345678901234567890"};
  for (const char* in : ok) {
    SCOPED_TRACE(in);
    auto got = json::parseFirst(in);
    ASSERT_TRUE(got.isOk());
    EXPECT_EQ(got.value().kind, Kind::kNumber);
    EXPECT_EQ(got.value().text, in);
  }
}

TEST(JsonParseFirst, StructureAndSpans) {
  // One object holding a nested list and object, a repeated key, and trailing text that must be
  // ignored.
  const std::string in = R"( {"a": [1, "x", null], "b": {"c": true}, "a": false} tail)";
  auto got = json::parseFirst(in);
  ASSERT_TRUE(got.isOk());
  const json::Value& v = got.value();
  ASSERT_EQ(v.kind, Kind::kObject);
  // Members are kept in order and none are merged, so a lookup by key has to choose which "a" it
  // wants.
  ASSERT_EQ(v.members.size(), 3u);  // the repeated key is kept, in order
  EXPECT_EQ(v.members[0].first, "a");
  EXPECT_EQ(v.members[1].first, "b");
  EXPECT_EQ(v.members[2].first, "a");
  // A nested value's begin and end are offsets into the whole input, not into its parent's span,
  // so raw() is called with the full string.
  const json::Value& a = v.members[0].second;
  ASSERT_EQ(a.kind, Kind::kArray);
  EXPECT_EQ(raw(in, a), R"([1, "x", null])");
  ASSERT_EQ(a.items.size(), 3u);
  // `text` holds a number's written form and a string's decoded content in the same field; the
  // kind tells them apart.
  EXPECT_EQ(a.items[0].text, "1");
  EXPECT_EQ(a.items[1].text, "x");
  EXPECT_EQ(raw(in, a.items[1]), "\"x\"");
  EXPECT_EQ(a.items[2].kind, Kind::kNull);
  const json::Value& b = v.members[1].second;
  EXPECT_EQ(raw(in, b), R"({"c": true})");
  ASSERT_EQ(b.members.size(), 1u);
  EXPECT_TRUE(b.members[0].second.boolean);
  EXPECT_EQ(v.members[2].second.kind, Kind::kBool);
  EXPECT_FALSE(v.members[2].second.boolean);
  EXPECT_EQ(raw(in, v), R"({"a": [1, "x", null], "b": {"c": true}, "a": false})");
  // Keys are decoded like other texts.
  auto keyed = json::parseFirst(R"({"\u05d0\n":1})");
  ASSERT_TRUE(keyed.isOk());
  EXPECT_EQ(keyed.value().members[0].first, "א\n");
}

// --- toInt64 ---------------------------------------------------------------------------------

TEST(JsonToInt64, Table) {
  // The exact limits INT64_MAX and INT64_MIN are accepted, and one past either is refused. "1.0"
  // and "-0.0" are refused even though they are whole values, because the check goes by the
  // written form: any fraction or exponent fails. Non-number kinds fail too.
  const struct {
    const char* in;
    bool ok;
    int64_t want;
  } rows[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"42", true, 42},
      {"-42", true, -42},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"18446744073709551616", false, 0},
      {"99999999999999999999", false, 0},
      {"1.0", false, 0},
      {"1.5", false, 0},
      {"1e2", false, 0},
      {"1E2", false, 0},
      {"-0.0", false, 0},
      {"\"5\"", false, 0},
      {"true", false, 0},
      {"null", false, 0},
      {"[5]", false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.in);
    auto v = json::parseFirst(r.in);
    ASSERT_TRUE(v.isOk());
    // `got` is preset, but it is compared only when the call succeeds, so nothing is assumed about
    // what it holds after a failure.
    int64_t got = 12345;
    EXPECT_EQ(json::toInt64(v.value(), &got), r.ok);
    if (r.ok) EXPECT_EQ(got, r.want);
  }
}

// --- quote -----------------------------------------------------------------------------------

TEST(JsonQuote, Table) {
  const struct {
    const char* name;
    std::string in;
    std::string want;
  } rows[] = {
      {"empty", "", R"("")"},
      {"plain", "abc", R"("abc")"},
      {"double quote", "a\"b", R"("a\"b")"},
      {"backslash", "a\\b", R"("a\\b")"},
      {"slash stays", "a/b", R"("a/b")"},
      {"single quote stays", "it's", R"("it's")"},
      {"backspace", "\b", R"("\b")"},
      {"form feed", "\f", R"("\f")"},
      {"line feed", "\n", R"("\n")"},
      {"carriage return", "\r", R"("\r")"},
      {"tab", "\t", R"("\t")"},
      {"NUL", std::string(1, '\0'), R"("\u0000")"},
      {"U+0001", "\x01", R"("\u0001")"},
      {"vertical tab", "\v", R"("\u000b")"},
      {"U+000E", "\x0E", R"("\u000e")"},
      {"escape character", "\x1B", R"("\u001b")"},
      {"U+001F", "\x1F", R"("\u001f")"},
      {"space", " ", R"(" ")"},
      {"DEL stays", "\x7F", "\"\x7F\""},
      {"less than", "<", R"("\u003c")"},
      {"greater than", ">", R"("\u003e")"},
      {"ampersand", "&", R"("\u0026")"},
      {"closing script tag", "</script>", R"("\u003c/script\u003e")"},
      {"line separator", "\u2028", R"("\u2028")"},
      {"paragraph separator", "\u2029", R"("\u2029")"},
      {"neighbours of the separators stay", "\u2027\u202A", "\"\u2027\u202A\""},
      {"U+0085 stays", "\u0085", "\"\u0085\""},
      {"hebrew stays", "תשבץ", "\"תשבץ\""},
      {"four-byte character stays", "\U0001F600", "\"\U0001F600\""},
      {"replacement character stays", "\uFFFD", "\"\uFFFD\""},
      {"stray continuation byte", "a\x80z", R"("a\ufffdz")"},
      {"byte never used", "\xFF", R"("\ufffd")"},
      {"cut short at the end", "\xD7", R"("\ufffd")"},
      {"cut short before ASCII", "\xE2\x80z", R"("\ufffd\ufffdz")"},
      {"overlong form", "\xC0\xAF", R"("\ufffd\ufffd")"},
      {"encoded surrogate", "\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"above the last code point", "\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"bad byte between letters", "א\xFFב", "\"א\\ufffdב\""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(json::quote(r.in), r.want);
  }
}

// Every character below U+0020 without a short form gets \u00XX with lower-case digits, and
// every quoted text reads back as the text (with U+FFFD for bad bytes).
TEST(JsonQuote, EveryControlCharacterAndRoundTrip) {
  for (int c = 0; c < 0x20; ++c) {
    SCOPED_TRACE(c);
    const std::string in(1, static_cast<char>(c));
    const std::string out = json::quote(in);
    if (c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t') {
      EXPECT_EQ(out.size(), 4u);
    } else {
      char want[16];
      std::snprintf(want, sizeof want, "\"\\u%04x\"", c);
      EXPECT_EQ(out, want);
    }
    // Each quoted control character must read back as exactly the one-byte text.
    auto back = json::parseFirst(out);
    ASSERT_TRUE(back.isOk());
    EXPECT_EQ(back.value().text, in);
  }
  // Mixes HTML characters, a line separator, a backslash, a line feed, a tab, Hebrew and a raw
  // control byte, so the escaping and the reader's decoding must agree on all of them at once.
  const std::string mixed = "<a href=\"x\">&amp;</a>\u2028\\\n\tשלום\x01";
  auto back = json::parseFirst(json::quote(mixed));
  ASSERT_TRUE(back.isOk());
  EXPECT_EQ(back.value().text, mixed);
}

// --- reformat --------------------------------------------------------------------------------

TEST(JsonReformat, Compact) {
  const struct {
    const char* name;
    std::string in;
    std::string want;
  } rows[] = {
      {"already compact", R"({"a":[1,2]})", R"({"a":[1,2]})"},
      {"spaces between tokens", " { \"a\" : [ 1 , 2 ] } ", R"({"a":[1,2]})"},
      {"tabs, line feeds and returns", "{\n\t\"a\":\r\n1\n}", R"({"a":1})"},
      {"spaces inside texts kept", R"([" a b ", "c :,{}[] "])", R"([" a b ","c :,{}[] "])"},
      {"HTML characters escaped in texts", R"(["<b>&"])", R"(["\u003cb\u003e\u0026"])"},
      {"separators escaped in texts", "[\"a\u2028b\u2029\"]", R"(["a\u2028b\u2029"])"},
      {"existing escapes kept as written", R"(["\n\u003C\"\/\u05d0"])",
       R"(["\n\u003C\"\/\u05d0"])"},
      {"escaped backslash before the closing quote", R"(["\\", "<"])", R"(["\\","\u003c"])"},
      {"escaped quote inside", R"(["a\" <", 1])", R"(["a\" \u003c",1])"},
      {"hebrew kept", "{\"כותרת\" : \"תשבץ\"}", "{\"כותרת\":\"תשבץ\"}"},
      {"keys escaped like texts", R"({"<k>" : 1})", R"({"\u003ck\u003e":1})"},
      {"numbers and literals kept", " [ -1.5e+3 , true , false , null ] ",
       "[-1.5e+3,true,false,null]"},
      {"lone literal", " null ", "null"},
      {"lone text", R"( "<" )", R"("\u003c")"},
      {"empty containers", "{ \"a\" : { } , \"b\" : [ ] }", R"({"a":{},"b":[]})"},
  };
  // Reformat is called with no indent here, which gives the compact form.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(json::reformat(r.in), r.want);
  }
}

// `depth` sets the starting level. The first bracket gets no leading spaces, but its items and its
// closing bracket are indented from that level, so "[1]" at depth 1 puts "1" after four spaces and
// "]" after two.
TEST(JsonReformat, Indented) {
  const struct {
    const char* name;
    std::string in;
    int depth;
    std::string want;
  } rows[] = {
      {"empty object", "{ }", 0, "{}"},
      {"empty list", "[\n]", 0, "[]"},
      {"scalar", " 5 ", 0, "5"},
      {"flat object", R"({"a":1,"b":"x"})", 0, "{\n  \"a\": 1,\n  \"b\": \"x\"\n}"},
      {"nested", R"({"a":1,"b":[],"c":{},"d":[1,{"e":null}]})", 0,
       "{\n  \"a\": 1,\n  \"b\": [],\n  \"c\": {},\n  \"d\": [\n    1,\n    {\n      \"e\": "
       "null\n    }\n  ]\n}"},
      {"text with brackets, commas and colons", R"({"a":"x, {y}: [z]"})", 0,
       "{\n  \"a\": \"x, {y}: [z]\"\n}"},
      {"starting one level deep", "[1]", 1, "[\n    1\n  ]"},
      {"HTML escapes as in compact form", R"(["<"])", 0, "[\n  \"\\u003c\"\n]"},
      {"old layout replaced", "{\n      \"a\"   :\n[ 1 ]}", 0, "{\n  \"a\": [\n    1\n  ]\n}"},
  };
  // Every row uses two spaces per level; only the starting depth varies.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(json::reformat(r.in, 2, r.depth), r.want);
  }
}

// --- Writer ----------------------------------------------------------------------------------

// The same document written compact and indented.
void writeSample(json::Writer& w) {
  // Uses every kind of writer call, including nested and empty containers, a raw object with loose
  // spacing and a "<" inside it, and an empty raw value that must come out as null. Every value
  // inside the object follows a key() call.
  w.beginObject();
  w.key("title").string("<תשבץ>");
  w.key("n").integer(-5);
  w.key("flags").beginArray().boolean(true).boolean(false).null().endArray();
  w.key("empty").beginArray().endArray();
  w.key("none").beginObject().endObject();
  w.key("nested").beginObject().key("k").beginArray().integer(1).endArray().endObject();
  w.key("raw").raw(R"({ "a" : [ 1 , "<" ] })");
  w.key("missing").raw("");
  w.endObject();
}

TEST(JsonWriter, CompactForm) {
  // A default Writer has indent 0, so the output is compact.
  json::Writer w;
  writeSample(w);
  // The compact form has no spaces outside strings. The raw object is squeezed and its "<"
  // escaped, and Hebrew stays as raw UTF-8.
  EXPECT_EQ(w.str(), R"({"title":"\u003cתשבץ\u003e","n":-5,"flags":[true,false,null],"empty":[],)"
                     R"("none":{},"nested":{"k":[1]},"raw":{"a":[1,"\u003c"]},"missing":null})");
}

TEST(JsonWriter, IndentedForm) {
  // With two spaces per level, the raw object is re-laid at its member's depth, so its items line
  // up with the writer's own.
  json::Writer w(2);
  writeSample(w);
  // Empty containers stay "{}" and "[]" on the key's line, and the text ends at the last brace
  // with no line break.
  EXPECT_EQ(w.str(),
            "{\n"
            "  \"title\": \"\\u003cתשבץ\\u003e\",\n"
            "  \"n\": -5,\n"
            "  \"flags\": [\n"
            "    true,\n"
            "    false,\n"
            "    null\n"
            "  ],\n"
            "  \"empty\": [],\n"
            "  \"none\": {},\n"
            "  \"nested\": {\n"
            "    \"k\": [\n"
            "      1\n"
            "    ]\n"
            "  },\n"
            "  \"raw\": {\n"
            "    \"a\": [\n"
            "      1,\n"
            "      \"\\u003c\"\n"
            "    ]\n"
            "  },\n"
            "  \"missing\": null\n"
            "}");
}

// Each row chains calls on a temporary Writer, which works because every call returns the writer
// itself, and take() then moves the text out. INT64_MIN is included because it is the one value
// whose negation overflows.
TEST(JsonWriter, Table) {
  const struct {
    const char* name;
    std::string got;
    std::string want;
  } rows[] = {
      {"lone integer", json::Writer().integer(7).take(), "7"},
      {"smallest integer", json::Writer().integer(INT64_MIN).take(), "-9223372036854775808"},
      {"lone text", json::Writer().string("a\"b").take(), R"("a\"b")"},
      {"lone true", json::Writer().boolean(true).take(), "true"},
      {"lone null", json::Writer().null().take(), "null"},
      {"empty raw is null", json::Writer().raw("").take(), "null"},
      {"raw text", json::Writer().raw(" \"&\" ").take(), R"("\u0026")"},
      {"empty object", json::Writer().beginObject().endObject().take(), "{}"},
      {"empty object, indented", json::Writer(2).beginObject().endObject().take(), "{}"},
      {"empty list, indented", json::Writer(2).beginArray().endArray().take(), "[]"},
      {"keys escaped", json::Writer().beginObject().key("<&>").integer(1).endObject().take(),
       R"({"\u003c\u0026\u003e":1})"},
      {"list of lists",
       json::Writer()
           .beginArray()
           .beginArray()
           .endArray()
           .beginArray()
           .integer(1)
           .endArray()
           .endArray()
           .take(),
       "[[],[1]]"},
      {"settings file form",
       json::Writer(2)
           .beginObject()
           .key("accepted")
           .boolean(true)
           .key("draft")
           .raw("{\"title\":\"a\", \"words\" : \"b\\n<c>\",\"showLen\":true,\"x\":[]}")
           .endObject()
           .take(),
       "{\n  \"accepted\": true,\n  \"draft\": {\n    \"title\": \"a\",\n    \"words\": "
       "\"b\\n\\u003cc\\u003e\",\n    \"showLen\": true,\n    \"x\": []\n  }\n}"},
      {"raw null in a list, indented",
       json::Writer(2).beginArray().raw("null").raw("[ ]").endArray().take(),
       "[\n  null,\n  []\n]"},
  };
  // Every row's output was built when the table was set up; the loop only compares the strings.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.got, r.want);
  }
}

// What the writer writes reads back as the same values.
TEST(JsonWriter, OutputReadsBack) {
  // Both layouts must read back as the same values.
  for (int indent : {0, 2}) {
    SCOPED_TRACE(indent);
    json::Writer w(indent);
    writeSample(w);
    // The whole output must parse as one value.
    auto back = json::parseFirst(w.str());
    ASSERT_TRUE(back.isOk()) << w.str();
    const json::Value& v = back.value();
    // The span check proves the writer emits no white space before or after its single value.
    EXPECT_EQ(raw(w.str(), v), w.str());  // one value, nothing after it
    // writeSample writes eight members.
    ASSERT_EQ(v.members.size(), 8u);
    // The escaped "<" and ">" decode back to the original title.
    EXPECT_EQ(v.members[0].second.text, "<תשבץ>");
    // The integer comes back as its written text, "-5".
    EXPECT_EQ(v.members[1].second.text, "-5");
    // Member 6 is the raw object. Its "<", escaped on the way out, decodes back to "<".
    EXPECT_EQ(v.members[6].second.members[0].second.items[1].text, "<");
    // Member 7 is the empty raw value, which was written as null.
    EXPECT_EQ(v.members[7].second.kind, Kind::kNull);
  }
}

}  // namespace
