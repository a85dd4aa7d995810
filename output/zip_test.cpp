/*
 * Checks ZipWriter from end to end. Archives it builds are read back by the test reader, by
 * Python's zipfile and by unzip. The shared round-trip cases cover empty, one-byte, multi-byte
 * UTF-8, binary, incompressible, large and long-named entries. Other tests cover compression
 * ratio, every level, the empty archive, the name-length and entry-count limits, and use after
 * finish.
 */
#include "output/zip.h"

#include <gtest/gtest.h>

#include <random>

#include "output/test_zip_reader.h"

namespace {

// Keeps the low 8 bits of each Mersenne Twister draw, so one seed always gives the same bytes and
// a failing run repeats exactly.
std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xff);
  return s;
}

struct Case {
  const char* label;
  std::string name;
  std::string data;
};

std::vector<Case> roundTripCases() {
  std::string text;
  // Each line joins markup, multi-byte UTF-8 text and a counter. Repeated 20000 times, this gives
  // the large, highly repetitive entry.
  for (int i = 0; i < 20000; ++i) text += "<w:p><w:r><w:t>שורה " + std::to_string(i) + "</w:t>";
  return {
      {"empty entry", "empty.txt", ""},
      {"one byte", "a", "x"},
      {"Hebrew text", "word/document.xml", "תשבץ נוצר בחינם"},
      {"binary with zero bytes", "bin", std::string("\0\1\2\0\xff", 5)},
      {"incompressible 300 KB", "media/noise.bin", randomBytes(300000, 7)},
      {"compressible 1 MB", "big.xml", text},
      {"long name", std::string(300, 'n'), "x"},
  };
}

TEST(ZipWriter, EachEntryReadsBackWithItsNameDataAndCrc) {
  ZipWriter zip;
  const auto cases = roundTripCases();
  // ASSERT stops at the first refused case, and the label names it, so no later check runs on a
  // partial archive.
  for (const Case& c : cases) ASSERT_TRUE(zip.add(c.name, c.data).isOk()) << c.label;
  Result<std::string> bytes = zip.finish();
  ASSERT_TRUE(bytes.isOk()) << bytes.error().message;

  ziptest::Archive a;
  // A malformed archive makes read throw. Entries are compared by index below, so they must come
  // back in the order they were added.
  ASSERT_NO_THROW(a = ziptest::read(bytes.value()));
  ASSERT_EQ(a.entries.size(), cases.size());
  EXPECT_EQ(a.commentLength, 0);
  for (size_t i = 0; i < cases.size(); ++i) {
    const ziptest::Entry& e = a.entries[i];
    SCOPED_TRACE(cases[i].label);
    EXPECT_EQ(e.name, cases[i].name);
    EXPECT_EQ(e.data, cases[i].data);
    EXPECT_EQ(e.method, 8);
    EXPECT_EQ(e.time, 0);
    EXPECT_EQ(e.date, 0);
    EXPECT_EQ(e.flags, 0);  // no data descriptor, no encryption, no UTF-8 name flag
    EXPECT_EQ(e.localExtraLength, 0);
    EXPECT_EQ(e.centralExtraLength, 0);
    EXPECT_EQ(e.commentLength, 0);
    // Version 2.0 is the lowest ZIP version that allows Deflate.
    EXPECT_EQ(e.versionNeeded, 20);
  }
}

TEST(ZipWriter, CompressesWhatRepeats) {
  const std::string data(1 << 20, 'a');
  ZipWriter zip;
  ASSERT_TRUE(zip.add("a.txt", data).isOk());
  Result<std::string> bytes = zip.finish();
  ASSERT_TRUE(bytes.isOk());
  // One MiB of a single byte shrinks to a few KB at most. The bound also covers the local header,
  // the central directory and the end record.
  EXPECT_LT(bytes.value().size(), 8192u);
  EXPECT_EQ(ziptest::read(bytes.value()).entries.at(0).data, data);
}

