// Rule tables for both path flavours. Every row is checked whatever the host, and a failing row
// names itself.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A labelled single-path case shared by the clean and dir tables. name only labels the failure
// message.
struct Row {
  const char* name;
  const char* in;
  const char* want;
};

// in holds views into the string literals of the table, which live as long as the program.
struct JoinRow {
  const char* name;
  std::vector<std::string_view> in;
  const char* want;
};

TEST(WinPathClean, Rules) {
  // No volume is found in "a\..\C:\b" because index 1 is a separator, and cleanRest leaves "C:\b".
  // Since that would read as a drive, clean returns ".\C:\b". For "\\\a\b", index 2 is a
  // separator, so there is no share, and the rooted rest gives "\a\b". For "\\server\" the share
  // search meets the end after the server, so the volume is "\\server" and the rooted rest "\"
  // follows it.
  const Row rows[] = {
      // Empty and trivial results.
      {"empty is dot", "", "."},
      {"dot", ".", "."},
      {"dot dot stays in a relative path", "..", ".."},
      {"dots only", ".\\.\\.", "."},
      {"plain name", "a", "a"},
      // Separators.
      {"slash becomes backslash", "a/b/c", "a\\b\\c"},
      {"mixed separators", "a/b\\c", "a\\b\\c"},
      {"runs of separators become one", "a\\\\b//c\\/d", "a\\b\\c\\d"},
      {"trailing separator goes", "a\\b\\", "a\\b"},
      {"trailing slashes go", "a/b//", "a\\b"},
      {"root alone", "\\", "\\"},
      {"slash root", "/", "\\"},
      {"rooted path", "\\a\\b", "\\a\\b"},
      // Dot elements.
      {"dot elements go", "a\\.\\b\\.", "a\\b"},
      {"leading dot goes", ".\\a", "a"},
      {"dot dot eats the element before", "a\\b\\..\\c", "a\\c"},
      {"dot dot to nothing", "a\\..", "."},
      {"dot dot twice", "a\\b\\..\\..", "."},
      {"leading dot dots stay", "..\\..\\a", "..\\..\\a"},
      {"dot dot beyond the start stays", "a\\..\\..\\b", "..\\b"},
      {"dot dot after root goes alone", "\\..\\a", "\\a"},
      {"many dot dots after root", "\\..\\..\\..", "\\"},
      {"dot dot does not eat a kept dot dot", "..\\a\\..\\..", "..\\.."},
      {"names that only look like dots", "...\\.a\\a.", "...\\.a\\a."},
      // Drives.
      {"drive root", "C:\\", "C:\\"},
      {"drive root by slash", "C:/", "C:\\"},
      {"drive path", "C:\\a\\b", "C:\\a\\b"},
      {"drive letter case kept", "d:\\Users\\x", "d:\\Users\\x"},
      {"drive with runs", "C:\\\\a//b\\", "C:\\a\\b"},
      {"drive dot dot at root goes", "C:\\..\\..\\a", "C:\\a"},
      {"drive dot dot to root", "C:\\a\\..", "C:\\"},
      {"drive alone is its current folder", "C:", "C:."},
      {"drive relative", "C:a\\..\\b", "C:b"},
      {"drive relative keeps dot dot", "C:..\\a", "C:..\\a"},
      {"drive relative to nothing", "C:a\\..", "C:."},
      {"colon not at index 1 is a name", "ab:c\\d", "ab:c\\d"},
      {"a digit is no drive", "1:\\a", "1:\\a"},
      {"relative path must not turn into a drive", "a\\..\\C:\\b", ".\\C:\\b"},
      {"rooted path with a drive-like element", "\\a\\..\\C:\\b", "\\C:\\b"},
      // Shares.
      {"share alone", "\\\\server\\share", "\\\\server\\share"},
      {"share root", "\\\\server\\share\\", "\\\\server\\share\\"},
      {"share path", "\\\\server\\share\\a\\b", "\\\\server\\share\\a\\b"},
      {"share by slashes", "//server/share/a", "\\\\server\\share\\a"},
      {"share names kept as written", "\\\\Srv.Corp\\Data$\\x", "\\\\Srv.Corp\\Data$\\x"},
      {"share dot dot stops at the share root", "\\\\server\\share\\..\\..\\a",
       "\\\\server\\share\\a"},
      {"share dot dot to root", "\\\\server\\share\\a\\..", "\\\\server\\share\\"},
      {"share with a run inside", "\\\\server\\\\share\\a", "\\\\server\\share\\a"},
      {"share dot element", "\\\\server\\share\\.\\a\\", "\\\\server\\share\\a"},
      {"server without share", "\\\\server", "\\\\server"},
      {"server without share, trailing", "\\\\server\\", "\\\\server\\"},
      {"three leading separators are no share", "\\\\\\a\\b", "\\a\\b"},
      {"two separators alone are a root", "\\\\", "\\"},
      {"device path keeps its drive", "\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\b"},
      {"device share keeps server and share", "\\\\?\\UNC\\srv\\shr\\..\\x",
       "\\\\?\\UNC\\srv\\shr\\x"},
      // Text beyond ASCII passes unchanged.
      {"hebrew elements", "C:\\Users\\דנה\\Documents\\.\\תשבצים\\",
       "C:\\Users\\דנה\\Documents\\תשבצים"},
  };
  // EXPECT rather than ASSERT, so every failing row is reported in one run.
  for (const Row& r : rows) {
    EXPECT_EQ(winpath::clean(r.in), r.want) << "row: " << r.name << " (input \"" << r.in << "\")";
  }
}

