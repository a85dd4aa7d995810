// A reader's view of the saved Word document: LibreOffice (headless, with a profile of its own)
// converts the .docx files to PDF, pdftotext reads the text back, and pdftoppm renders the pages,
// which are kept under tests/artifacts/ for a person to look at and are checked here for the
// page's colours. These tests take several seconds and need soffice, pdftotext, pdfinfo and
// pdftoppm on the PATH; a missing tool fails them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "output/docx.h"
#include "output/test_zip_reader.h"

namespace {

namespace fs = std::filesystem;

// tests/artifacts/ of this source tree, or LEXORA_ARTIFACTS when set.
fs::path artifactsDir() {
  if (const char* env = std::getenv("LEXORA_ARTIFACTS"); env && *env) return env;
  return fs::path(__FILE__).parent_path().parent_path() / "tests" / "artifacts";
}

void appendChunk(std::string& png, std::string_view type, std::string_view data) {
  auto put32be = [&](uint32_t v) {
    for (int i = 3; i >= 0; --i) png.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  put32be(static_cast<uint32_t>(data.size()));
  std::string body = std::string(type) + std::string(data);
  png += body;
  put32be(static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// A 192 x 192 RGBA PNG: a green disc on a transparent ground, a colour that nothing else on the
// page uses, so that the rendered footer shows whether the picture was drawn.
constexpr std::array<unsigned char, 3> kDiscColour = {0x00, 0xA8, 0x6B};
std::string discPng() {
  const int n = 192;
  std::string raw;
  for (int y = 0; y < n; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < n; ++x) {
      const int dx = x - n / 2, dy = y - n / 2;
      const bool in = dx * dx + dy * dy <= (n / 2 - 4) * (n / 2 - 4);
      raw.push_back(static_cast<char>(kDiscColour[0]));
      raw.push_back(static_cast<char>(kDiscColour[1]));
      raw.push_back(static_cast<char>(kDiscColour[2]));
      raw.push_back(static_cast<char>(in ? 0xff : 0x00));
    }
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size,
           reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  packed.resize(size);
  std::string png = "\x89PNG\r\n\x1a\n";
  const std::string ihdr("\0\0\0\xc0\0\0\0\xc0\x08\x06\0\0\0", 13);  // 192 x 192, 8 bits, RGBA
  appendChunk(png, "IHDR", ihdr);
  appendChunk(png, "IDAT", packed);
  appendChunk(png, "IEND", "");
  return png;
}

// A small crossing puzzle: column 0 is at the right.
Puzzle holidayPuzzle(bool solution) {
  Puzzle p;
  p.Title = "מילים & \"ברכות\"";
  p.Grid = {
      {"ש", "ל", "ו", "ם", "", ""}, {"ב", "", "ר", "", "", ""},  {"ת", "ו", "ד", "ה", "", ""},
      {"", "", "", "ד", "", ""},    {"", "", "", "ס", "ו", "ף"},
  };
  p.Nums = {{1, 0, 2, 0, 0, 0},
            {0, 0, 0, 0, 0, 0},
            {3, 0, 0, 4, 0, 0},
            {0, 0, 0, 0, 0, 0},
            {0, 0, 0, 5, 0, 0}};
  p.Across = std::vector<Clue>{
      {1, "ברכה נפוצה", "4"},
      {3, "מילת הכרת טובה", "4"},
      {5, "ההפך מהתחלה, וגם המילה האחרונה של סיפור ארוך מאוד שאין לו שום כוונה להיגמר בשורה אחת",
       "3"}};
  p.Down = std::vector<Clue>{
      {1, "יום המנוחה", "3"}, {2, "פרח ריחני", "3"}, {4, "צמח של סוכות <ארבעת המינים>", "3"}};
  p.ShowLen = true;
  p.Solution = solution;
  return p;
}

struct Rgb {
  int r, g, b;
};

// A binary PPM (P6) image.
struct Image {
  int width = 0, height = 0;
  std::string pixels;
  Rgb at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {static_cast<unsigned char>(pixels[i]), static_cast<unsigned char>(pixels[i + 1]),
            static_cast<unsigned char>(pixels[i + 2])};
  }
  // How many pixels in rows [y0, y1) lie within `tolerance` of `c` on every channel.
  int countNear(Rgb c, int tolerance, int y0, int y1) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
      for (int x = 0; x < width; ++x) {
        const Rgb p = at(x, y);
        if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
            std::abs(p.b - c.b) <= tolerance) {
          ++n;
        }
      }
    }
    return n;
  }
  // The largest x of a pixel in rows [y0, y1) within `tolerance` of `c`, or -1.
  int rightmost(Rgb c, int tolerance, int y0, int y1) const {
    int best = -1;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
      for (int x = width - 1; x > best; --x) {
        const Rgb p = at(x, y);
        if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
            std::abs(p.b - c.b) <= tolerance) {
          best = x;
          break;
        }
      }
    }
    return best;
  }
};

