/*
 * Implements the HTTP operations and the table that binds each path to one of them. Print and
 * export decode a puzzle from the body and store it in app.last as a shared read-only record. The
 * "/print" handler copies that pointer under app.mu and writes the puzzle into the page, and the
 * PDF export renders that page by its own address. The table captures the app by reference, so the
 * app must outlive every operation in it.
 */
#include "service/operations.h"

#include "host/lifetime.h"
#include "host/output.h"
#include "host/settings.h"
#include "host/window.h"
#include "output/docx.h"
#include "output/pdf.h"
#include "platform/system.h"
#include "service/json.h"
#include "service/router.h"

namespace {

// A failed read gives the same invalid-puzzle error as bad content, and `truncated` tells the
// decoder that bytes followed the limit.
Result<Puzzle> readPuzzle(Request& req) {
  Body body = req.readBody(kPuzzleLimit);
  if (body.failed) return invalidPuzzle();
  return decodePuzzle(body.bytes, body.truncated);
}

void keepLast(app& a, Puzzle p) {
  // The shared record is built before the lock is taken, so only the pointer swap runs under
  // app.mu.
  auto shared = std::make_shared<const Puzzle>(std::move(p));
  std::lock_guard<std::mutex> lock(a.mu);
  a.last = std::move(shared);
}

}  // namespace

Status pingOp(Response& res, Request&) {
  reply(res, "true");
  return Status::ok();
}

Status stateOp(app& a, Response& res) {
  std::lock_guard<std::mutex> lock(a.mu);  // held until the reply is written
  json::Writer w;
  w.beginObject();
  w.key("accepted").boolean(a.settings.Accepted);
  // The draft is held as the exact JSON text that draftOp cut from its body, so it is written
  // unquoted.
  w.key("draft").raw(a.settings.Draft);
  w.key("folder").string(outputDir());
  w.endObject();
  reply(res, w.str());
  return Status::ok();
}

namespace {

// Changes the settings under the mutex, then writes the whole file outside it from the copy taken
// there. The version orders overlapping saves so that the newest state is the one that stays.
template <class Change>
Status changeSettings(app& a, Change change) {
  Settings copy;
  uint64_t version;
  {
    std::lock_guard<std::mutex> lock(a.mu);
    change(a.settings);
    copy = a.settings;
    // The copy and the version come from one critical section, so a higher version always carries
    // the later settings.
    version = ++a.settingsVersion;
  }
  return saveSettings(copy.Accepted, copy.Draft, version);
}

}  // namespace

Status acceptOp(app& a, Response& res) {
  Status s = changeSettings(a, [](Settings& st) { st.Accepted = true; });
  if (!s) return s;
  reply(res, "true");
  return Status::ok();
}

Status draftOp(app& a, Response& res, Request& req) {
  Body body = req.readBody(kDraftLimit);
  if (body.failed) return Error{"unexpected EOF"};
  auto value = json::parseFirst(body.bytes, body.truncated);
  if (!value) return value.error();
  // The draft is the byte range of the first JSON value as sent: a body {"a":1} stores those seven
  // bytes unchanged.
  std::string draft =
      body.bytes.substr(value.value().begin, value.value().end - value.value().begin);
  Status s = changeSettings(a, [&](Settings& st) { st.Draft = std::move(draft); });
  if (!s) return s;
  reply(res, "true");
  return Status::ok();
}

Status printOp(app& a, Response& res, Request& req) {
  auto p = readPuzzle(req);
  if (!p) return p.error();
  keepLast(a, std::move(p).value());
  json::Writer w;
  w.beginObject().key("url").string("/print?k=" + a.token + "&auto=1").endObject();
  reply(res, w.str());
  return Status::ok();
}

Status printPageOp(app& a, const std::string& printPage, Response& res, Request& req) {
  // The key is checked first, so a wrong key gets 403 even before any puzzle exists.
  if (!tokenEquals(req.queryValue("k"), a.token)) {
    errorReply(res, 403, "forbidden");
    return Status::ok();
  }
  std::shared_ptr<const Puzzle> last;
  {
    std::lock_guard<std::mutex> lock(a.mu);
    // Only the pointer is copied under the lock, and the copy keeps the puzzle alive if another
    // request replaces app.last before it is written out.
    last = a.last;
  }
  if (!last) {
    errorReply(res, 404, "404 page not found");
    return Status::ok();
  }
  std::string html = printPage;
  std::size_t at = html.find("__PUZZLE__");
  // 10 is the length of "__PUZZLE__", and only its first occurrence is replaced.
  if (at != std::string::npos) html.replace(at, 10, writePuzzle(*last));
  page(res, html);
  return Status::ok();
}