TEST(WinPathClean, IsIdempotent) {
  // "a\..\C:x" cleans to ".\C:x". Cleaning that again drops the "." and meets the drive-like
  // "C:x", so ".\" is put back and the result is stable. "C:.." keeps its ".." because a
  // drive-relative rest is not rooted.
  const char* inputs[] = {"",         "a\\..\\..\\b", "C:",         "C:\\a\\..",
                          "\\\\s\\t", "\\\\s\\t\\",   "a\\..\\C:x", "//s/t/../u",
                          "C:..",     "\\\\s",        "\\..\\"};
  for (const char* in : inputs) {
    std::string once = winpath::clean(in);
    EXPECT_EQ(winpath::clean(once), once) << "input \"" << in << "\"";
  }
}

TEST(WinPathJoin, Rules) {
  // Join differs from clean on empty input: "" instead of ".". For {"\", "\a"}, the joined text
  // already ends in a separator, so the leading "\" of "\a" is stripped, giving "\a" rather than
  // the share-like "\\a". For {"\\", "server", "share", "x"}, no separator is added after the
  // trailing one, so the text becomes "\\server\share\x" and clean reads the share. "C:" plus
  // "Documents" gains a separator and becomes rooted on the drive.
  const JoinRow rows[] = {
      {"nothing", {}, ""},
      {"all empty", {"", ""}, ""},
      {"one element is cleaned", {"a/b/"}, "a\\b"},
      {"two names", {"a", "b"}, "a\\b"},
      {"empty elements skipped", {"", "a", "", "b", ""}, "a\\b"},
      {"documents folder",
       {"C:\\Users\\dana", "Documents", "תשבצים"},
       "C:\\Users\\dana\\Documents\\תשבצים"},
      {"edge under program files",
       {"C:\\Program Files (x86)", "Microsoft", "Edge", "Application", "msedge.exe"},
       "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe"},
      {"value with a trailing separator", {"C:\\Temp\\", "Lexora"}, "C:\\Temp\\Lexora"},
      {"drive alone gets a separator", {"C:", "Documents"}, "C:\\Documents"},
      {"dot dot in a later element", {"C:\\a\\b", "..", "c"}, "C:\\a\\c"},
      {"element with its own separators", {"a", "\\b\\", "c"}, "a\\b\\c"},
      {"root and a name stay rooted", {"\\", "a"}, "\\a"},
      {"root and a rooted name stay rooted", {"\\", "\\a"}, "\\a"},
      {"slash root and a name", {"/", "a", "b"}, "\\a\\b"},
      {"two separators build a share", {"\\\\", "server", "share", "x"}, "\\\\server\\share\\x"},
      {"share and a file", {"\\\\server\\share", "f.docx"}, "\\\\server\\share\\f.docx"},
      {"relative dot dot", {"..", "a"}, "..\\a"},
      {"single dot", {"."}, "."},
  };
  // Each row's elements go straight to join, so the cleaning rules apply to the joined text as a
  // whole.
  for (const JoinRow& r : rows) {
    EXPECT_EQ(winpath::join(r.in), r.want) << "row: " << r.name;
  }
}

