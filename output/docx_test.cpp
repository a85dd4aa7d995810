/*
 * Tests that buildDocx packs a puzzle into a Word package of eight Deflate entries in a fixed
 * order, read back with the strict ziptest reader. Entries are checked by index against
 * kEntryNames, against the docx layout functions, against exact XML strings and against the
 * picture bytes. Further tests show that only document.xml changes with a solution page, and that
 * the core title is the escaped title argument while the pages keep the full puzzle title.
 * Python's zipfile module then re-reads every entry and parses every XML part.
 */
#include "output/docx.h"

#include <gtest/gtest.h>

#include <random>

#include "host/output.h"
#include "output/docx_layout.h"
#include "output/test_zip_reader.h"
#include "service/assets.h"

namespace {

// Tests index entries by position, so this order fixes the indexes: 2 is the core properties, 5
// the document, 6 the footer and 7 the picture; the first seven are the XML and rels parts.
const char* const kEntryNames[] = {
    "[Content_Types].xml",
    "_rels/.rels",
    "docProps/core.xml",
    "word/_rels/document.xml.rels",
    "word/_rels/footer1.xml.rels",
    "word/document.xml",
    "word/footer1.xml",
    "word/media/emblem.png",
};

// A 3 by 4 grid whose clue numbers 1 and 2 match Nums at row 0, columns 0 and 3; `solution` only
// sets the flag that adds a solution page.
Puzzle samplePuzzle(bool solution) {
  Puzzle p;
  p.Title = "חגי תשרי";
  p.Grid = {{"ש", "ו", "פ", "ר"}, {"", "", "", "א"}, {"", "", "", "ש"}};
  p.Nums = {{1, 0, 0, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}};
  p.Across = std::vector<Clue>{{1, "תוקעים בו", "4"}};
  p.Down = std::vector<Clue>{{2, "ראש השנה, בקיצור", "3"}};
  p.ShowLen = true;
  p.Solution = solution;
  return p;
}

// Bytes that stand in for a picture: the package must carry them unchanged, whatever they are.
std::string pictureBytes() {
  // The fixed seed makes every call return the same 6008 bytes (8 header bytes plus 6000 random
  // ones), so two separate calls compare equal; random bytes hardly compress.
  std::mt19937 gen(42);
  std::string s = "\x89PNG\r\n\x1a\n";
  for (int i = 0; i < 6000; ++i) s.push_back(static_cast<char>(gen() & 0xff));
  return s;
}

// A failed Result becomes an exception carrying its message, and ziptest::read throws on any
// structural fault, so either one fails the test.
ziptest::Archive build(const Puzzle& p, std::string_view title, std::string_view emblem) {
  Result<std::string> bytes = buildDocx(p, title, emblem);
  if (!bytes.isOk()) throw std::runtime_error(bytes.error().message);
  return ziptest::read(bytes.value());
}

// The title goes in already escaped; the creator text is fixed.
std::string coreXML(std::string_view escapedTitle) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<cp:coreProperties "
         "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
         std::string(escapedTitle) +
         "</dc:title><dc:creator>Lexora של Halvenor</dc:creator></cp:coreProperties>";
}

// Run with and without a solution page: method 8 is Deflate, zero time and date, no extra fields
// or comments, and no folder entries.
TEST(DocxPackage, EightDeflatedEntriesInOrderWithoutTimes) {
  for (bool solution : {false, true}) {
    SCOPED_TRACE(solution ? "with solution" : "without solution");
    const ziptest::Archive a = build(samplePuzzle(solution), "חגי תשרי", pictureBytes());
    ASSERT_EQ(a.entries.size(), 8u);
    EXPECT_EQ(a.commentLength, 0);
    for (size_t i = 0; i < 8; ++i) {
      const ziptest::Entry& e = a.entries[i];
      EXPECT_EQ(e.name, kEntryNames[i]);
      EXPECT_EQ(e.method, 8) << e.name;
      EXPECT_EQ(e.time, 0) << e.name;
      EXPECT_EQ(e.date, 0) << e.name;
      EXPECT_EQ(e.localExtraLength, 0) << e.name;
      EXPECT_EQ(e.centralExtraLength, 0) << e.name;
      EXPECT_EQ(e.commentLength, 0) << e.name;
      EXPECT_NE(e.name.back(), '/') << "directory entry";
    }
  }
}

