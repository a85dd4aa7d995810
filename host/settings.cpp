#include "host/settings.h"

#include <atomic>
#include <mutex>

#include "platform/system.h"
#include "service/json.h"

namespace {
std::mutex gSaveMu;         // one save at a time
uint64_t gLastVersion = 0;  // guarded by gSaveMu
std::atomic<uint64_t> gTmpCounter{0};
}  // namespace

std::string settingsPath() {
  std::string base = sys::settingsBase();
  if (base.empty()) base = sys::tempDir();
  return sys::joinPath({base, "Lexora", "settings.json"});
}

Settings loadSettings() {
  Settings s;
  auto bytes = sys::readFile(settingsPath());
  if (!bytes) return s;
  // The whole file must be one well-formed JSON value: text after it (a damaged or doubly
  // written file) leaves the defaults, as any other malformed file does.
  auto doc = json::parseFirst(bytes.value());
  if (!doc) return s;
  if (bytes.value().find_first_not_of(" \t\r\n", doc.value().end) != std::string::npos) return s;
  if (doc.value().kind != json::Value::Kind::kObject) return s;
  for (const auto& [key, v] : doc.value().members) {
    if (key == "accepted") {
      if (v.kind == json::Value::Kind::kBool) s.Accepted = v.boolean;
    } else if (key == "draft") {
      s.Draft = bytes.value().substr(v.begin, v.end - v.begin);
    }
  }
  return s;
}

std::string encodeSettings(bool accepted, const std::string& draft) {
  json::Writer w(2);
  w.beginObject().key("accepted").boolean(accepted);
  if (!draft.empty()) w.key("draft").raw(draft);
  w.endObject();
  return w.take();
}

Status saveSettings(bool accepted, const std::string& draft, uint64_t version) {
  std::string path = settingsPath();
  std::string bytes = encodeSettings(accepted, draft);
  std::lock_guard<std::mutex> lock(gSaveMu);
  if (version != 0) {
    if (version < gLastVersion) return Status::ok();
    gLastVersion = version;
  }
  (void)sys::makeDirs(sys::dirPart(path));  // a failure shows in the write below
  // Written beside the file and renamed into place, so that a crash mid-save leaves either the
  // old file or the new one, never a half-written one.
  std::string tmp = path + ".tmp" + std::to_string(++gTmpCounter);
  Status w = sys::writeFile(tmp, bytes);
  if (!w) {
    (void)sys::removeFile(tmp);
    return w;
  }
  Status r = sys::renameFile(tmp, path);
  if (!r) (void)sys::removeFile(tmp);
  return r;
}
