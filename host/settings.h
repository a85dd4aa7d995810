// The settings store: the only state that outlives the process, the terms acceptance and the
// editor page's draft, kept in "settings.json" inside a folder "Lexora" of the user's settings
// folder (the temporary folder when there is none).
//
// Threading: loadSettings runs once on the main task before serving starts. saveSettings may be
// called from several request tasks at once: saves are held apart by the store's own lock, each
// writes a temporary file beside the settings file and renames it into place, and a save that
// took an older record than the one already written is dropped, so the file is never half-written
// or mixed from two writes and ends with the newest state.
#pragma once

#include <cstdint>
#include <string>

#include "service/result.h"

struct Settings {
  bool Accepted = false;
  std::string Draft;  // raw JSON text of the page's draft; empty when there is none
};

// The full path of the settings file, worked out anew on every call. Never fails.
std::string settingsPath();

// The stored record, or the defaults when the file is missing, unreadable or malformed; each
// member of the right type is taken even when another one has the wrong type. Never fails.
Settings loadSettings();

// Encodes the record as the settings file's text: two-space indent, "accepted" then "draft" (left
// out when empty), HTML-safe escapes, no line break at the end.
std::string encodeSettings(bool accepted, const std::string& draft);

// Writes the whole file from the two values. `version` orders concurrent saves: a save whose
// version is older than the last one written succeeds without writing (the newer state is
// already on disk). Pass 0 to always write. Failure: the platform's file error, naming the path.
Status saveSettings(bool accepted, const std::string& draft, uint64_t version = 0);
