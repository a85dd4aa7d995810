/*
 * Unit tests for the Word document writer in docx. Most checks compare its output with XML spelled
 * out independently by the helpers R, B, clueParagraph, letterCell620 and number170. The tests
 * build up step by step: grid measures and text escaping first, then single runs, the grid table,
 * clue columns, whole pages, and finally the document and footer parts. Expected strings are made
 * by joining the helpers in the exact order the writer must emit them, so any change to element
 * order, attributes or white space fails a comparison. samplePuzzle and gridOf supply the puzzles,
 * and each test edits its own copy.
 */
#include "output/docx_layout.h"

#include <gtest/gtest.h>

#include "service/assets.h"

namespace {

using docx::GridMeasures;

// Counts the non-overlapping occurrences of `needle` in `hay`.
size_t count(std::string_view hay, std::string_view needle) {
  // The search resumes just past each match, so matches never overlap: "aa" occurs twice in
  // "aaaa", not three times.
  size_t n = 0;
  for (size_t at = hay.find(needle); at != std::string_view::npos;
       at = hay.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

// The expected run, spelled out independently of the code under test.
std::string R(std::string_view text, int size, bool bold, std::string_view colour) {
  // The text goes in unescaped, so callers pass text that is already escaped, such as "עיר &amp;
  // נמל". Bold adds both w:b and w:bCs, and the size is written to both w:sz and w:szCs.
  std::string s = "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"David\"/>";
  if (bold) s += "<w:b/><w:bCs/>";
  s += "<w:color w:val=\"" + std::string(colour) + "\"/><w:sz w:val=\"" + std::to_string(size) +
       "\"/><w:szCs w:val=\"" + std::to_string(size) + "\"/><w:rtl/></w:rPr>" +
       "<w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>";
  return s;
}

// In a right-to-left paragraph Word and LibreOffice read "left" in w:jc and w:ind as the start
// of the line, the right edge of the page. The paragraphs that stand flush right (square numbers,
// clue headings, clues) are therefore written with "left", and the clues' hanging indent with
// w:left; the rendered pages of the LibreOffice test show them on the right.

// The expected block paragraph.
std::string B(int after, std::string_view align, std::string_view content) {
  // Every block paragraph has no space before it, the given space after, and single automatic line
  // spacing of 240.
  return "<w:p><w:pPr><w:bidi/><w:spacing w:before=\"0\" w:after=\"" + std::to_string(after) +
         "\" w:line=\"240\" w:lineRule=\"auto\"/><w:jc w:val=\"" + std::string(align) +
         "\"/></w:pPr>" + std::string(content) + "</w:p>";
}

// Square [0][1] is empty but carries number 5, which the grid tests expect to be dropped. Two
// across clues and one down clue make the subtitle count of 3.
Puzzle samplePuzzle() {
  Puzzle p;
  p.Title = "חגים";
  p.Grid = {{"א", ""}, {"ב", "ג"}};
  p.Nums = {{1, 5}, {0, 2}};
  p.Across = std::vector<Clue>{{1, "ראשון", "1"}, {2, "שני", ""}};
  p.Down = std::vector<Clue>{{1, "למטה", "2"}};
  p.ShowLen = true;
  return p;
}

// Every square holds a letter and only square [0][0] is numbered, so the table has exactly one
// number run and rows × cols letter runs.
Puzzle gridOf(size_t rows, size_t cols) {
  Puzzle p;
  p.Grid.assign(rows, std::vector<std::string>(cols, "א"));
  p.Nums.assign(rows, std::vector<int64_t>(cols, 0));
  p.Nums[0][0] = 1;
  p.Across = std::vector<Clue>{{1, "x", "1"}};
  return p;
}

// ---- grid measures ------------------------------------------------------------------------

TEST(DocxGridMeasures, FollowTheIntegerRules) {
  // Each row pairs a size with the expected measures, in the order square, number, letter,
  // numberLine. A 12×12 grid gets the same values as 2×2, so 620 is the cap. 30×2 matches 30×30
  // while 2×30 gets 323, so the row count binds harder than the column count: 253 × 30 = 7590 and
  // 323 × 30 = 9690.
  struct Row {
    size_t rows, cols;
    GridMeasures want;
  };
  const Row table[] = {
      {2, 2, {620, 15, 31, 170}},   {13, 13, {584, 14, 29, 160}}, {30, 30, {253, 10, 14, 120}},
      {2, 30, {323, 10, 16, 120}},  {30, 2, {253, 10, 14, 120}},  {12, 12, {620, 15, 31, 170}},
      {15, 15, {506, 12, 25, 140}}, {20, 10, {380, 10, 19, 120}}, {10, 20, {485, 12, 24, 140}},
      {16, 16, {475, 11, 23, 130}},
  };
  for (const Row& r : table) {
    EXPECT_EQ(docx::gridMeasures(r.rows, r.cols), r.want) << r.rows << " x " << r.cols;
  }
}

// Sweeps all 841 sizes from 2×2 to 30×30 and holds each measure to its range. The two products tie
// the square size to both grid dimensions. For example, 20×10 gives 380 × 20 = 7600, exactly the
// row bound.
TEST(DocxGridMeasures, StayInTheirRangesOverEveryValidSize) {
  for (size_t rows = 2; rows <= 30; ++rows) {
    for (size_t cols = 2; cols <= 30; ++cols) {
      const GridMeasures m = docx::gridMeasures(rows, cols);
      SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(cols));
      EXPECT_GE(m.square, 253);
      EXPECT_LE(m.square, 620);
      EXPECT_LE(m.square * static_cast<int>(cols), 9706);
      EXPECT_LE(m.square * static_cast<int>(rows), 7600);
      EXPECT_GE(m.number, 10);
      EXPECT_LE(m.number, 15);
      EXPECT_GE(m.letter, 14);
      EXPECT_LE(m.letter, 31);
      // The number line height follows the number size: 15 gives 170 and 10 gives 120.
      EXPECT_EQ(m.numberLine, 10 * m.number + 20);
    }
  }
}

// A 0×0 grid must fall back to the largest measures, the same as 2×2, instead of dividing by a
// zero dimension.
TEST(DocxGridMeasures, AnEmptyGridDoesNotDivideByZero) {
  EXPECT_EQ(docx::gridMeasures(0, 0), (GridMeasures{620, 15, 31, 170}));
}

// The measures reach every place of the grid table that uses them.
TEST(DocxGridTable, WritesTheMeasuresWhereTheyBelong) {
  // Same sizes as the measure table, but checked in the written XML rather than in the returned
  // struct.
  struct Row {
    size_t rows, cols;
    int square, number, letter, line;
  };
  const Row table[] = {{2, 2, 620, 15, 31, 170},
                       {13, 13, 584, 14, 29, 160},
                       {30, 30, 253, 10, 14, 120},
                       {2, 30, 323, 10, 16, 120}};
  for (const Row& r : table) {
    SCOPED_TRACE(std::to_string(r.rows) + " x " + std::to_string(r.cols));
    const Puzzle p = gridOf(r.rows, r.cols);
    const std::string sq = std::to_string(r.square);
    const std::string xml = docx::gridTable(p, true);
    // This line and the next together require every gridCol to carry the square width, with no
    // other width anywhere.
    EXPECT_EQ(count(xml, "<w:gridCol w:w=\"" + sq + "\"/>"), r.cols);
    EXPECT_EQ(count(xml, "<w:gridCol "), r.cols);
    EXPECT_EQ(count(xml, "<w:trHeight w:val=\"" + sq + "\" w:hRule=\"exact\"/>"), r.rows);
    EXPECT_EQ(count(xml, "<w:tr>"), r.rows);
    EXPECT_EQ(count(xml, "<w:tcW w:w=\"" + sq + "\" w:type=\"dxa\"/>"), r.rows * r.cols);
    // Only one paragraph uses an exact line height, because gridOf numbers only one square.
    EXPECT_EQ(count(xml, "w:line=\"" + std::to_string(r.line) + "\" w:lineRule=\"exact\""), 1u);
    EXPECT_EQ(count(xml, R("1", r.number, true, "B98318")), 1u);
    // Every square gets a letter run at the letter size because the solution flag is true.
    EXPECT_EQ(count(xml, R("א", r.letter, true, "0B1D49")), r.rows * r.cols);
  }
}

// ---- escaping and runs --------------------------------------------------------------------

TEST(DocxEscape, ReplacesTheFiveCharactersAndKeepsTheRest) {
  // The apostrophe becomes &#39; and the double quote &#34;. An existing entity is not recognised
  // and is escaped again. Hebrew, white space, control characters that XML allows, and valid
  // multi-byte UTF-8 pass through unchanged.
  struct Row {
    const char* label;
    std::string in, out;
  };
  const Row table[] = {
      {"ampersand", "a&b", "a&amp;b"},
      {"apostrophe", "it's", "it&#39;s"},
      {"less-than", "<", "&lt;"},
      {"greater-than", ">", "&gt;"},
      {"double quote", "\"q\"", "&#34;q&#34;"},
      {"all five", "&'<>\"", "&amp;&#39;&lt;&gt;&#34;"},
      {"an escape is escaped again", "&amp;", "&amp;amp;"},
      {"Hebrew and middle dot", "שלום · עולם", "שלום · עולם"},
      {"final forms and points", "ךםןףץ שָׁלוֹם", "ךםןףץ שָׁלוֹם"},
      {"empty", "", ""},
      {"spaces kept", "  a  ", "  a  "},
      {"tab, line feed, carriage return kept", "a\tb\nc\rd", "a\tb\nc\rd"},
      {"emoji (four bytes)", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"U+007F kept", "a\x7F", "a\x7F"},
      {"U+FFFD kept", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
  };
  for (const Row& r : table) EXPECT_EQ(docx::escape(r.in), r.out) << r.label;
}

// Control characters other than tab, LF and CR are removed, as are U+FFFE and U+FFFF. Every byte
// of a malformed UTF-8 sequence becomes its own U+FFFD: one for a lone continuation byte, two for
// the overlong pair, three for the encoded surrogate, four beyond U+10FFFF.
TEST(DocxEscape, DropsOrReplacesWhatXmlCannotHold) {
  struct Row {
    const char* label;
    std::string in, out;
  };
  const Row table[] = {
      {"NUL", std::string("a\0b", 3), "ab"},
      {"bell and escape",
       "a\x07\x1B"
       "b",
       "ab"},
      {"vertical tab and form feed",
       "a\x0B\x0C"
       "b",
       "ab"},
      {"U+FFFE and U+FFFF",
       "a\xEF\xBF\xBE\xEF\xBF\xBF"
       "b",
       "ab"},
      {"lone continuation byte",
       "a\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"cut sequence at the end", "a\xD7", "a\xEF\xBF\xBD"},
      {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Row& r : table) EXPECT_EQ(docx::escape(r.in), r.out) << r.label;
}

TEST(DocxRun, IsWrittenElementByElement) {
  // Unlike the helper R, docx::run escapes its text itself, so "&" and the angle brackets come out
  // as entities.
  EXPECT_EQ(docx::run("כותרת & <עוד>", 52, true, "0B1D49"),
            "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"David\"/>"
            "<w:b/><w:bCs/><w:color w:val=\"0B1D49\"/><w:sz w:val=\"52\"/>"
            "<w:szCs w:val=\"52\"/><w:rtl/></w:rPr>"
            "<w:t xml:space=\"preserve\">כותרת &amp; &lt;עוד&gt;</w:t></w:r>");
  // Without bold both bold elements are left out. Spaces alone survive because the text element
  // keeps xml:space="preserve".
  EXPECT_EQ(docx::run("  ", 18, false, "6B7280"),
            "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"David\"/>"
            "<w:color w:val=\"6B7280\"/><w:sz w:val=\"18\"/><w:szCs w:val=\"18\"/><w:rtl/>"
            "</w:rPr><w:t xml:space=\"preserve\">  </w:t></w:r>");
}

// ---- grid table ---------------------------------------------------------------------------

const std::string kGridTableOpen =
    "<w:tbl><w:tblPr><w:bidiVisual/><w:jc w:val=\"center\"/><w:tblLayout w:type=\"fixed\"/>"
    "<w:tblBorders><w:top w:val=\"nil\"/><w:left w:val=\"nil\"/><w:bottom w:val=\"nil\"/>"
    "<w:right w:val=\"nil\"/><w:insideH w:val=\"nil\"/><w:insideV w:val=\"nil\"/>"
    "</w:tblBorders><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/>"
    "<w:left w:w=\"20\" w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/>"
    "<w:right w:w=\"20\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
    "<w:tblGrid><w:gridCol w:w=\"620\"/><w:gridCol w:w=\"620\"/></w:tblGrid>";
// Rows have an exact height equal to the square size, so the content of a cell cannot stretch its
// row.
const std::string kRow620 =
    "<w:tr><w:trPr><w:trHeight w:val=\"620\" w:hRule=\"exact\"/><w:jc w:val=\"center\"/>"
    "</w:trPr>";
// An empty square has no borders, no shading and an empty paragraph.
const std::string kBlank620 =
    "<w:tc><w:tcPr><w:tcW w:w=\"620\" w:type=\"dxa\"/></w:tcPr><w:p/></w:tc>";
// Opens a letter cell with navy borders on all four sides and the given fill, but leaves the cell
// open. The caller appends the paragraphs and "</w:tc>".
std::string letterCell620(std::string_view fill) {
  return "<w:tc><w:tcPr><w:tcW w:w=\"620\" w:type=\"dxa\"/><w:tcBorders>"
         "<w:top w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"0B1D49\"/>"
         "<w:left w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"0B1D49\"/>"
         "<w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"0B1D49\"/>"
         "<w:right w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"0B1D49\"/>"
         "</w:tcBorders><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"" +
         std::string(fill) + "\"/></w:tcPr>";
}
// A square number in a bold gold run of size 15, with the exact 170 line height of the largest
// measures.
std::string number170(std::string_view digits) {
  return "<w:p><w:pPr><w:bidi/><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"170\" "
         "w:lineRule=\"exact\"/><w:jc w:val=\"left\"/></w:pPr>" +
         R(digits, 15, true, "B98318") + "</w:p>";
}

// On the puzzle page, letter squares are white and their letters are not written. An unnumbered
// letter square holds only an empty paragraph.
TEST(DocxGridTable, PuzzlePageHasNumbersAndEmptySquares) {
  // Row 0: "א" numbered 1 at column 0 (the right), a blank whose number 5 is not written.
  // Row 1: "ב" without number, "ג" numbered 2.
  const std::string want = kGridTableOpen + kRow620 + letterCell620("FFFFFF") + number170("1") +
                           "</w:tc>" + kBlank620 + "</w:tr>" + kRow620 + letterCell620("FFFFFF") +
                           "<w:p/></w:tc>" + letterCell620("FFFFFF") + number170("2") +
                           "</w:tc></w:tr></w:tbl>";
  EXPECT_EQ(docx::gridTable(samplePuzzle(), false), want);
}

TEST(DocxGridTable, SolutionPageWritesTheLettersOnPaleGold) {
  // On the solution page, the letter paragraph follows the number paragraph in the same cell,
  // centred at the letter size of 31.
  auto letter = [](std::string_view l) { return B(0, "center", R(l, 31, true, "0B1D49")); };
  const std::string want =
      kGridTableOpen + kRow620 + letterCell620("F6E3A6") + number170("1") + letter("א") +
      "</w:tc>" + kBlank620 + "</w:tr>" + kRow620 + letterCell620("F6E3A6") + letter("ב") +
      "</w:tc>" + letterCell620("F6E3A6") + number170("2") + letter("ג") + "</w:tc></w:tr></w:tbl>";
  EXPECT_EQ(docx::gridTable(samplePuzzle(), true), want);
}

// Cells are written in ascending column index within each row, and rows top to bottom.
// w:bidiVisual is what places column 0 at the right when shown.
TEST(DocxGridTable, ColumnZeroIsTheFirstCellOfEachRow) {
  Puzzle p = gridOf(2, 3);
  p.Grid = {{"א", "ב", "ג"}, {"ד", "", "Z"}};
  const std::string xml = docx::gridTable(p, true);
  const size_t a = xml.find(">א<"), b = xml.find(">ב<"), g = xml.find(">ג<"), d = xml.find(">ד<"),
               z = xml.find(">Z<");
  ASSERT_NE(z, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, g);
  EXPECT_LT(g, d);
  EXPECT_LT(d, z);
  EXPECT_NE(xml.find("<w:bidiVisual/>"), std::string::npos);
}

// Numbers on empty squares are never written, on either page, so all four cells stay plain blanks.
TEST(DocxGridTable, AGridWithoutLettersHasOnlyBlankCells) {
  Puzzle p = gridOf(2, 2);
  p.Grid = {{"", ""}, {"", ""}};
  p.Nums = {{1, 2}, {3, 4}};
  for (bool solution : {false, true}) {
    const std::string xml = docx::gridTable(p, solution);
    EXPECT_EQ(count(xml, kBlank620), 4u);
    EXPECT_EQ(count(xml, "<w:tcBorders>"), 0u);
    EXPECT_EQ(count(xml, "<w:r>"), 0u);
  }
}

// The zero at [1][0] writes nothing, so the three nonzero numbers give exactly three runs.
TEST(DocxGridTable, NumbersAreWrittenInDecimalUpTo99) {
  Puzzle p = gridOf(2, 2);
  p.Nums = {{99, 10}, {0, 7}};
  const std::string xml = docx::gridTable(p, false);
  EXPECT_NE(xml.find(">99</w:t>"), std::string::npos);
  EXPECT_NE(xml.find(">10</w:t>"), std::string::npos);
  EXPECT_NE(xml.find(">7</w:t>"), std::string::npos);
  EXPECT_EQ(count(xml, "<w:r>"), 3u);
}

// Squares missing from the shorter rows come out as blank cells, so the table stays 2×2. Square
// [1][0] has no number entry, so the only run is the number 1.
TEST(DocxGridTable, ARaggedRecordIsReadNoFurtherThanItReaches) {
  // Not a valid record, but the writer must still stay inside it.
  Puzzle p;
  p.Grid = {{"א", "ב"}, {"ג"}};
  p.Nums = {{1}};
  const std::string xml = docx::gridTable(p, false);
  EXPECT_EQ(count(xml, "<w:tc>"), 4u);
  EXPECT_EQ(count(xml, kBlank620), 1u);
  EXPECT_EQ(count(xml, "<w:r>"), 1u);
}

// ---- clue columns and table ---------------------------------------------------------------

std::string clueParagraph(std::string_view num, std::string_view text) {
  // The number and its ".  " are bold and the text is plain, both in navy at size 22. The hanging
  // indent of 340 keeps wrapped lines clear of the number.
  return "<w:p><w:pPr><w:bidi/><w:spacing w:before=\"0\" w:after=\"60\"/>"
         "<w:ind w:left=\"340\" w:hanging=\"340\"/><w:jc w:val=\"left\"/></w:pPr>" +
         R(std::string(num) + ".  ", 22, true, "0B1D49") + R(text, 22, false, "0B1D49") + "</w:p>";
}

// A length is added in parentheses only when lengths are shown and the length string is not empty.
// "3,4" is copied as it stands, and clue texts are escaped.
TEST(DocxClueColumn, HeadingThenOneParagraphPerClue) {
  const std::vector<Clue> list = {
      {3, "עיר & נמל", "4"}, {12, "שם \"חג\"", ""}, {99, "אחרון", "3,4"}};
  struct Row {
    const char* label;
    bool showLen;
    std::string want;
  };
  // The heading is a block paragraph with 80 after it, in bold gold at size 28.
  const std::string heading = B(80, "left", R("מאוזן", 28, true, "B98318"));
  const Row table[] = {
      {"lengths shown", true,
       heading + clueParagraph("3", "עיר &amp; נמל (4)") + clueParagraph("12", "שם &#34;חג&#34;") +
           clueParagraph("99", "אחרון (3,4)")},
      {"lengths hidden", false,
       heading + clueParagraph("3", "עיר &amp; נמל") + clueParagraph("12", "שם &#34;חג&#34;") +
           clueParagraph("99", "אחרון")},
  };
  for (const Row& r : table) {
    EXPECT_EQ(docx::clueColumn("מאוזן", list, r.showLen), r.want) << r.label;
  }
}

// With no clues, the column still keeps its heading so the table cell is not empty.
TEST(DocxClueColumn, AnEmptyListGivesTheHeadingAlone) {
  EXPECT_EQ(docx::clueColumn("מאונך", {}, true), B(80, "left", R("מאונך", 28, true, "B98318")));
}

TEST(DocxClues, TwoEqualColumnsAcrossAtTheRight) {
  const Puzzle p = samplePuzzle();
  // Two fixed cells of 4953 each, 9906 in total. The across column comes first in the XML, and
  // w:bidiVisual shows it on the right.
  const std::string cell = "<w:tc><w:tcPr><w:tcW w:w=\"4953\" w:type=\"dxa\"/></w:tcPr>";
  const std::string want =
      "<w:tbl><w:tblPr><w:bidiVisual/><w:jc w:val=\"center\"/><w:tblLayout w:type=\"fixed\"/>"
      "<w:tblBorders><w:top w:val=\"nil\"/><w:left w:val=\"nil\"/><w:bottom w:val=\"nil\"/>"
      "<w:right w:val=\"nil\"/><w:insideH w:val=\"nil\"/><w:insideV w:val=\"nil\"/>"
      "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"4953\"/><w:gridCol w:w=\"4953\"/>"
      "</w:tblGrid><w:tr>" +
      cell + docx::clueColumn("מאוזן", *p.Across, true) + "</w:tc>" + cell +
      docx::clueColumn("מאונך", *p.Down, true) + "</w:tc></w:tr></w:tbl>";
  EXPECT_EQ(docx::clues(p), want);
}

// A missing down list (reset) must give exactly the same XML as an empty one. With both lists
// empty, the table keeps both cells, each holding only its heading.
TEST(DocxClues, AMissingOrEmptyListStillHasItsColumn) {
  Puzzle p = samplePuzzle();
  p.Down.reset();
  std::string xml = docx::clues(p);
  EXPECT_NE(xml.find(docx::clueColumn("מאונך", {}, true) + "</w:tc></w:tr></w:tbl>"),
            std::string::npos);
  p.Down = std::vector<Clue>{};
  EXPECT_EQ(docx::clues(p), xml);
  p.Across = std::vector<Clue>{};
  xml = docx::clues(p);
  EXPECT_EQ(count(xml, "<w:tc>"), 2u);
  EXPECT_EQ(count(xml, "<w:p>"), 2u);  // two headings, nothing else
}

// ---- pages --------------------------------------------------------------------------------

std::string expectedPage(const Puzzle& p, bool solution, std::string_view title,
                         std::string_view subtitle) {
  // Title in navy at 52 and subtitle in gold at 24, then the grid and an empty spacer paragraph.
  // The clue table follows only on the puzzle page.
  std::string s = B(60, "center", R(title, 52, true, "0B1D49")) +
                  B(240, "center", R(subtitle, 24, false, "B98318")) +
                  docx::gridTable(p, solution) + B(240, "center", "");
  if (!solution) s += docx::clues(p);
  return s;
}

TEST(DocxPage, TitleSubtitleGridSpacerAndClues) {
  struct Row {
    const char* label;
    std::string title;
    bool solution;
    std::string wantTitle, wantSubtitle;
  };
  // An empty title falls back to "תשבץ", while a title of spaces is kept as it is. The solution
  // page puts "פתרון: " before the title. Titles are escaped like any other text.
  const Row table[] = {
      {"puzzle page", "חגים", false, "חגים", "3 הגדרות · מאוזן ומאונך"},
      {"solution page", "חגים", true, "פתרון: חגים", "התשבץ המלא"},
      {"empty title", "", false, "תשבץ", "3 הגדרות · מאוזן ומאונך"},
      {"empty title, solution", "", true, "פתרון: תשבץ", "התשבץ המלא"},
      {"title of spaces", "   ", false, "   ", "3 הגדרות · מאוזן ומאונך"},
      {"title of spaces, solution", "   ", true, "פתרון:    ", "התשבץ המלא"},
      {"escaped title", "A&B <\"x'\">", false, "A&amp;B &lt;&#34;x&#39;&#34;&gt;",
       "3 הגדרות · מאוזן ומאונך"},
  };
  for (const Row& r : table) {
    Puzzle p = samplePuzzle();
    p.Title = r.title;
    EXPECT_EQ(docx::pageOf(p, r.solution), expectedPage(p, r.solution, r.wantTitle, r.wantSubtitle))
        << r.label;
  }
}

TEST(DocxPage, SubtitleCountsClues) {
  struct Row {
    size_t across, down;
    bool missingDown;
    const char* want;
  };
  // The subtitle counts across plus down clues, and a missing down list counts as zero. The same
  // plural wording is used even for a single clue.
  const Row table[] = {{3, 4, false, "7 הגדרות · מאוזן ומאונך"},
                       {1, 0, true, "1 הגדרות · מאוזן ומאונך"},
                       {0, 1, false, "1 הגדרות · מאוזן ומאונך"},
                       {30, 30, false, "60 הגדרות · מאוזן ומאונך"}};
  for (const Row& r : table) {
    Puzzle p = samplePuzzle();
    p.Across = std::vector<Clue>(r.across, Clue{1, "x", "1"});
    if (r.missingDown) {
      p.Down.reset();
    } else {
      p.Down = std::vector<Clue>(r.down, Clue{2, "y", "2"});
    }
    const std::string page = docx::pageOf(p, false);
    EXPECT_NE(page.find(B(240, "center", R(r.want, 24, false, "B98318"))), std::string::npos)
        << r.want;
  }
}

TEST(DocxPage, SolutionPageHasTheSpacerButNoClues) {
  const Puzzle p = samplePuzzle();
  const std::string page = docx::pageOf(p, true);
  // The last spacer paragraph ends the page, so nothing follows it on the solution page.
  EXPECT_EQ(page.size() - page.rfind(B(240, "center", "")), B(240, "center", "").size());
  EXPECT_EQ(page.find("מאוזן"), std::string::npos);
  EXPECT_EQ(page.find("ראשון"), std::string::npos);
  // Only the grid table appears, with no clue table.
  EXPECT_EQ(count(page, "<w:tbl>"), 1u);
}

// ---- whole parts --------------------------------------------------------------------------

const std::string kDocumentOpen =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><w:body>";
const std::string kSectionClose =
    "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/>"
    "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
    "<w:pgMar w:top=\"1000\" w:right=\"1000\" w:bottom=\"1200\" w:left=\"1000\" w:header=\"500\" "
    "w:footer=\"450\" w:gutter=\"0\"/><w:bidi/></w:sectPr></w:body></w:document>";
// The only page break: a paragraph holding one break run, placed between the puzzle page and the
// solution page.
const std::string kPageBreak = "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>";

// Without a solution the body is the puzzle page alone, closed by the section properties.
TEST(DocxDocument, OnePageWithoutSolution) {
  Puzzle p = samplePuzzle();
  p.Solution = false;
  const std::string xml = docx::documentXML(p);
  EXPECT_EQ(xml, kDocumentOpen + docx::pageOf(p, false) + kSectionClose);
  EXPECT_EQ(count(xml, "w:type=\"page\""), 0u);
}

// With a solution, the break and the solution page come after the puzzle page, all inside one
// section.
TEST(DocxDocument, PageBreakAndSolutionPageWithSolution) {
  Puzzle p = samplePuzzle();
  p.Solution = true;
  const std::string xml = docx::documentXML(p);
  EXPECT_EQ(xml, kDocumentOpen + docx::pageOf(p, false) + kPageBreak + docx::pageOf(p, true) +
                     kSectionClose);
  EXPECT_EQ(count(xml, "w:type=\"page\""), 1u);
}

// Checks both the document part and the footer part, since each is compared byte for byte
// elsewhere.
TEST(DocxDocument, HasNoWhiteSpaceBetweenElements) {
  Puzzle p = samplePuzzle();
  p.Solution = true;
  for (const std::string& xml : {docx::documentXML(p), docx::footerXML()}) {
    EXPECT_EQ(xml.find(">\n"), std::string::npos);
    EXPECT_EQ(xml.find("> <"), std::string::npos);
    EXPECT_EQ(xml.find('\n'), std::string::npos);
  }
}

// The title appears on both pages. The across clue, with its escaped length in parentheses, and
// the down clue appear only once, because the solution page has no clues. No raw "<" may start any
// of the three texts.
TEST(DocxDocument, EscapesEveryTextOfThePuzzle) {
  Puzzle p = samplePuzzle();
  p.Title = "<T&'\">";
  p.Across = std::vector<Clue>{{1, "<A&'\">", "<&>"}};
  p.Down = std::vector<Clue>{{2, "<D&'\">", ""}};
  p.Solution = true;
  const std::string xml = docx::documentXML(p);
  EXPECT_EQ(count(xml, "&lt;T&amp;&#39;&#34;&gt;"), 2u);  // both page titles
  EXPECT_EQ(count(xml, "&lt;A&amp;&#39;&#34;&gt; (&lt;&amp;&gt;)"), 1u);
  EXPECT_EQ(count(xml, "&lt;D&amp;&#39;&#34;&gt;"), 1u);
  EXPECT_EQ(xml.find("<T"), std::string::npos);
  EXPECT_EQ(xml.find("<A"), std::string::npos);
  EXPECT_EQ(xml.find("<D"), std::string::npos);
}

// The credit text with its double quotes escaped, spelled out here without the code under test.
std::string escapedCredit() {
  // Only double quotes are replaced here, with &#34;, and every other byte is copied as it is.
  std::string out;
  for (char c : assets::kCredit) {
    if (c == '"') {
      out += "&#34;";
    } else {
      out += c;
    }
  }
  return out;
}

TEST(DocxFooter, RuleEmblemAndCredit) {
  // A paragraph with a top border rule holds the emblem, drawn inline at 260000 × 260000 and
  // linked through rIdEmblem. It is followed by a run of two spaces and the credit run, both plain
  // grey at size 18.
  const std::string want =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<w:ftr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
      "<w:p><w:pPr><w:bidi/><w:pBdr>"
      "<w:top w:val=\"single\" w:sz=\"6\" w:space=\"6\" w:color=\"E5C66E\"/></w:pBdr>"
      "<w:spacing w:before=\"120\" w:after=\"0\"/><w:jc w:val=\"center\"/></w:pPr>"
      "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
      "<wp:extent cx=\"260000\" cy=\"260000\"/><wp:docPr id=\"1\" name=\"Halvenor\"/>"
      "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
      "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
      "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"emblem.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
      "<pic:blipFill><a:blip r:embed=\"rIdEmblem\"/><a:stretch><a:fillRect/></a:stretch>"
      "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
      "<a:ext cx=\"260000\" cy=\"260000\"/></a:xfrm>"
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
      "</a:graphic></wp:inline></w:drawing></w:r>" +
      R("  ", 18, false, "6B7280") + R(escapedCredit(), 18, false, "6B7280") + "</w:p></w:ftr>";
  // The footer is compared whole, down to the namespace declarations on w:ftr.
  EXPECT_EQ(docx::footerXML(), want);
  // The credit's two double quotes come out escaped.
  EXPECT_EQ(count(want, "בתוכנה של &#34;Halvenor&#34; · "), 1u);
}

}  // namespace
