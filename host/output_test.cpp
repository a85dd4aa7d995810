/*
 * Checks file-name cleaning and Unicode trimming against fixed tables, name picking and saving in
 * a fresh folder for each test, and the output folder under a redirected HOME and XDG config
 * folder.
 */
#include "host/output.h"

#include "service/utf8.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(FileName, Table) {
  const std::string alef = "א";
  // The 61-alef row cuts at 60 code points (120 bytes), and "x\x7fy" keeps DEL because only bytes
  // below 32 are dropped.
  const std::pair<std::string, std::string> rows[] = {
      {"  שופר / לולב?  ", "שופר  לולב"},
      {"", "תשבץ"},
      {"   ", "תשבץ"},
      {"...", "תשבץ"},
      {"???", "תשבץ"},
      {". .", "תשבץ"},
      {".שופר.", "שופר"},
      {"א\tב", "אב"},
      {"a<b>c:d\"e/f\\g|h?i*j", "abcdefghij"},
      {"x\x7fy", "x\x7fy"},
      {"\xC2\xA0שם\xE3\x80\x80", "שם"},  // Unicode white space trimmed
      {repeat(alef, 61), repeat(alef, 60)},
      {repeat(alef, 59) + " x", repeat(alef, 59) + " "},
      {repeat(alef, 60) + ".", repeat(alef, 60)},
  };
  for (const auto& [title, name] : rows) EXPECT_EQ(fileName(title), name) << "title: " << title;
}

TEST(TrimSpace, UnicodeWhiteSpace) {
  EXPECT_EQ(utf8::trimSpace(" \t\n\xE2\x80\xA8x y\xE2\x80\x89"), "x y");
  EXPECT_EQ(utf8::trimSpace("\xE2\x80\x8B"), "\xE2\x80\x8B")
      << "zero width space is not white space";
  EXPECT_EQ(utf8::trimSpace("   "), "");
}

class UniquePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name holds the process id and the test's name, so concurrent test processes and
    // separate tests do not share a folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("lexora-out-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run with the same id before the test starts.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
  std::filesystem::path dir_;
};

TEST_F(UniquePathTest, TakesTheFirstFreeNameInOrder) {
  std::string d = dir_.string();
  EXPECT_EQ(uniquePath(d, "תשבץ", ".docx"), (dir_ / "תשבץ.docx").string());
  touch("תשבץ.docx");
  touch("תשבץ (2).docx");
  // "תשבץ" and "תשבץ (2)" are taken, so the third candidate comes back; another extension counts
  // as another name.
  EXPECT_EQ(uniquePath(d, "תשבץ", ".docx"), (dir_ / "תשבץ (3).docx").string());
  EXPECT_EQ(uniquePath(d, "תשבץ", ".pdf"), (dir_ / "תשבץ.pdf").string());
  std::filesystem::create_directory(dir_ / "x.docx");  // a folder takes the name too
  EXPECT_EQ(uniquePath(d, "x", ".docx"), (dir_ / "x (2).docx").string());
}

TEST_F(UniquePathTest, SaveNewNeverOverwritesAndStopsAfter999) {
  std::string d = dir_.string();
  touch("a.docx");
  auto first = saveNew(d, "a", ".docx", "new");
  ASSERT_TRUE(first.isOk());
  EXPECT_EQ(first.value(), (dir_ / "a (2).docx").string());
  std::ifstream old(dir_ / "a.docx");
  std::string content((std::istreambuf_iterator<char>(old)), {});
  EXPECT_EQ(content, "x");
  // With a.docx and a (2).docx already taken, this fills every name up to 999, so saveNew finds
  // none free and uniquePath returns the untested 999 path.
  for (int n = 3; n <= 999; ++n) touch("a (" + std::to_string(n) + ").docx");
  auto full = saveNew(d, "a", ".docx", "new");
  EXPECT_FALSE(full.isOk());
  EXPECT_EQ(uniquePath(d, "a", ".docx"), (dir_ / "a (999).docx").string());
}

TEST_F(UniquePathTest, FailedCreateReportsAnError) {
  // The folder does not exist, so the name tests as free, but the create fails and its error comes
  // back.
  auto r = saveNew((dir_ / "missing").string(), "a", ".docx", "x");
  EXPECT_FALSE(r.isOk());
}

TEST(OutputDir, DocumentsFolderJoinedWithTheFolderName) {
  std::string home = std::filesystem::temp_directory_path() / "lexora-home-outdir";
  const char* oldHome = ::getenv("HOME");
  std::string saved = oldHome ? oldHome : "";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home + "/cfg").c_str(), 1);
  EXPECT_EQ(outputDir(), home + "/Documents/תשבצים");
  std::filesystem::create_directories(home + "/cfg");
  // Moves Documents to $HOME/Docs through the config file, which outputDir has to read and expand
  // for the next check to pass.
  std::ofstream(home + "/cfg/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
  EXPECT_EQ(outputDir(), home + "/Docs/תשבצים") << "a redirected Documents folder is followed";
  // Restores HOME afterwards; an unset HOME comes back as an empty value.
  std::filesystem::remove_all(home);
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", saved.c_str(), 1);
}

}  // namespace
