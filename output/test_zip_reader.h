// Test helpers for the ZIP and Word package tests: a strict reader of the archives that ZipWriter
// makes (it checks every header field against the central directory, inflates each entry with
// zlib and checks its CRC-32), a runner for outside tools, and temporary folders.
//
// Used only by the unit tests. Threading: plain functions without shared state.
#pragma once

#include <sys/wait.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ziptest {

struct Entry {
  std::string name;
  uint16_t versionMadeBy = 0, versionNeeded = 0, flags = 0, method = 0, time = 0, date = 0;
  uint32_t crc = 0, compressedSize = 0, size = 0, offset = 0;
  uint16_t localExtraLength = 0, centralExtraLength = 0, commentLength = 0;
  uint32_t externalAttributes = 0;
  std::string data;  // inflated content
};

struct Archive {
  std::vector<Entry> entries;
  uint16_t commentLength = 0;
};

inline uint16_t get16(std::string_view s, size_t at) {
  if (at + 2 > s.size()) throw std::runtime_error("read past the end at " + std::to_string(at));
  return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) |
                               (static_cast<unsigned char>(s[at + 1]) << 8));
}

inline uint32_t get32(std::string_view s, size_t at) {
  return static_cast<uint32_t>(get16(s, at)) | (static_cast<uint32_t>(get16(s, at + 2)) << 16);
}

// Inflates a raw Deflate stream that must end exactly at the end of `in`.
inline std::string inflateRaw(std::string_view in, size_t expectedSize) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) throw std::runtime_error("inflateInit2");
  std::string out(expectedSize + 1, '\0');  // one spare byte shows an overlong stream
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int ret = inflate(&z, Z_FINISH);
  const size_t produced = out.size() - z.avail_out;
  const size_t leftIn = z.avail_in;
  inflateEnd(&z);
  if (ret != Z_STREAM_END) throw std::runtime_error("inflate did not end: " + std::to_string(ret));
  if (leftIn != 0) throw std::runtime_error("bytes after the Deflate stream");
  out.resize(produced);
  return out;
}

