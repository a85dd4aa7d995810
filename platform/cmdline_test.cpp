// The Windows command line: fixed expectations for typical argument lists, and a round trip
// through a parser written from Microsoft's documented rules for CommandLineToArgvW and the C
// runtime ("Parsing C command-line arguments").
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "platform/system.h"

namespace {

// Splits a command line the way a Windows program does:
// - The program name is read first: when it starts with a double quote, everything up to the next
//   double quote (or the end); otherwise everything up to the first space or tab. Backslashes
//   have no special meaning in it.
// - The arguments are separated by spaces and tabs outside quoted parts.
// - A double quote starts or ends a quoted part, in which spaces and tabs are ordinary.
// - Backslashes are literal unless a double quote follows them. 2n backslashes and a quote give n
//   backslashes and the quote starts or ends a quoted part; 2n+1 backslashes and a quote give n
//   backslashes and a literal quote.
// - Inside a quoted part, two double quotes in a row give one literal double quote.
// - An argument exists as soon as anything of it is seen, so "" is one empty argument.
std::vector<std::string> parseWindowsCommandLine(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  std::string program;
  if (i < line.size() && line[i] == '"') {
    ++i;
    while (i < line.size() && line[i] != '"') program.push_back(line[i++]);
    if (i < line.size()) ++i;  // the closing quote
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') program.push_back(line[i++]);
  }
  out.push_back(program);

  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool inQuotes = false;
    while (i < line.size()) {
      char c = line[i];
      if (!inQuotes && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        std::size_t n = 0;
        while (i < line.size() && line[i] == '\\') {
          ++n;
          ++i;
        }
        if (i < line.size() && line[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2 == 1) {
            arg.push_back('"');
            ++i;
          }
          // With an even count the quote is handled as a delimiter on the next turn.
        } else {
          arg.append(n, '\\');
        }
        continue;
      }
      if (c == '"') {
        if (inQuotes && i + 1 < line.size() && line[i + 1] == '"') {
          arg.push_back('"');
          i += 2;
          continue;
        }
        inQuotes = !inQuotes;
        ++i;
        continue;
      }
      arg.push_back(c);
      ++i;
    }
    out.push_back(arg);
  }
  return out;
}

struct Case {
  const char* name;
  std::string program;
  std::vector<std::string> args;
  std::string want;
};