TEST(WinPathDir, Rules) {
  // dir scans back from the end to the last separator after the volume and cleans everything up to
  // it, separator included. "C:\b.docx" stops after "\" and cleans "C:\" to the root. "C:b.docx"
  // reaches the volume end and gives "C:.". For "a\b\", the last character is the separator, so
  // the whole path is cleaned to "a\b". "a\..\b\c" cleans "a\..\b\" to "b".
  const Row rows[] = {
      {"file in a drive folder", "C:\\a\\b.docx", "C:\\a"},
      {"bare name", "b.docx", "."},
      {"empty", "", "."},
      {"file at the drive root", "C:\\b.docx", "C:\\"},
      {"drive root itself", "C:\\", "C:\\"},
      {"drive relative name", "C:b.docx", "C:."},
      {"drive alone", "C:", "C:."},
      {"drive relative folder", "C:a\\b", "C:a"},
      {"trailing separator", "a\\b\\", "a\\b"},
      {"slashes", "a/b/c.pdf", "a\\b"},
      {"runs before the name", "a\\\\\\b", "a"},
      {"dot dot in the folder part", "a\\..\\b\\c", "b"},
      {"rooted file", "\\a", "\\"},
      {"root", "\\", "\\"},
      {"file in a share", "\\\\server\\share\\f.pdf", "\\\\server\\share\\"},
      {"share alone", "\\\\server\\share", "\\\\server\\share"},
      {"share subfolder", "\\\\server\\share\\a\\f.pdf", "\\\\server\\share\\a"},
      {"relative folder", "a\\b.docx", "a"},
      {"hebrew", "C:\\Users\\דנה\\Documents\\תשבצים\\תשבץ (2).docx",
       "C:\\Users\\דנה\\Documents\\תשבצים"},
  };
  // The input is echoed with the label because several rows differ only in separators.
  for (const Row& r : rows) {
    EXPECT_EQ(winpath::dir(r.in), r.want) << "row: " << r.name << " (input \"" << r.in << "\")";
  }
}

TEST(PosixPathClean, Rules) {
  // Only "/" separates here, so "a\b/../c" splits into "a\b", "..", "c" and cleans to "c". "C:/a"
  // has no volume and stays as written.
  const Row rows[] = {
      {"empty is dot", "", "."},
      {"dot", ".", "."},
      {"dot dot stays", "..", ".."},
      {"plain name", "a", "a"},
      {"root", "/", "/"},
      {"runs of separators", "//a///b", "/a/b"},
      {"trailing separator goes", "a/b/", "a/b"},
      {"dot elements go", "./a/./b/.", "a/b"},
      {"dot dot eats the element before", "/a/b/../c", "/a/c"},
      {"dot dot to nothing", "a/..", "."},
      {"leading dot dots stay", "../../a", "../../a"},
      {"dot dot beyond the start stays", "a/../../b", "../b"},
      {"dot dot after root goes alone", "/../a", "/a"},
      {"to the root", "/a/..", "/"},
      {"dot dot does not eat a kept dot dot", "../a/../..", "../.."},
      {"backslash is an ordinary character", "a\\b/../c", "c"},
      {"backslash name kept", "a\\b", "a\\b"},
      {"colon is an ordinary character", "C:/a", "C:/a"},
      {"names that only look like dots", ".../.a/a.", ".../.a/a."},
      {"hebrew", "/home/דנה/./Documents//תשבצים/", "/home/דנה/Documents/תשבצים"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(posixpath::clean(r.in), r.want) << "row: " << r.name << " (input \"" << r.in << "\")";
  }
}

// Unlike winpath, posixpath join strips no leading separators. "/tmp/" and "/Lexora/" join to
// "/tmp///Lexora/", and clean collapses the run and drops the trailing "/".
TEST(PosixPathJoin, Rules) {
  const JoinRow rows[] = {
      {"nothing", {}, ""},
      {"all empty", {"", ""}, ""},
      {"two names", {"a", "b"}, "a/b"},
      {"empty elements skipped", {"", "/home/x", "", "Documents"}, "/home/x/Documents"},
      {"root and a name", {"/", "a"}, "/a"},
      {"trailing separators", {"/tmp/", "/Lexora/"}, "/tmp/Lexora"},
      {"dot dot", {"/a/b", "..", "c"}, "/a/c"},
      {"hebrew", {"/home/x/Documents", "תשבצים"}, "/home/x/Documents/תשבצים"},
      {"relative", {"Documents", "תשבצים"}, "Documents/תשבצים"},
  };
  for (const JoinRow& r : rows) {
    EXPECT_EQ(posixpath::join(r.in), r.want) << "row: " << r.name;
  }
}

TEST(PosixPathDir, Rules) {
  // posixpath dir cuts after the last "/" and cleans. "/b" cuts to "/" and keeps the root. "a\b"
  // has no "/", so it gives ".".
  const Row rows[] = {
      {"file in a folder", "/a/b.docx", "/a"},
      {"bare name", "b.docx", "."},
      {"empty", "", "."},
      {"file at root", "/b", "/"},
      {"root", "/", "/"},
      {"trailing separator", "a/b/", "a/b"},
      {"runs", "a//b", "a"},
      {"dot dot", "a/../b/c", "b"},
      {"backslash is no separator", "a\\b", "."},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(posixpath::dir(r.in), r.want) << "row: " << r.name << " (input \"" << r.in << "\")";
  }
}

}  // namespace
