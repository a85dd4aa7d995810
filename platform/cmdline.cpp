// The Windows command-line convention: how a list of arguments is written as one command line so
// that the started program's CommandLineToArgvW (and the C runtime's own parser, which follows
// the same rules) gives the list back unchanged. Pure text work; built on every platform.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/system.h"

namespace sys {
namespace {

bool needsQuotes(const std::string& s) {
  return s.empty() || s.find_first_of(" \t") != std::string::npos;
}

// Writes one argument (not the program name). Outside quotes and inside alike, a run of
// backslashes is literal unless a double quote follows it; then each backslash is doubled and the
// quote gets one more backslash of its own. A run that ends a quoted argument is doubled too, so
// that the closing quote still closes.
void appendArgument(std::string& out, const std::string& arg) {
  const bool quoted = needsQuotes(arg);
  if (quoted) out.push_back('"');
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
      out.push_back('"');
    } else {
      out.append(backslashes, '\\');
      out.push_back(c);
    }
    backslashes = 0;
  }
  if (quoted) {
    out.append(backslashes * 2, '\\');
    out.push_back('"');
  } else {
    out.append(backslashes, '\\');
  }
}

// The program name is read back by a simpler rule: up to the next space or tab, or, when it
// starts with a quote, up to the next quote; backslashes mean nothing there. A file name on
// Windows cannot hold a double quote, so one in the name is left out rather than letting it
// break the arguments that follow.
void appendProgram(std::string& out, const std::string& program) {
  std::string name;
  name.reserve(program.size());
  for (char c : program) {
    if (c != '"') name.push_back(c);
  }
  if (needsQuotes(name)) {
    out.push_back('"');
    out.append(name);
    out.push_back('"');
  } else {
    out.append(name);
  }
}

}  // namespace

std::string windowsCommandLine(const std::string& program, const std::vector<std::string>& args) {
  std::string out;
  appendProgram(out, program);
  for (const std::string& arg : args) {
    out.push_back(' ');
    appendArgument(out, arg);
  }
  return out;
}

}  // namespace sys