Image readPpm(const fs::path& path) {
  const std::string s = ziptest::readFile(path);
  Image img;
  size_t at = 0;
  auto token = [&]() {
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    const size_t start = at;
    while (at < s.size() && !std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    return s.substr(start, at - start);
  };
  if (token() != "P6") throw std::runtime_error("not a P6 image: " + path.string());
  img.width = std::stoi(token());
  img.height = std::stoi(token());
  if (token() != "255") throw std::runtime_error("not 8 bits: " + path.string());
  ++at;
  img.pixels = s.substr(at);
  if (img.pixels.size() != static_cast<size_t>(img.width) * img.height * 3) {
    throw std::runtime_error("short image: " + path.string());
  }
  return img;
}

// Converts every .docx in `dir` to PDF in one LibreOffice run with its own profile.
void convertWithLibreOffice(const fs::path& dir, const std::vector<fs::path>& docs) {
  int status = 0;
  const std::string which = ziptest::runCommand("command -v soffice", status);
  ASSERT_EQ(status, 0) << "soffice is not installed (Debian package libreoffice-writer-nogui)";
  std::string cmd =
      "cd " + ziptest::quote(dir.string()) +
      " && timeout 300 soffice -env:UserInstallation=file://" + (dir / "profile").string() +
      " --headless --norestore --convert-to pdf --outdir " + ziptest::quote(dir.string());
  for (const fs::path& d : docs) cmd += " " + ziptest::quote(d.string());
  const std::string out = ziptest::runCommand(cmd + " 2>&1", status);
  ASSERT_EQ(status, 0) << out;
  for (const fs::path& d : docs) {
    fs::path pdf = d;
    pdf.replace_extension(".pdf");
    ASSERT_TRUE(fs::exists(pdf)) << "no PDF for " << d << ":\n" << out;
  }
}

int pageCount(const fs::path& pdf) {
  int status = 0;
  const std::string info =
      ziptest::runCommand("pdfinfo " + ziptest::quote(pdf.string()) + " 2>&1", status);
  EXPECT_EQ(status, 0) << info;
  const size_t at = info.find("Pages:");
  if (at == std::string::npos) return -1;
  return std::atoi(info.c_str() + at + 6);
}

// Drops what the reading order of mixed Hebrew, Latin and digits leaves in pdftotext's output:
// the directional marks and embeddings it adds (U+200E, U+200F, U+202A to U+202E), white space
// and parentheses (a "(4)" after Hebrew comes out as "()4"). Needles are normalized the same way.
std::string normalize(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = s[i];
    if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80) {
      const unsigned char d = s[i + 2];
      if (d == 0x8E || d == 0x8F || (d >= 0xAA && d <= 0xAE)) {
        i += 2;
        continue;
      }
    }
    if (std::isspace(c) || c == '(' || c == ')') continue;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// The text of one page (1-based), as pdftotext reads it, normalized.
std::string pageText(const fs::path& pdf, int page) {
  int status = 0;
  const std::string n = std::to_string(page);
  const std::string text = ziptest::runCommand(
      "pdftotext -enc UTF-8 -f " + n + " -l " + n + " " + ziptest::quote(pdf.string()) + " -",
      status);
  EXPECT_EQ(status, 0);
  return normalize(text);
}

bool holds(const std::string& text, std::string_view needle) {
  return text.find(normalize(needle)) != std::string::npos;
}

// Renders each page to `stem`-N.png under the artifacts folder for a person to look at, and to
// a PPM in `dir` for the colour checks; returns the PPM images.
std::vector<Image> renderPages(const fs::path& pdf, const fs::path& dir, const std::string& stem,
                               int pages) {
  const fs::path artifacts = artifactsDir();
  fs::create_directories(artifacts);
  int status = 0;
  std::string out =
      ziptest::runCommand("pdftoppm -r 80 -png " + ziptest::quote(pdf.string()) + " " +
                              ziptest::quote((artifacts / stem).string()) + " 2>&1",
                          status);
  EXPECT_EQ(status, 0) << out;
  out = ziptest::runCommand("pdftoppm -r 100 " + ziptest::quote(pdf.string()) + " " +
                                ziptest::quote((dir / stem).string()) + " 2>&1",
                            status);
  EXPECT_EQ(status, 0) << out;
  std::vector<Image> images;
  for (int i = 1; i <= pages; ++i) {
    images.push_back(readPpm(dir / (stem + "-" + std::to_string(i) + ".ppm")));
  }
  return images;
}

class SlowLibreOffice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ziptest::TempDir();
    const fs::path withSolution = dir_->path() / "solution.docx";
    const fs::path puzzleOnly = dir_->path() / "puzzle.docx";
    // The first document carries a picture of a known colour; the second the program's own emblem.
    Result<std::string> a = buildDocx(holidayPuzzle(true), "מילים  ברכות", discPng());
    Result<std::string> b = buildDocx(holidayPuzzle(false), "מילים  ברכות");
    ASSERT_TRUE(a.isOk() && b.isOk());
    ziptest::writeFile(withSolution, a.value());
    ziptest::writeFile(puzzleOnly, b.value());
    // The saved documents also go to the artifacts folder, to open by hand.
    fs::create_directories(artifactsDir());
    ziptest::writeFile(artifactsDir() / "docx-solution.docx", a.value());
    convertWithLibreOffice(dir_->path(), {withSolution, puzzleOnly});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static fs::path pdf(const char* stem) { return dir_->path() / (std::string(stem) + ".pdf"); }
  static ziptest::TempDir* dir_;
};
ziptest::TempDir* SlowLibreOffice::dir_ = nullptr;