// Reads a whole archive: the end record, the central directory, and each local header with its
// data. Throws std::runtime_error naming the first thing that does not hold.
inline Archive read(std::string_view zip) {
  if (zip.size() < 22) throw std::runtime_error("too short for an end record");
  const size_t end = zip.size() - 22;  // no archive comment is expected: the record is last
  if (get32(zip, end) != 0x06054b50) throw std::runtime_error("no end record at the end");
  Archive a;
  const uint16_t count = get16(zip, end + 10);
  if (get16(zip, end + 4) != 0 || get16(zip, end + 6) != 0 || get16(zip, end + 8) != count) {
    throw std::runtime_error("multi-disk fields");
  }
  const uint32_t dirSize = get32(zip, end + 12);
  const uint32_t dirOffset = get32(zip, end + 16);
  a.commentLength = get16(zip, end + 20);
  if (static_cast<size_t>(dirOffset) + dirSize != end) {
    throw std::runtime_error("central directory does not end at the end record");
  }
  size_t at = dirOffset;
  size_t expectedLocal = 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (get32(zip, at) != 0x02014b50) throw std::runtime_error("bad central header signature");
    Entry e;
    e.versionMadeBy = get16(zip, at + 4);
    e.versionNeeded = get16(zip, at + 6);
    e.flags = get16(zip, at + 8);
    e.method = get16(zip, at + 10);
    e.time = get16(zip, at + 12);
    e.date = get16(zip, at + 14);
    e.crc = get32(zip, at + 16);
    e.compressedSize = get32(zip, at + 20);
    e.size = get32(zip, at + 24);
    const uint16_t nameLength = get16(zip, at + 28);
    e.centralExtraLength = get16(zip, at + 30);
    e.commentLength = get16(zip, at + 32);
    if (get16(zip, at + 34) != 0) throw std::runtime_error("disk number");
    e.externalAttributes = get32(zip, at + 38);
    e.offset = get32(zip, at + 42);
    if (at + 46 + nameLength > end) throw std::runtime_error("name past the directory");
    e.name = std::string(zip.substr(at + 46, nameLength));
    at += 46 + nameLength + e.centralExtraLength + e.commentLength;

    // The local header must repeat the central one and follow the previous entry directly.
    const size_t l = e.offset;
    if (l != expectedLocal) throw std::runtime_error("gap or overlap before " + e.name);
    if (get32(zip, l) != 0x04034b50) throw std::runtime_error("bad local signature: " + e.name);
    if (get16(zip, l + 4) != e.versionNeeded || get16(zip, l + 6) != e.flags ||
        get16(zip, l + 8) != e.method || get16(zip, l + 10) != e.time ||
        get16(zip, l + 12) != e.date || get32(zip, l + 14) != e.crc ||
        get32(zip, l + 18) != e.compressedSize || get32(zip, l + 22) != e.size ||
        get16(zip, l + 26) != nameLength) {
      throw std::runtime_error("local header differs from the directory: " + e.name);
    }
    e.localExtraLength = get16(zip, l + 28);
    const size_t dataAt = l + 30 + nameLength + e.localExtraLength;
    if (zip.substr(l + 30, nameLength) != e.name) throw std::runtime_error("local name differs");
    if (dataAt + e.compressedSize > dirOffset) throw std::runtime_error("data past directory");
    if (e.method != 8) throw std::runtime_error("not Deflate: " + e.name);
    e.data = inflateRaw(zip.substr(dataAt, e.compressedSize), e.size);
    if (e.data.size() != e.size) throw std::runtime_error("size differs: " + e.name);
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
    if (crc != e.crc) throw std::runtime_error("CRC differs: " + e.name);
    expectedLocal = dataAt + e.compressedSize;
    a.entries.push_back(std::move(e));
  }
  if (at != end) throw std::runtime_error("central directory size differs");
  if (expectedLocal != dirOffset) throw std::runtime_error("bytes between data and directory");
  return a;
}

// Runs a shell command; returns its standard output and sets `status` to its exit code.
inline std::string runCommand(const std::string& command, int& status) {
  std::string out;
  FILE* f = popen(command.c_str(), "r");
  if (!f) {
    status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const int raw = pclose(f);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

inline std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// A temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lexora-docx-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream f(p, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + p.string());
}

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Lists an archive with Python's zipfile module, an independent reader: one line per entry,
// "name<TAB>compress_type<TAB>date_time<TAB>len(extra)<TAB>is_dir<TAB>file_size", after it
// a line "testzip None" when every entry's CRC checks, a line "comment" with the comment's length,
// and then, with `parseXml`, an "xml ok" line for each entry ending in ".xml" or ".rels" that
// Python's XML parser reads (a parse error ends the script with a traceback and status 1).
inline std::string listWithPython(const std::filesystem::path& zipPath, bool parseXml,
                                  int& status) {
  const char* script =
      "import sys, zipfile, xml.dom.minidom\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist():\n"
      "    print('%s\\t%d\\t%s\\t%d\\t%s\\t%d' % (i.filename, i.compress_type,"
      " ','.join(map(str, i.date_time)), len(i.extra), i.is_dir(), i.file_size))\n"
      "print('testzip', z.testzip())\n"
      "print('comment', len(z.comment))\n"
      "for n in (z.namelist() if sys.argv[2] == '1' else []):\n"
      "    if n.endswith('.xml') or n.endswith('.rels'):\n"
      "        xml.dom.minidom.parseString(z.read(n))\n"
      "        print('xml ok', n)\n";
  return runCommand("python3 -c " + quote(script) + " " + quote(zipPath.string()) +
                        (parseXml ? " 1" : " 0") + " 2>&1",
                    status);
}

}  // namespace ziptest