TEST(ZipWriter, EmptyArchiveIsOnlyTheEndRecord) {
  ZipWriter zip;
  Result<std::string> bytes = zip.finish();
  ASSERT_TRUE(bytes.isOk());
  // With no entries, the end record's counts, directory size, offset and comment length are all
  // zero. The 22 bytes are its signature followed by zeros.
  const std::string expected("PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22);
  EXPECT_EQ(bytes.value(), expected);
}

TEST(ZipWriter, EveryLevelGivesTheSameContent) {
  // Half random, half one repeated byte, so each level meets both incompressible and compressible
  // input. Level 0 stores without compressing, yet it must still read back byte for byte.
  const std::string data = randomBytes(5000, 1) + std::string(5000, 'z');
  for (int level : {-1, 0, 1, 6, 9}) {
    ZipWriter zip(level);
    ASSERT_TRUE(zip.add("d", data).isOk()) << level;
    Result<std::string> bytes = zip.finish();
    ASSERT_TRUE(bytes.isOk()) << level;
    EXPECT_EQ(ziptest::read(bytes.value()).entries.at(0).data, data) << "level " << level;
  }
}

TEST(ZipWriter, RefusesWhatTheFormatCannotHold) {
  ZipWriter zip;
  ASSERT_TRUE(zip.add("first", "1").isOk());

  struct Refusal {
    const char* label;
    std::string name;
  };
  const Refusal refusals[] = {
      {"empty name", ""},
      {"name of 65536 bytes", std::string(65536, 'n')},
  };
  for (const Refusal& r : refusals) {
    Status s = zip.add(r.name, "data");
    EXPECT_FALSE(s.isOk()) << r.label;
    // rfind starting at 0 can only match at the start, so this checks that the message begins with
    // the "zip: " prefix.
    EXPECT_EQ(s.error().message.rfind("zip: ", 0), 0u) << r.label << ": " << s.error().message;
  }
  // A name of exactly 65535 bytes still fits.
  ASSERT_TRUE(zip.add(std::string(65535, 'm'), "2").isOk());

  // The refused entries left no trace: the archive holds the two accepted ones.
  Result<std::string> bytes = zip.finish();
  ASSERT_TRUE(bytes.isOk());
  const ziptest::Archive a = ziptest::read(bytes.value());
  ASSERT_EQ(a.entries.size(), 2u);
  EXPECT_EQ(a.entries[0].name, "first");
  EXPECT_EQ(a.entries[1].data, "2");
}

TEST(ZipWriter, NothingIsAddedOrFinishedTwiceAfterFinish) {
  ZipWriter zip;
  ASSERT_TRUE(zip.add("a", "b").isOk());
  ASSERT_TRUE(zip.finish().isOk());
  EXPECT_FALSE(zip.add("c", "d").isOk());
  Result<std::string> again = zip.finish();
  ASSERT_FALSE(again.isOk());
  EXPECT_FALSE(again.error().message.empty());
}

// 65535 is the largest count the end record's 16-bit fields hold. Names e0 to e65534 fill it, and
// the next add must fail without spoiling the archive.
TEST(ZipWriter, StopsAtTheLastEntryCountThatFits) {
  ZipWriter zip(1);
  for (int i = 0; i < 65535; ++i) {
    ASSERT_TRUE(zip.add("e" + std::to_string(i), "").isOk()) << i;
  }
  EXPECT_FALSE(zip.add("one too many", "").isOk());
  Result<std::string> bytes = zip.finish();
  ASSERT_TRUE(bytes.isOk());
  const ziptest::Archive a = ziptest::read(bytes.value());
  ASSERT_EQ(a.entries.size(), 65535u);
  EXPECT_EQ(a.entries.back().name, "e65534");
}

TEST(ZipWriter, PythonZipfileReadsTheArchive) {
  ZipWriter zip;
  const auto cases = roundTripCases();
  for (const Case& c : cases) ASSERT_TRUE(zip.add(c.name, c.data).isOk()) << c.label;
  Result<std::string> bytes = zip.finish();
  ASSERT_TRUE(bytes.isOk());
  ziptest::TempDir dir;
  const auto path = dir.path() / "t.zip";
  ziptest::writeFile(path, bytes.value());

  int status = 0;
  const std::string listing = ziptest::listWithPython(path, false, status);
  ASSERT_EQ(status, 0) << listing;
  std::string expected;
  for (const Case& c : cases) {
    // DOS date and time 0 appear in Python as 1980 with month, day and time all zero. The last
    // field is the uncompressed size.
    expected += c.name + "\t8\t1980,0,0,0,0,0\t0\tFalse\t" + std::to_string(c.data.size()) + "\n";
  }
  expected += "testzip None\ncomment 0\n";
  EXPECT_EQ(listing, expected);
}

TEST(ZipWriter, UnzipTestsTheArchive) {
  ZipWriter zip;
  for (const Case& c : roundTripCases()) ASSERT_TRUE(zip.add(c.name, c.data).isOk()) << c.label;
  Result<std::string> bytes = zip.finish();
  ASSERT_TRUE(bytes.isOk());
  ziptest::TempDir dir;
  const auto path = dir.path() / "t.zip";
  ziptest::writeFile(path, bytes.value());
  int status = 0;
  const std::string out =
      ziptest::runCommand("unzip -tq " + ziptest::quote(path) + " 2>&1", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("No errors detected"), std::string::npos) << out;
}

}  // namespace