TEST_F(SlowLibreOffice, PuzzlePageShowsTitleSubtitleAndClues) {
  ASSERT_EQ(pageCount(pdf("puzzle")), 1);
  const std::string text = pageText(pdf("puzzle"), 1);
  for (const char* want :
       {"מילים & \"ברכות\"", "6 הגדרות · מאוזן ומאונך", "מאוזן", "מאונך", "ברכה נפוצה (4)",
        "מילת הכרת טובה (4)", "ההפך מהתחלה, וגם המילה האחרונה", "שום כוונה להיגמר בשורה אחת (3)",
        "יום המנוחה (3)", "פרח ריחני (3)", "צמח של סוכות <ארבעת המינים> (3)",
        "התשבץ נוצר בחינם בתוכנה של", "Halvenor\" · halvenor.com"}) {
    EXPECT_TRUE(holds(text, want)) << "missing \"" << want << "\" in:\n" << text;
  }
  EXPECT_FALSE(holds(text, "פתרון")) << text;
}

TEST_F(SlowLibreOffice, SolutionPageFollowsOnAPageOfItsOwn) {
  ASSERT_EQ(pageCount(pdf("solution")), 2);
  const std::string first = pageText(pdf("solution"), 1);
  const std::string second = pageText(pdf("solution"), 2);
  EXPECT_TRUE(holds(first, "ברכה נפוצה (4)")) << first;
  EXPECT_FALSE(holds(first, "פתרון")) << first;
  EXPECT_TRUE(holds(second, "פתרון: מילים & \"ברכות\"")) << second;
  EXPECT_TRUE(holds(second, "התשבץ המלא")) << second;
  EXPECT_FALSE(holds(second, "ברכה נפוצה")) << "clues on the solution page:\n" << second;
  EXPECT_FALSE(holds(second, "מאוזן")) << "clues on the solution page:\n" << second;
  EXPECT_TRUE(holds(second, "Halvenor")) << "no footer on page 2:\n" << second;
}

TEST_F(SlowLibreOffice, PagesShowTheColoursAndTheFooterPicture) {
  const std::vector<Image> pages = renderPages(pdf("solution"), dir_->path(), "docx-solution", 2);
  renderPages(pdf("puzzle"), dir_->path(), "docx-puzzle", 1);
  ASSERT_EQ(pages.size(), 2u);
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const Image& img = pages[i];
    const int footerTop = img.height * 9 / 10;
    // The emblem is drawn in the footer, and nowhere else.
    const Rgb disc{kDiscColour[0], kDiscColour[1], kDiscColour[2]};
    EXPECT_GT(img.countNear(disc, 24, footerTop, img.height), 100);
    EXPECT_EQ(img.countNear(disc, 24, 0, footerTop), 0);
    // Gold: the subtitle and the square numbers above the footer.
    EXPECT_GT(img.countNear({0xB9, 0x83, 0x18}, 40, 0, footerTop), 20);
    // Navy: the title and the square borders.
    EXPECT_GT(img.countNear({0x0B, 0x1D, 0x49}, 40, 0, footerTop), 200);
  }
  // Hebrew stands flush right: below the grid, the across heading (gold) and the clue numbers
  // (navy) reach the right margin (1000 twips of the page's 11906).
  const Image& first = pages[0];
  const int band0 = first.height * 33 / 100, band1 = first.height / 2;
  const int margin = first.width * (11906 - 1000) / 11906;
  EXPECT_GT(first.rightmost({0xB9, 0x83, 0x18}, 40, band0, band1), margin - first.width / 40);
  EXPECT_GT(first.rightmost({0x0B, 0x1D, 0x49}, 40, band0, band1), margin - first.width / 40);
  // Only the solution page shades its letter squares pale gold.
  EXPECT_EQ(pages[0].countNear({0xF6, 0xE3, 0xA6}, 6, 0, pages[0].height), 0);
  EXPECT_GT(pages[1].countNear({0xF6, 0xE3, 0xA6}, 6, 0, pages[1].height), 5000);
}

}  // namespace
