/*
 * Tests the settings store against a real file on disk. Each test points XDG_CONFIG_HOME at its
 * own temporary folder, so settingsPath, loadSettings, encodeSettings and saveSettings all resolve
 * to dir_/Lexora/settings.json. writeRaw and readRaw work on that file directly, without the code
 * under test, to plant bytes before a load or to inspect them after a save. The cases cover the
 * path, tolerant loading, the exact encoded text, a save and load round trip, the ordering of
 * saves by their third argument, and how a write failure is reported.
 */
#include "host/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "platform/system.h"
#include "service/json.h"

namespace {

// Points the settings folder at a fresh temporary folder for each test.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together give each test of each running binary its own
    // folder, so parallel runs and successive tests never share files.
    dir_ = std::filesystem::temp_directory_path() /
           ("lexora-settings-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing first removes anything a crashed earlier run with the same process id and test name
    // left behind.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_HOME");
    // The variable is unset before the folder is removed, so no later code resolves a path into a
    // folder that no longer exists.
    std::filesystem::remove_all(dir_);
  }
  void writeRaw(const std::string& text) {
    std::filesystem::create_directories(dir_ / "Lexora");
    std::ofstream(dir_ / "Lexora" / "settings.json") << text;
  }
  std::string readRaw() {
    auto r = sys::readFile((dir_ / "Lexora" / "settings.json").string());
    // A read failure becomes the visible text "<missing>", so a failed comparison prints something
    // readable instead of stopping on an empty Result.
    return r ? r.value() : "<missing>";
  }
  std::filesystem::path dir_;
};

TEST_F(SettingsTest, PathIsInsideTheSettingsFolder) {
  EXPECT_EQ(settingsPath(), (dir_ / "Lexora" / "settings.json").string());
}

TEST_F(SettingsTest, LoadingTakesEachWellTypedMember) {
  struct Row {
    // The row's label, passed to SCOPED_TRACE so a failure names its case.
    const char* name;
    const char* file;  // nullptr: no file
    // The expected Accepted value after loading this file.
    bool accepted;
    // The expected raw text of the draft member, or "" when the settings hold no draft.
    const char* draft;
  };
  // Points to note: a wrongly typed "accepted" reads as false but a valid draft is still kept; a
  // draft of null is kept as the text "null"; junk or a second object after the first rejects the
  // whole file; white space around the object is allowed.
  const Row rows[] = {
      {"no file", nullptr, false, ""},
      {"empty object", "{}", false, ""},
      {"a list", "[]", false, ""},
      {"not JSON", "hello", false, ""},
      {"accepted only", "{\"accepted\": true}", true, ""},
      {"accepted of the wrong type keeps a valid draft",
       "{\"accepted\": \"yes\", \"draft\": {\"title\": \"a\"}}", false, "{\"title\": \"a\"}"},
      {"draft null is a draft", "{\"accepted\": true, \"draft\": null}", true, "null"},
      {"other keys ignored", "{\"x\": 1, \"accepted\": true}", true, ""},
      {"truncated file", "{\"accepted\": true, \"draft\": {", false, ""},
      {"text after the object", "{\"accepted\": true} junk", false, ""},
      {"a second object after the first", "{\"accepted\": true, \"draft\": {\"a\": 1}}{", false,
       ""},
      {"white space around the object", " \r\n\t{\"accepted\": true}\n\n ", true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts without the folder, so a row with no file cannot see the previous row's
    // file.
    std::filesystem::remove_all(dir_ / "Lexora");
    if (row.file) writeRaw(row.file);
    Settings s = loadSettings();
    EXPECT_EQ(s.Accepted, row.accepted);
    EXPECT_EQ(s.Draft, row.draft);
  }
}

TEST_F(SettingsTest, FileFormIsIndentedHtmlSafeAndEndsWithTheBrace) {
  // An empty draft leaves the "draft" key out entirely, while "null" is written as a literal null.
  EXPECT_EQ(encodeSettings(false, ""), "{\n  \"accepted\": false\n}");
  EXPECT_EQ(encodeSettings(true, "null"), "{\n  \"accepted\": true,\n  \"draft\": null\n}");
  EXPECT_EQ(encodeSettings(true,
                           "{ \"title\" : \"a < b & c\",\"words\":\"x\\ny\",\n"
                           "\"showLen\":true, \"solution\":false, \"l\": [], \"o\": {}}"),
            "{\n  \"accepted\": true,\n  \"draft\": {\n    \"title\": \"a \\u003c b \\u0026 c\",\n"
            "    \"words\": \"x\\ny\",\n    \"showLen\": true,\n    \"solution\": false,\n"
            "    \"l\": [],\n    \"o\": {}\n  }\n}");
  EXPECT_EQ(encodeSettings(false, "[1, [2, 3]]"),
            "{\n  \"accepted\": false,\n  \"draft\": [\n    1,\n    [\n      2,\n      3\n"
            "    ]\n  ]\n}");
}

TEST_F(SettingsTest, SaveMakesTheFolderAndReadsBackUnchangedInMeaning) {
  // Removing dir_ itself makes saveSettings create both folder levels; the check at the end
  // expects mode 0755 on the folder it made.
  std::filesystem::remove_all(dir_);
  const std::string draft = "{\"title\":\"שופר <b>\",\"words\":\"א - ב\\n\",\"showLen\":false}";
  ASSERT_TRUE(saveSettings(true, draft).isOk());
  std::string raw = readRaw();
  EXPECT_EQ(raw.back(), '}');
  EXPECT_NE(raw.find("\\u003cb\\u003e"), std::string::npos);
  EXPECT_NE(raw.find("שופר"), std::string::npos) << "Hebrew is written as UTF-8";
  Settings s = loadSettings();
  EXPECT_TRUE(s.Accepted);
  // The stored draft is the indented form; compacted it equals the draft as sent.
  EXPECT_EQ(json::reformat(s.Draft), json::reformat(draft));
  EXPECT_EQ(std::filesystem::status(dir_ / "Lexora").permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0755));
}

TEST_F(SettingsTest, AnOlderSaveFinishingLastDoesNotWinAndNoTemporaryFileStays) {
  // The save numbered 2 is made first and the one numbered 1 after it; the file must still hold
  // the content of save 2.
  ASSERT_TRUE(saveSettings(true, "\"newer\"", 2).isOk());
  ASSERT_TRUE(saveSettings(false, "\"older\"", 1).isOk());
  EXPECT_EQ(readRaw(), "{\n  \"accepted\": true,\n  \"draft\": \"newer\"\n}");
  // Only settings.json may remain in the folder, which shows that no temporary file was left next
  // to it.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir_ / "Lexora")) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(SettingsTest, AWriteFailureIsReportedWithThePath) {
  // A folder standing where the file should be makes the write fail.
  std::filesystem::create_directories(dir_ / "Lexora" / "settings.json");  // a folder in the way
  Status s = saveSettings(true, "");
  ASSERT_FALSE(s.isOk());
  EXPECT_NE(s.error().message.find("settings.json"), std::string::npos) << s.error().message;
}

}  // namespace