// The plain title needs no escaping, so the expected core part can use it as it stands.
TEST(DocxPackage, EntriesHoldTheLayoutPartsAndThePictureUnchanged) {
  const Puzzle p = samplePuzzle(true);
  const std::string picture = pictureBytes();
  const ziptest::Archive a = build(p, "חגי תשרי", picture);
  ASSERT_EQ(a.entries.size(), 8u);
  EXPECT_EQ(a.entries[5].data, docx::documentXML(p));
  EXPECT_EQ(a.entries[6].data, docx::footerXML());
  EXPECT_EQ(a.entries[7].data, picture);
  EXPECT_EQ(a.entries[2].data, coreXML("חגי תשרי"));
}

// Without an emblem argument the package carries the bundled emblem from assets.
TEST(DocxPackage, TheEmbeddedEmblemIsStoredAsItIs) {
  Result<std::string> bytes = buildDocx(samplePuzzle(false), "תשבץ");
  ASSERT_TRUE(bytes.isOk()) << bytes.error().message;
  const ziptest::Archive a = ziptest::read(bytes.value());
  ASSERT_EQ(a.entries.size(), 8u);
  EXPECT_EQ(a.entries[7].data, assets::emblemPng());
}

TEST(DocxPackage, FixedPartsAreExact) {
  // An empty emblem still gives eight entries; the fixed parts below depend neither on the title
  // nor on the picture.
  const ziptest::Archive a = build(samplePuzzle(false), "x", "");
  ASSERT_EQ(a.entries.size(), 8u);
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
  EXPECT_EQ(a.entries[0].data,
            decl +
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" "
                "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/"
                "vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>"
                "<Override PartName=\"/docProps/core.xml\" "
                "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                "</Types>");
  const std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  const std::string rt = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  EXPECT_EQ(a.entries[1].data,
            decl + rels + "<Relationship Id=\"rId1\" Type=\"" + rt +
                "officeDocument\" Target=\"word/document.xml\"/>"
                "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
                "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
                "</Relationships>");
  // Relationship targets are relative to word/, so "footer1.xml" and "media/emblem.png" resolve to
  // the entries listed in kEntryNames.
  EXPECT_EQ(a.entries[3].data, decl + rels + "<Relationship Id=\"rIdFooter\" Type=\"" + rt +
                                   "footer\" Target=\"footer1.xml\"/></Relationships>");
  EXPECT_EQ(a.entries[4].data, decl + rels + "<Relationship Id=\"rIdEmblem\" Type=\"" + rt +
                                   "image\" Target=\"media/emblem.png\"/></Relationships>");
}

// Both builds call pictureBytes separately, which only compare equal because its seed is fixed.
TEST(DocxPackage, OnlyTheDocumentDiffersWithASolutionPage) {
  const ziptest::Archive without = build(samplePuzzle(false), "t", pictureBytes());
  const ziptest::Archive with = build(samplePuzzle(true), "t", pictureBytes());
  ASSERT_EQ(without.entries.size(), 8u);
  ASSERT_EQ(with.entries.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(without.entries[i].name, with.entries[i].name);
    if (i == 5) {
      EXPECT_NE(without.entries[i].data, with.entries[i].data);
    } else {
      EXPECT_EQ(without.entries[i].data, with.entries[i].data) << kEntryNames[i];
    }
  }
}

// '&' becomes "&amp;" and the apostrophe "&#39;"; the double space is kept.
TEST(DocxPackage, CoreTitleIsTheGivenNameEscaped) {
  struct Row {
    const char* label;
    std::string title, want;
  };
  const Row table[] = {
      {"plain", "שופר  לולב", "שופר  לולב"},
      {"ampersand", "מים & אש", "מים &amp; אש"},
      {"apostrophe", "צ'יפס", "צ&#39;יפס"},
      {"the name of an empty title", "תשבץ", "תשבץ"},
  };
  for (const Row& r : table) {
    const ziptest::Archive a = build(samplePuzzle(false), r.title, "");
    ASSERT_EQ(a.entries.size(), 8u);
    EXPECT_EQ(a.entries[2].data, coreXML(r.want)) << r.label;
  }
}

// As the export operation calls it: the core title is the file name made from the puzzle's title,
// while the pages show the title itself.
TEST(DocxPackage, CoreTitleIsTheFileNameOfThePuzzleTitle) {
  // Each of these letters is two bytes in UTF-8, so the 61 letters take 122 bytes and the first 60
  // code points are substr(0, 120).
  const std::string sixtyOne = "אבגדהוזחטיכלמנסעפצקרשת" + std::string("אבגדהוזחטיכלמנסעפצקרשת") +
                               "אבגדהוזחטיכלמנסעפ";  // 22 + 22 + 17 = 61 letters
  struct Row {
    const char* label;
    std::string title, wantCore;
  };
  const Row table[] = {
      {"colon and question mark dropped", "שאלה: מה?", "שאלה מה"},
      {"more than 60 code points cut", sixtyOne, sixtyOne.substr(0, 120)},
      {"empty title", "", "תשבץ"},
      {"ampersand escaped", "מים & אש", "מים &amp; אש"},
  };
  for (const Row& r : table) {
    Puzzle p = samplePuzzle(false);
    p.Title = r.title;
    // The core title comes from fileName, as in the export, while the page title still comes from
    // p.Title.
    const ziptest::Archive a = build(p, fileName(p.Title), "");
    ASSERT_EQ(a.entries.size(), 8u);
    EXPECT_EQ(a.entries[2].data, coreXML(r.wantCore)) << r.label;
    // An empty title would only look for "></w:t>", which proves nothing.
    if (!r.title.empty()) {
      EXPECT_NE(a.entries[5].data.find(">" + docx::escape(r.title) + "</w:t>"), std::string::npos)
          << r.label << ": the page title is not the full title";
    }
  }
}

TEST(DocxPackage, PagesKeepTheFullTitleWhateverTheDocumentTitle) {
  Puzzle p = samplePuzzle(false);
  // "שאלה: מה? " is 10 code points, plus 70 gives 80.
  p.Title = "שאלה: מה? " + std::string(70, 'x');  // characters a file name cannot hold, 80 long
  // 8 plus 52 gives 60 code points, the length that fileName keeps.
  const ziptest::Archive a = build(p, "שאלה מה " + std::string(52, 'x'), "");
  EXPECT_NE(a.entries[5].data.find(">" + p.Title + "</w:t>"), std::string::npos);
  EXPECT_NE(a.entries[2].data.find("<dc:title>שאלה מה " + std::string(52, 'x') + "</dc:title>"),
            std::string::npos);
}

TEST(DocxPackage, PythonReadsEveryEntryAndEveryXmlPart) {
  Puzzle p = samplePuzzle(true);
  // XML special characters and the control characters \x01 and \x02 must all leave the parts
  // parseable by Python's XML parser.
  p.Title = "<&'\"> \x01 כותרת";
  (*p.Across)[0].Text = "\x02<רמז>&";
  const std::string picture = pictureBytes();
  Result<std::string> bytes = buildDocx(p, "x&y", picture);
  ASSERT_TRUE(bytes.isOk());
  ziptest::TempDir dir;
  const auto path = dir.path() / "t.docx";
  ziptest::writeFile(path, bytes.value());

  int status = 0;
  // `true` also asks for an "xml ok" line for each .xml and .rels entry.
  const std::string listing = ziptest::listWithPython(path, true, status);
  ASSERT_EQ(status, 0) << listing;
  const ziptest::Archive a = ziptest::read(bytes.value());
  std::string want;
  for (const ziptest::Entry& e : a.entries) {
    // Python shows DOS date and time 0 as 1980,0,0,0,0,0; the sizes come from our own reader, so
    // both readers must agree.
    want += e.name + "\t8\t1980,0,0,0,0,0\t0\tFalse\t" + std::to_string(e.data.size()) + "\n";
  }
  want += "testzip None\ncomment 0\n";
  // Only the first seven entries end in .xml or .rels; the picture gets no line.
  for (size_t i = 0; i < 7; ++i) want += std::string("xml ok ") + kEntryNames[i] + "\n";
  EXPECT_EQ(listing, want);
}

}  // namespace
