/*
 * Holds integers in a map and mirrors them to one text file. The key-based calls check the key,
 * then go through Loaded(), which reads the file on first use, after Reload() or when the data
 * path has changed. A change rewrites the whole file through Write(), and a failed write sets the
 * dirty flag so that a later Save() or SetInt() tries again. A damaged file is moved aside before
 * it is replaced; when that fails, the blocked flag stops writes until the store is loaded afresh.
 */
#include "platform/io/settings.h"

#include <charconv>
#include <map>
#include <string>

#include "platform/core/log.h"
#include "platform/io/storage.h"

namespace eng {

namespace {

constexpr const char* kFileName = "settings.txt";
constexpr size_t kMaxKeyLength = 256;
constexpr size_t kMaxFileBytes = 1 << 20;

struct Store {
  bool loaded = false;
  bool dirty = false;    // the file lacks a change because its write failed
  bool blocked = false;  // a damaged file could not be moved aside: never write over it
  std::string path;
  std::map<std::string, int, std::less<>> values;
};

Store& TheStore() {
  static Store s;
  return s;
}

bool ValidKey(std::string_view key) {
  // A leading '#' would be read back as a comment line. An '=' inside the key would split the line
  // in the wrong place, and the range below also shuts out spaces and newlines, which would break
  // the one-line format.
  if (key.empty() || key.size() > kMaxKeyLength || key[0] == '#') return false;
  for (char c : key)
    if (c < 0x21 || c > 0x7e || c == '=') return false;
  return true;
}

// Parses the file; false when some line could not be read (the good lines are still taken).
bool Parse(std::string_view text, std::map<std::string, int, std::less<>>& out) {
  bool clean = true;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || !ValidKey(line.substr(0, eq))) {
      clean = false;
      continue;
    }
    std::string_view digits = line.substr(eq + 1);
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole remainder must be one int: "12x" stops at the x, and "99999999999" is out of
    // range. Both lines are dropped and mark the file as damaged.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
      clean = false;
      continue;
    }
    // When a key appears twice, the later line wins.
    out[std::string(line.substr(0, eq))] = value;
  }
  return clean;
}

bool Write(Store& s) {
  if (s.blocked) {
    s.dirty = true;
    Log::Error("settings not saved: " + s.path + " is damaged and could not be moved aside");
    return false;
  }
  std::string text = "# " + Storage::AppName() + " settings: one key=value line per integer\n";
  for (auto& [k, v] : s.values) text += k + "=" + std::to_string(v) + "\n";
  s.dirty = !Storage::WriteFileAtomic(s.path, text);
  return !s.dirty;
}

// Keeps the file as it is beside itself and writes what the store holds now.
void KeepAside(Store& s, const std::string& what) {
  std::string aside = Storage::MoveAside(s.path);
  if (aside.empty()) {
    // Keep the damaged file where it is and never write over it in this run; the values read
    // still work until the process ends.
    Log::Warning("settings file " + s.path + " " + what + " and could not be moved aside");
    s.blocked = true;
    return;
  }
  Log::Warning("settings file " + s.path + " " + what + "; kept it as " + aside);
  Write(s);
}

Store& Loaded() {
  Store& s = TheStore();
  std::string path = Storage::DataPath(kFileName);
  // The path is worked out on every call, so a new data directory is noticed here and its own file
  // replaces the values in memory.
  if (s.loaded && s.path == path) return s;
  s.loaded = true;
  s.dirty = false;
  s.blocked = false;
  s.path = std::move(path);
  s.values.clear();
  Storage::RemoveStaleTemporaries(s.path);
  if (!Storage::FileExists(s.path)) return s;
  Storage::ReadStatus status;
  // Asking for one byte over the limit is enough to tell a file that is too large from one of
  // exactly 1048576 bytes.
  std::optional<std::string> bytes = Storage::ReadFile(s.path, kMaxFileBytes + 1, &status);
  if (status == Storage::ReadStatus::Failed) {
    // Unreadable for now (permissions, an I/O error) is not damaged: leave it be, unwritten.
    Log::Warning("settings file " + s.path + " could not be read; it is left as it is");
    s.blocked = true;
    return s;
  }
  // Something other than a regular file gives no bytes, so it is moved aside like a damaged file.
  bool clean = bytes && bytes->size() <= kMaxFileBytes && Parse(*bytes, s.values);
  if (clean) return s;
  if (bytes && bytes->size() > kMaxFileBytes) s.values.clear();
  KeepAside(s, "is damaged");
  return s;
}

}  // namespace

int Settings::GetInt(std::string_view key, int defaultValue) {
  if (!ValidKey(key)) return defaultValue;
  Store& s = Loaded();
  auto it = s.values.find(key);
  return it == s.values.end() ? defaultValue : it->second;
}

int Settings::GetIntInRange(std::string_view key, int defaultValue, int min, int max) {
  if (!ValidKey(key)) return defaultValue;
  Store& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) return defaultValue;
  if (it->second >= min && it->second <= max) return it->second;
  // Built before the erase, because it reads the value through the iterator that the erase makes
  // invalid.
  const std::string what = "holds " + std::string(key) + "=" + std::to_string(it->second) +
                           ", outside " + std::to_string(min) + ".." + std::to_string(max);
  s.values.erase(it);
  if (Storage::FileExists(s.path))
    KeepAside(s, what);
  else
    Write(s);
  return defaultValue;
}

void Settings::SetInt(std::string_view key, int value) {
  if (!ValidKey(key)) {
    Log::Error("settings: refused key '" + std::string(key) + "'");
    return;
  }
  Store& s = Loaded();
  auto it = s.values.find(key);
  // An equal value costs no disk write, unless an earlier write failed; then this call retries it.
  if (it != s.values.end() && it->second == value && !s.dirty) return;
  s.values[std::string(key)] = value;
  Write(s);
}

bool Settings::HasKey(std::string_view key) {
  if (!ValidKey(key)) return false;
  Store& s = Loaded();
  return s.values.find(key) != s.values.end();
}

void Settings::DeleteKey(std::string_view key) {
  if (!ValidKey(key)) return;
  Store& s = Loaded();
  auto it = s.values.find(key);
  if (it == s.values.end()) return;
  s.values.erase(it);
  Write(s);
}

bool Settings::Save() {
  Store& s = Loaded();
  return s.dirty ? Write(s) : true;
}

// Drops only the flag. The values go at the next Loaded(), including any whose write had failed.
void Settings::Reload() { TheStore().loaded = false; }

}  // namespace eng