Status exportOp(app& a, const std::string& kind, Response& res, Request& req) {
  auto read = readPuzzle(req);
  if (!read) return read.error();
  auto p = std::make_shared<const Puzzle>(std::move(read).value());
  {
    std::lock_guard<std::mutex> lock(a.mu);
    // The puzzle is stored before any file is written, so the PDF branch, which renders "/print",
    // finds this puzzle there.
    a.last = p;
  }
  std::string folder = outputDir();
  if (!sys::makeDirs(folder)) return Error{kFolderFailed + folder};
  std::string name = fileName(p->Title);
  std::string path;
  if (kind == "docx") {
    auto doc = buildDocx(*p, name);
    if (!doc) return doc.error();
    // The name is reserved by creating the file exclusively, so an existing file is never
    // overwritten; a failed write removes what it started.
    auto saved = saveNew(folder, name, ".docx", doc.value());
    if (!saved) return Error{kSaveFailed};
    path = saved.value();
  } else {
    // An empty file reserves a free name, the PDF maker writes to that path, and the reserved file
    // is removed if it fails.
    auto reserved = saveNew(folder, name, ".pdf", "");
    if (!reserved) return Error{kPdfFailed};
    path = reserved.value();
    std::string address = std::string(kServiceRoot) + "print?k=" + a.token;
    if (!makePDF(address, path)) {
      (void)sys::removeFile(path);
      return Error{kPdfFailed};
    }
  }
  json::Writer w;
  w.beginObject();
  // The directory part and one separator are cut off: "/out/a.pdf" has directory "/out" of length
  // 4, which leaves "a.pdf".
  w.key("name").string(path.substr(sys::dirPart(path).size() + 1));
  w.key("path").string(path);
  w.endObject();
  reply(res, w.str());
  return Status::ok();
}

bool openAllowed(const std::string& outputFolder, const std::string& target) {
  std::string folder = sys::cleanPath(outputFolder);
  std::string t = sys::cleanPath(target);
  // With folder "/out", "/out/a.pdf" passes, but "/out/sub/a.pdf" does not, because its directory
  // part is "/out/sub".
  return t == folder || sys::dirPart(t) == folder;
}

Status openOp(Response& res, Request& req) {
  std::string path;
  Body body = req.readBody(kOpenLimit);
  // A body without an object holding a string "path" leaves path empty, and the folder itself is
  // opened.
  auto value = json::parseFirst(body.bytes, body.truncated);
  if (value && value.value().kind == json::Value::Kind::kObject) {
    for (const auto& [key, v] : value.value().members)
      if (key == "path" && v.kind == json::Value::Kind::kString) path = v.text;
  }
  std::string folder = sys::cleanPath(outputDir());
  std::string target = path.empty() ? folder : sys::cleanPath(path);
  if (!openAllowed(folder, target)) return Error{"forbidden"};
  (void)sys::makeDirs(folder);
  openPath(target);
  reply(res, "true");
  return Status::ok();
}

std::vector<std::pair<std::string, Operation>> operations(
    app& a, std::shared_ptr<const std::string> printPage) {
  std::vector<std::pair<std::string, Operation>> ops;
  // `printPage` is held by shared pointer, so the filled page lives as long as this entry.
  ops.emplace_back("/print", [&a, printPage](Response& res, Request& req) {
    return printPageOp(a, *printPage, res, req);
  });
  ops.emplace_back("/api/state", [&a](Response& res, Request&) { return stateOp(a, res); });
  ops.emplace_back("/api/ping", pingOp);
  ops.emplace_back("/api/accept", [&a](Response& res, Request&) { return acceptOp(a, res); });
  ops.emplace_back("/api/draft",
                   [&a](Response& res, Request& req) { return draftOp(a, res, req); });
  ops.emplace_back("/api/print",
                   [&a](Response& res, Request& req) { return printOp(a, res, req); });
  ops.emplace_back("/api/docx",
                   [&a](Response& res, Request& req) { return exportOp(a, "docx", res, req); });
  ops.emplace_back("/api/pdf",
                   [&a](Response& res, Request& req) { return exportOp(a, "pdf", res, req); });
  ops.emplace_back("/api/open", openOp);
  return ops;
}
