/*
 * Tests page filling, the base64 encoder and the embedded pictures. The fill tests run the real
 * editor and print templates, checking that no double-underscore placeholder of capital letters is
 * left, except "__PUZZLE__" in the print page. The picture test reads the image format headers
 * directly.
 */
#include "service/page.h"

#include <gtest/gtest.h>

#include <regex>

#include "service/assets.h"
#include "service/base64.h"

namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // Searching again from at + 1 counts overlapping hits, so "aa" occurs twice in "aaa".
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// It has 48 characters, the same length as the second token used in the print page test.
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> rows[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(base64(in), out) << in;
}

TEST(Fill, ReplacesInOrderAndEveryOccurrence) {
  EXPECT_EQ(fill("__TOKEN__ __TOKEN__ __TITLE__ __VERSION__ __PUZZLE__", kToken),
            kToken + " " + kToken + " Lexora 1.0.0 __PUZZLE__");
  EXPECT_EQ(fill("__CREDITJSON__", kToken),
            "\"התשבץ נוצר בחינם בתוכנה של \\\"Halvenor\\\" · halvenor.com\"");
}

TEST(Fill, EditorPageIsCompleteWithTheTokenOnce) {
  std::string page = fill(assets::editorTemplate(), kToken);
  EXPECT_FALSE(std::regex_search(page, std::regex("__[A-Z]+__"))) << "no placeholder is left";
  EXPECT_EQ(count(page, kToken), 1u);
  std::string emblem = "data:image/png;base64," + base64(assets::emblemPng());
  std::string logo = "data:image/webp;base64," + base64(assets::logoWebp());
  // These counts tie the test to how many times the editor template uses each picture.
  EXPECT_EQ(count(page, emblem), 4u);
  EXPECT_EQ(count(page, logo), 2u);
  EXPECT_EQ(count(page, "<title>Lexora | Halvenor</title>"), 1u);
  EXPECT_EQ(count(page, "גרסה 1.0.0."), 1u);
  EXPECT_NE(page.find(std::string(assets::sheetScript())), std::string::npos);
  EXPECT_NE(page.find(std::string(assets::sheetStyle())), std::string::npos);
  EXPECT_EQ(page.find("@@PAGE_SCRIPTS@@"), std::string::npos) << "page scripts are inlined";
}

TEST(Fill, PrintPageHoldsOnlyThePuzzlePlaceholderAndNoToken) {
  std::string page = fill(assets::printTemplate(), kToken);
  std::smatch m;
  std::string rest = page;
  std::vector<std::string> found;
  while (std::regex_search(rest, m, std::regex("__[A-Z]+__"))) {
    found.push_back(m.str());
    rest = m.suffix();
  }
  EXPECT_EQ(found, std::vector<std::string>{"__PUZZLE__"});
  EXPECT_EQ(count(page, kToken), 0u);
  // Filling with another token of the same length must give the same page.
  EXPECT_EQ(fill(assets::printTemplate(), std::string(48, '1')), page)
      << "the print page does not depend on the token";
}

TEST(Assets, PicturesHaveTheirFormatsAndSizes) {
  std::string_view png = assets::emblemPng();
  // The 33 bytes cover the signature and the whole first chunk. Its width and height sit at
  // offsets 16 and 20 as big-endian numbers, with the bit depth at 24 and the colour type at 25.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 192u);
  EXPECT_EQ(be32(20), 192u);
  EXPECT_EQ(png[24], 8) << "8 bits per channel";
  EXPECT_EQ(png[25], 6) << "RGBA";
  std::string_view webp = assets::logoWebp();
  // The 30 bytes cover the RIFF header and the VP8X chunk, whose flags sit at offset 20 and whose
  // 24-bit little-endian fields at 24 and 27 hold the width and height minus one.
  ASSERT_GT(webp.size(), 30u);
  EXPECT_EQ(webp.substr(0, 4), "RIFF");
  EXPECT_EQ(webp.substr(8, 8), "WEBPVP8X");
  EXPECT_TRUE(webp[20] & 0x10) << "alpha flag";
  auto le24 = [&](std::size_t at) {
    return static_cast<unsigned char>(webp[at]) | (static_cast<unsigned char>(webp[at + 1]) << 8) |
           (static_cast<unsigned char>(webp[at + 2]) << 16);
  };
  EXPECT_EQ(le24(24) + 1, 800);
  EXPECT_EQ(le24(27) + 1, 762);
}

}  // namespace
