/*
 * Builds a whole ZIP archive in memory: add writes each entry's local header, deflates the data
 * straight after it and then patches in the compressed size, and finish appends the central
 * directory from the collected entries and the end record before handing the buffer over. One raw
 * Deflate stream is created on the first add and reset for each later entry. Times, extras and
 * comments are all zero, and without ZIP64 every count, size and offset must fit its 16- or 32-bit
 * field. After finish, every call to add or finish returns an error.
 */
#include "output/zip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint16_t kVersion = 20;  // 2.0: Deflate, no ZIP64
constexpr uint16_t kDeflate = 8;
constexpr uint64_t kMax32 = std::numeric_limits<uint32_t>::max();
// zlib counts its buffers in uInt; large inputs and outputs are handed over in slices.
constexpr size_t kSlice = size_t{1} << 30;

void put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Overwrites four bytes in place, for patching a header field that is already written.
void set32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// The message reads "zip: <what>: <name>", or "zip: <what>" when the name is empty.
Error zipError(std::string_view what, std::string_view name) {
  std::string m = "zip: ";
  m += what;
  if (!name.empty()) {
    m += ": ";
    m += name;
  }
  return Error{std::move(m)};
}

}  // namespace

// `ready` records that deflateInit2 succeeded, so the destructor only ends a stream that was
// started.
struct ZipWriter::Stream {
  z_stream z{};
  bool ready = false;
  ~Stream() {
    if (ready) deflateEnd(&z);
  }
};

ZipWriter::ZipWriter(int level) : stream_(std::make_unique<Stream>()), level_(level) {}

ZipWriter::~ZipWriter() = default;

Status ZipWriter::add(std::string_view name, std::string_view data) {
  if (finished_) return zipError("archive already finished", name);
  if (name.empty()) return zipError("empty entry name", name);
  if (name.size() > 0xffff) return zipError("entry name too long", name.substr(0, 64));
  if (entries_.size() >= 0xffff) return zipError("too many entries", name);
  if (data.size() > kMax32) return zipError("entry too large", name);
  // The new entry's offset is `out_.size()` and must fit the 32-bit offset field.
  if (out_.size() > kMax32) return zipError("archive too large", name);

  Stream& s = *stream_;
  if (!s.ready) {
    // Raw Deflate (no zlib header or trailer): window bits -15.
    if (deflateInit2(&s.z, level_, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      return zipError("cannot start deflate", name);
    }
    s.ready = true;
  } else if (deflateReset(&s.z) != Z_OK) {
    return zipError("cannot reset deflate", name);
  }

  const size_t start = out_.size();
  Entry e;
  e.name = std::string(name);
  e.offset = static_cast<uint32_t>(start);
  e.size = static_cast<uint32_t>(data.size());
  // The CRC covers the uncompressed data in one call, since crc32_z takes a size_t length.
  e.crc = static_cast<uint32_t>(
      crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));

  put32(out_, kLocalSignature);
  put16(out_, kVersion);
  put16(out_, 0);  // flags: no data descriptor, no encryption
  put16(out_, kDeflate);
  put16(out_, 0);  // DOS time
  put16(out_, 0);  // DOS date
  put32(out_, e.crc);
  // The compressed size is only known once Deflate ends; writing it in place at start + 18 avoids
  // a data descriptor.
  put32(out_, 0);  // compressed size, set below
  put32(out_, e.size);
  put16(out_, static_cast<uint16_t>(name.size()));
  put16(out_, 0);  // no extra field
  out_.append(name);

  const size_t dataStart = out_.size();
  const auto* in = reinterpret_cast<const Bytef*>(data.data());
  size_t inLeft = data.size();
  size_t produced = 0;
  // The first guess at the room needed is the bound for one slice plus 64 bytes; it grows by half,
  // but at least 4096 bytes, each time it fills (1000 becomes 1500).
  size_t room = deflateBound(&s.z, static_cast<uLong>(std::min(inLeft, kSlice))) + 64;
  out_.resize(dataStart + room);
  int ret = Z_OK;
  while (ret != Z_STREAM_END) {
    // The next slice is handed over only once zlib has consumed the previous one.
    if (s.z.avail_in == 0 && inLeft > 0) {
      const size_t n = std::min(inLeft, kSlice);
      s.z.next_in = const_cast<Bytef*>(in);
      s.z.avail_in = static_cast<uInt>(n);
      in += n;
      inLeft -= n;
    }
    if (produced == room) {
      room += std::max(room / 2, size_t{4096});
      out_.resize(dataStart + room);
    }
    const size_t avail = std::min(room - produced, kSlice);
    s.z.next_out = reinterpret_cast<Bytef*>(out_.data() + dataStart + produced);
    s.z.avail_out = static_cast<uInt>(avail);
    // Z_FINISH is requested only once all input has been handed over. Z_BUF_ERROR only means no
    // progress with the current buffers, so the loop goes on and grows the room.
    ret = deflate(&s.z, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
    produced += avail - s.z.avail_out;
    if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) {
      // Cutting back to `start` drops the partial entry; entries_ is left unchanged.
      out_.resize(start);
      return zipError("deflate failed", name);
    }
  }
  out_.resize(dataStart + produced);
  if (produced > kMax32 || out_.size() > kMax32) {
    out_.resize(start);
    return zipError("entry too large", name);
  }
  e.compressedSize = static_cast<uint32_t>(produced);
  // 18 = 4 signature + 2 version + 2 flags + 2 method + 2 time + 2 date + 4 CRC.
  set32(out_, start + 18, e.compressedSize);  // after signature, versions, method, time, CRC
  entries_.push_back(std::move(e));
  return Status::ok();
}

Result<std::string> ZipWriter::finish() {
  if (finished_) return zipError("archive already finished", {});
  // Where the directory begins, later written into the end record.
  const uint64_t dirStart = out_.size();
  if (dirStart > kMax32) return zipError("archive too large", {});
  for (const Entry& e : entries_) {
    put32(out_, kCentralSignature);
    put16(out_, kVersion);  // made by: MS-DOS attributes, version 2.0
    put16(out_, kVersion);  // needed to extract
    put16(out_, 0);         // flags
    put16(out_, kDeflate);
    put16(out_, 0);  // DOS time
    put16(out_, 0);  // DOS date
    put32(out_, e.crc);
    put32(out_, e.compressedSize);
    put32(out_, e.size);
    put16(out_, static_cast<uint16_t>(e.name.size()));
    put16(out_, 0);  // no extra field
    put16(out_, 0);  // no comment
    put16(out_, 0);  // disk number
    put16(out_, 0);  // internal attributes
    put32(out_, 0);  // external attributes
    put32(out_, e.offset);
    out_.append(e.name);
  }
  const uint64_t dirSize = out_.size() - dirStart;
  if (dirSize > kMax32 || out_.size() > kMax32) {
    // Dropping the partial directory leaves out_ as it was, and finished_ stays false.
    out_.resize(dirStart);
    return zipError("archive too large", {});
  }
  put32(out_, kEndSignature);
  put16(out_, 0);  // this disk
  put16(out_, 0);  // disk of the central directory
  put16(out_, static_cast<uint16_t>(entries_.size()));
  put16(out_, static_cast<uint16_t>(entries_.size()));
  put32(out_, static_cast<uint32_t>(dirSize));
  put32(out_, static_cast<uint32_t>(dirStart));
  put16(out_, 0);  // no comment
  // The buffer is moved out, so the writer holds no archive afterwards; finished_ refuses any
  // later add or finish.
  finished_ = true;
  entries_.clear();
  return std::move(out_);
}
