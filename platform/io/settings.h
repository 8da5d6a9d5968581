// Settings: the persistent key-value store of integers (the screenshot counter, for one), kept in
// "settings.txt" in the data directory as one "key=value" line per entry.
//
// The store is read on first use and again whenever the data directory changes. SetInt and
// DeleteKey write the file at once (atomically), so a value survives a crash right after it was
// set. A damaged file (a line that is not key=value with a 32-bit integer) is kept beside itself
// as "settings.txt.bad-<n>", a warning names both files, and the entries that could be read are
// kept. Temporary files of writes killed part way are removed when the store is read. Keys are 1 to
// 256 printable ASCII characters other than '='; other keys are refused with an error (GetInt then
// gives the default).
#pragma once

#include <string_view>

namespace eng::Settings {

int GetInt(std::string_view key, int defaultValue = 0);
// GetInt for a value that only makes sense in [min, max]: one outside is refused like a damaged
// line (the file is kept aside with a warning, the key is dropped) and `defaultValue` is returned.
int GetIntInRange(std::string_view key, int defaultValue, int min, int max);
void SetInt(std::string_view key, int value);
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
// Writes the store if a previous write failed; true when the file holds every entry.
bool Save();
// Forgets what was read; the next use reads the file again (tests, a file changed outside).
void Reload();

}  // namespace eng::Settings