TEST(WindowsCommandLine, Table) {
  const Case cases[] = {
      {"no arguments", "prog.exe", {}, "prog.exe"},
      {"plain arguments", "prog.exe", {"a", "b"}, "prog.exe a b"},
      {"program with a space",
       "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe",
       {"--no-first-run"},
       "\"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe\" --no-first-run"},
      {"argument with a space", "p", {"a b"}, "p \"a b\""},
      {"argument with a tab", "p", {"a\tb"}, "p \"a\tb\""},
      {"empty argument", "p", {""}, "p \"\""},
      {"empty arguments between others", "p", {"a", "", "b"}, "p a \"\" b"},
      {"quote without space is escaped", "p", {"a\"b"}, "p a\\\"b"},
      {"quote in a quoted argument", "p", {"say \"hi\""}, "p \"say \\\"hi\\\"\""},
      {"backslashes without a quote are literal", "p", {"C:\\a\\b"}, "p C:\\a\\b"},
      {"backslash before a quote is doubled", "p", {"a\\\"b"}, "p a\\\\\\\"b"},
      {"two backslashes before a quote", "p", {"a\\\\\"b"}, "p a\\\\\\\\\\\"b"},
      {"trailing backslash unquoted stays single", "p", {"C:\\dir\\"}, "p C:\\dir\\"},
      {"trailing backslash in a quoted argument is doubled",
       "p",
       {"C:\\my dir\\"},
       "p \"C:\\my dir\\\\\""},
      {"two trailing backslashes in a quoted argument", "p", {"a b\\\\"}, "p \"a b\\\\\\\\\""},
      {"only a quote", "p", {"\""}, "p \\\""},
      {"only backslashes", "p", {"\\\\"}, "p \\\\"},
      {"app switch with an address",
       "msedge.exe",
       {"--app=http://127.0.0.1:47821/", "--window-size=1280,860"},
       "msedge.exe --app=http://127.0.0.1:47821/ --window-size=1280,860"},
      {"shell open of a path with spaces",
       "rundll32.exe",
       {"url.dll,FileProtocolHandler", "C:\\Users\\Dana Levi\\Documents\\תשבצים\\תשבץ (2).docx"},
       "rundll32.exe url.dll,FileProtocolHandler \"C:\\Users\\Dana "
       "Levi\\Documents\\תשבצים\\תשבץ (2).docx\""},
      {"print target with spaces",
       "msedge.exe",
       {"--print-to-pdf=C:\\Users\\Dana Levi\\a b.pdf.part"},
       "msedge.exe \"--print-to-pdf=C:\\Users\\Dana Levi\\a b.pdf.part\""},
      {"empty program name", "", {"a"}, "\"\" a"},
      {"quote in the program name is left out", "p\"q.exe", {"a"}, "pq.exe a"},
      {"program with a trailing backslash in quotes is not doubled",
       "C:\\my dir\\",
       {},
       "\"C:\\my dir\\\""},
      {"newline needs no quotes", "p", {"a\nb"}, "p a\nb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sys::windowsCommandLine(c.program, c.args), c.want) << "row: " << c.name;
  }
}

// Every list above, and more, must come back whole through the documented parser.
TEST(WindowsCommandLine, RoundTripThroughTheDocumentedParser) {
  const std::vector<std::vector<std::string>> lists = {
      {},
      {""},
      {"", ""},
      {" "},
      {"\t"},
      {"a b", "c\td"},
      {"\""},
      {"\"\""},
      {"\"a b\""},
      {"\\"},
      {"\\\\"},
      {"\\\""},
      {"\\\\\""},
      {"a\\"},
      {"a b\\"},
      {"a b\\\\"},
      {"a\\b\\ c"},
      {"\\\"\\\" \"\\"},
      {"end with quote\""},
      {"--print-to-pdf=C:\\Users\\Dana Levi\\תשבץ.pdf.part", "http://127.0.0.1:47821/print?k=ab"},
      {"url.dll,FileProtocolHandler", "C:\\Users\\x\\Documents\\תשבצים\\"},
      {"--user-data-dir=C:\\Users\\A B\\AppData\\Local\\Lexora\\window", "--no-first-run"},
  };
  const std::string programs[] = {"p.exe", "C:\\Program Files\\x.exe", "C:\\my dir\\", ""};
  for (const std::string& program : programs) {
    for (const auto& args : lists) {
      std::string line = sys::windowsCommandLine(program, args);
      std::vector<std::string> want{program};
      want.insert(want.end(), args.begin(), args.end());
      EXPECT_EQ(parseWindowsCommandLine(line), want) << "command line: [" << line << "]";
    }
  }
}

// Random argument lists over the characters that matter to the convention.
TEST(WindowsCommandLine, RoundTripOfRandomLists) {
  std::mt19937 rng(20260401);
  const std::string alphabet = "ab \t\"\\\\\\\"x";
  for (int n = 0; n < 5000; ++n) {
    std::vector<std::string> args(rng() % 4);
    for (auto& a : args) {
      std::size_t len = rng() % 8;
      for (std::size_t k = 0; k < len; ++k) a.push_back(alphabet[rng() % alphabet.size()]);
    }
    std::string line = sys::windowsCommandLine("prog.exe", args);
    std::vector<std::string> want{"prog.exe"};
    want.insert(want.end(), args.begin(), args.end());
    ASSERT_EQ(parseWindowsCommandLine(line), want) << "command line: [" << line << "]";
  }
}

// The reference parser itself, on lines written by hand from the documentation's examples, so
// that a fault in it cannot hide a fault in the writer.
TEST(WindowsCommandLine, ReferenceParserFollowsTheDocumentedExamples) {
  struct Row {
    const char* line;
    std::vector<std::string> want;
  };
  const Row rows[] = {
      {"p \"a b c\" d e", {"p", "a b c", "d", "e"}},
      {"p \"ab\\\"c\" \"\\\\\" d", {"p", "ab\"c", "\\", "d"}},
      {"p a\\\\\\b d\"e f\"g h", {"p", "a\\\\\\b", "de fg", "h"}},
      {"p a\\\\\\\"b c d", {"p", "a\\\"b", "c", "d"}},
      {"p a\\\\\\\\\"b c\" d e", {"p", "a\\\\b c", "d", "e"}},
      {"p a\"b\"\" c d", {"p", "ab\" c d"}},
      {"\"C:\\my dir\\\" a", {"C:\\my dir\\", "a"}},
      {"p \"\" x", {"p", "", "x"}},
      {"p\ta", {"p", "a"}},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(parseWindowsCommandLine(r.line), r.want) << "line: [" << r.line << "]";
  }
}

}  // namespace
