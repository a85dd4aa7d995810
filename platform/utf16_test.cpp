// UTF-8 and UTF-16 conversion: tables of well-formed and ill-formed input, and every code point
// both ways.
#include "platform/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FromRow {
  const char* name;
  std::string in;
  std::u16string want;
};

TEST(Utf16FromUtf8, Table) {
  const FromRow rows[] = {
      {"empty", "", u""},
      {"ascii", "C:\\a b", u"C:\\a b"},
      {"nul is kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"hebrew", "תשבצים", u"תשבצים"},
      {"three bytes", "\xE2\x80\xA8", u"\u2028"},
      {"four bytes become a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
      {"two stray continuation bytes", "\x80\xBF", u"\uFFFD\uFFFD"},
      {"cut short at the end", "a\xD7", u"a\uFFFD"},
      {"cut short three-byte form", "\xE2\x80", u"\uFFFD"},
      {"cut short before ascii", "\xE2\x80z", u"\uFFFDz"},
      {"overlong two-byte form", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"overlong four-byte form", "\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above the last code point", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"bytes never used", "\xF5\xFE\xFF", u"\uFFFD\uFFFD\uFFFD"},
      {"maximal subparts, Unicode's example",
       "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       u"\u0061\uFFFD\uFFFD\uFFFD\u0062\uFFFD\u0063\uFFFD\uFFFD\u0064"},
      {"valid after invalid", "\xFF\xD7\x90", u"\uFFFD\u05D0"},
  };
  for (const FromRow& r : rows) {
    EXPECT_EQ(utf16::fromUtf8(r.in), r.want) << "row: " << r.name;
  }
}

struct ToRow {
  const char* name;
  std::u16string in;
  std::string want;
};

TEST(Utf16ToUtf8, Table) {
  const ToRow rows[] = {
      {"empty", u"", ""},
      {"ascii", u"C:\\Users", "C:\\Users"},
      {"hebrew", u"דנה", "דנה"},
      {"pair", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"lone high surrogate at the end", std::u16string{u'a', char16_t(0xD83D)}, "a\xEF\xBF\xBD"},
      {"lone high surrogate before a letter", std::u16string{char16_t(0xD83D), u'a'},
       "\xEF\xBF\xBD"
       "a"},
      {"lone low surrogate", std::u16string{char16_t(0xDE00), u'b'},
       "\xEF\xBF\xBD"
       "b"},
      {"reversed pair", std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"two high surrogates then a low one",
       std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
       "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"nul is kept", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const ToRow& r : rows) {
    EXPECT_EQ(utf16::toUtf8(r.in), r.want) << "row: " << r.name;
  }
}

// Every scalar value through both directions, against encodings written out here by hand.
TEST(Utf16, EveryCodePointBothWays) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string u8;
    std::u16string u16;
    if (cp < 0x80) {
      u8 = {char(cp)};
    } else if (cp < 0x800) {
      u8 = {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
    } else if (cp < 0x10000) {
      u8 = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
    } else {
      u8 = {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)),
            char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
    }
    if (cp < 0x10000) {
      u16 = {char16_t(cp)};
    } else {
      u16 = {char16_t(0xD800 + ((cp - 0x10000) >> 10)),
             char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF))};
    }
    ASSERT_EQ(utf16::fromUtf8(u8), u16) << "code point " << std::hex << uint32_t(cp);
    ASSERT_EQ(utf16::toUtf8(u16), u8) << "code point " << std::hex << uint32_t(cp);
  }
}

}  // namespace
