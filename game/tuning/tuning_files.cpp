/*
 * Converts between tuning JSON and TuningValues, with the built-in table deciding which keys exist
 * and the kind, range and place of each value. Load starts from the defaults, hands each file's
 * text to Parse, and for a refused file copies that file's values over from `keep`. Parse works on
 * a copy of its own, so a file takes effect as a whole or not at all. Write walks the same table
 * the other way, so a new table row is read and written without a change here.
 */
#include "game/tuning/tuning_files.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "platform/io/storage.h"

namespace game {

using nlohmann::json;

namespace {

// A tuning file is a few kilobytes; anything far larger is not one.
constexpr size_t kMaxFileBytes = size_t{1} << 20;

// Cuts at the first dot only: "legs.long.xSize" gives "legs". A key without a dot comes back
// whole, because substr accepts npos as a length. The result points into the argument and must not
// outlive it.
std::string_view FileStem(std::string_view key) { return key.substr(0, key.find('.')); }

const TuningEntry* FindEntry(std::string_view key) {
  for (const TuningEntry& e : TuningTable())
    if (key == e.key) return &e;
  return nullptr;
}

// The fewest decimals that read back as the same number, in plain decimal notation (every tuning
// value is of a size where that stays short). Written by hand: not every standard library has the
// floating-point std::to_chars.
template <class T>
std::string ShortestText(T value, T (*read)(const char*, char**)) {
  // A huge number fits in no plain form: 1e300 from a bad file is cut to 63 digits, never reads
  // back as itself, and ends at the %.17g line below.
  char buf[64];
  for (int decimals = 0; decimals <= 45; ++decimals) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
    // The reader must match the type. 0.18f is tried as "0", "0.2" and "0.18", and strtof accepts
    // the last. Read as a double, the same value would need many more digits, since 0.18f is not
    // exactly 0.18.
    if (read(buf, nullptr) == value) return buf;
  }
  std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(value));
  return buf;
}

std::string Number(double d) { return ShortestText<double>(d, std::strtod); }
std::string FloatText(float f) { return ShortestText<float>(f, std::strtof); }

const char* KindText(TuningKind k) {
  switch (k) {
    case TuningKind::Int:
      return "a whole number";
    case TuningKind::Float:
      return "a number";
    case TuningKind::Vec3:
    case TuningKind::Direction:
      return "an array of 3 numbers";
    case TuningKind::Color:
      return "an array of 4 numbers (r, g, b, a)";
  }
  return "a value";
}

std::string RangeText(const TuningEntry& e) { return Number(e.min) + " .. " + Number(e.max); }

// Checks one entry's "value" and stores it at its field in `out`.
bool ReadValue(const TuningEntry& e, const json& v, TuningValues& out, std::string& problem) {
  const int n = e.components();
  double parts[4] = {0, 0, 0, 0};
  // JSON 2.0 is refused for an Int, because the parser keeps it as a floating-point number.
  if (e.kind == TuningKind::Int) {
    if (!v.is_number_integer()) {
      problem = std::string("must be ") + KindText(e.kind);
      return false;
    }
    // Compared as a double, so that a huge number is out of range rather than wrapped.
    parts[0] = v.is_number_unsigned() ? static_cast<double>(v.get<uint64_t>())
                                      : static_cast<double>(v.get<int64_t>());
  } else if (n == 1) {
    if (!v.is_number()) {
      problem = std::string("must be ") + KindText(e.kind);
      return false;
    }
    parts[0] = v.get<double>();
  } else {
    if (!v.is_array() || v.size() != static_cast<size_t>(n)) {
      problem = std::string("must be ") + KindText(e.kind);
      return false;
    }
    for (int i = 0; i < n; ++i) {
      const json& c = v[static_cast<size_t>(i)];
      if (!c.is_number()) {
        problem = std::string("must be ") + KindText(e.kind);
        return false;
      }
      parts[i] = c.get<double>();
    }
  }
  // The limits themselves are allowed: for razor.speed 60 passes, while 61 gives "61 is outside
  // 0.5 .. 60". The isfinite test is needed because NaN compares false with both limits. Nothing
  // is stored until all components have passed.
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(parts[i]) || parts[i] < e.min || parts[i] > e.max) {
      const std::string what =
          n == 1 ? Number(parts[i])
                 : "component " + std::to_string(i) + " (" + Number(parts[i]) + ")";
      problem = what + " is outside " + RangeText(e);
      return false;
    }
  }
  // The zero vector lies inside -1 .. 1, so the range check lets it through, but it has no
  // direction to normalise.
  if (e.kind == TuningKind::Direction && parts[0] == 0 && parts[1] == 0 && parts[2] == 0) {
    problem = "a direction cannot be [0, 0, 0]";
    return false;
  }
  e.Store(parts, out);
  return true;
}

std::string ValueText(const TuningEntry& e, const TuningValues& values) {
  // The table's accessor takes a mutable reference; the cast only serves to find the address, and
  // the value is just read.
  const void* at = e.field(const_cast<TuningValues&>(values));
  switch (e.kind) {
    case TuningKind::Int:
      return std::to_string(*static_cast<const int*>(at));
    case TuningKind::Float:
      return FloatText(*static_cast<const float*>(at));
    case TuningKind::Vec3:
    case TuningKind::Direction: {
      const eng::Vec3& v = *static_cast<const eng::Vec3*>(at);
      return "[" + FloatText(v.x) + ", " + FloatText(v.y) + ", " + FloatText(v.z) + "]";
    }
    case TuningKind::Color: {
      const eng::Color& c = *static_cast<const eng::Color*>(at);
      return "[" + FloatText(c.r) + ", " + FloatText(c.g) + ", " + FloatText(c.b) + ", " +
             FloatText(c.a) + "]";
    }
  }
  return "null";
}

// The quotes are part of the returned text, because Write inserts it into the JSON as it stands.
const char* AppliesText(TuningApplies a) {
  switch (a) {
    case TuningApplies::AtOnce:
      return "\"when used\"";
    case TuningApplies::NextScene:
      return "\"next scene\"";
    case TuningApplies::NextStart:
      return "\"next start\"";
  }
  return "\"next scene\"";
}

// Pairs whose first value must not exceed the second: the ends of a random draw.
struct Ordered {
  const char* low;
  const char* high;
};
// FloatAt looks these keys up without a null check and reads a float, so each must be a Float row
// of the table. Both keys of a pair must belong to the same file, as Parse tests only the stem of
// the low one.
constexpr Ordered kOrdered[] = {
    {"course.legSpacingMin", "course.legSpacingMax"},
    {"course.waterSpacingMin", "course.waterSpacingMax"},
    {"water.splashSpeedMin", "water.splashSpeedMax"},
    {"water.splashLifetimeMin", "water.splashLifetimeMax"},
};

float FloatAt(const char* key, TuningValues& t) {
  return *static_cast<const float*>(FindEntry(key)->field(t));
}

}  // namespace

const std::vector<std::string>& TuningFiles::FileNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const TuningEntry& e : TuningTable()) {
      std::string name = std::string(FileStem(e.key)) + ".json";
      // Compares with the last name only, so a file's rows must stand together in the table; a
      // split group would list its file twice.
      if (v.empty() || v.back() != name) v.push_back(std::move(name));
    }
    return v;
  }();
  return names;
}

bool TuningFiles::Parse(std::string_view text, const std::string& fileName, TuningValues& out,
                        std::string& error) {
  const std::string stem = std::filesystem::path(fileName).stem().string();
  const auto fail = [&](const std::string& what) {
    error = fileName + ": " + what;
    return false;
  };
  // The false turns exceptions off; a syntax error comes back as a discarded value instead.
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return fail("not valid JSON");
  if (!j.is_object()) return fail("the file must hold one JSON object");
  for (const auto& [name, _] : j.items())
    if (name != "version" && name != "values")
      return fail("unknown field \"" + name + "\" (a file holds \"version\" and \"values\")");
  if (!j.contains("version")) return fail("missing \"version\"");
  const json& version = j.at("version");
  if (!version.is_number_integer() || version.get<int64_t>() != kVersion)
    return fail("\"version\": " + version.dump() + " is not supported (this build reads version " +
                std::to_string(kVersion) + ")");
  if (!j.contains("values") || !j.at("values").is_object())
    return fail("\"values\" must be an object of keys");

  // Starting from `out` keeps the values of keys the text leaves out, and any return before the
  // end drops the copy.
  TuningValues staged = out;
  for (const auto& [key, entry] : j.at("values").items()) {
    const TuningEntry* e = FindEntry(key);
    if (!e) return fail("\"" + key + "\": unknown key");
    if (FileStem(key) != stem)
      return fail("\"" + key + "\": belongs in " + std::string(FileStem(key)) + ".json");
    if (!entry.is_object() || !entry.contains("value"))
      return fail("\"" + key + "\": must be an object with a \"value\"");
    for (const auto& [field, _] : entry.items())
      if (field != "value" && field != "default" && field != "min" && field != "max" &&
          field != "applies" && field != "help")
        return fail("\"" + key + "\": unknown field \"" + field + "\"");
    std::string problem;
    if (!ReadValue(*e, entry.at("value"), staged, problem))
      return fail("\"" + key + "\": " + problem);
  }
  // Runs after all keys are in, so a pair is checked even when the file sets one end. With the
  // default legSpacingMax of 12, a lone legSpacingMin of 15 is within its range but refused here.
  for (const Ordered& o : kOrdered) {
    if (FileStem(o.low) != stem) continue;
    const float low = FloatAt(o.low, staged), high = FloatAt(o.high, staged);
    if (low > high)
      return fail("\"" + std::string(o.low) + "\": " + FloatText(low) + " is above \"" + o.high +
                  "\" (" + FloatText(high) + ")");
  }
  out = staged;
  return true;
}

TuningFiles::Result TuningFiles::Load(const std::string& dir, const TuningValues& keep,
                                      TuningValues& out) {
  Result r;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    if (std::filesystem::exists(dir, ec)) {
      r.ok = false;
      r.errors.push_back(dir + ": is not a folder");
      r.refusedFiles.push_back(dir);
      out = keep;
    } else {
      r.folderMissing = true;
      out = DefaultTuning();
    }
    return r;
  }
  // Starts from the defaults, not from `keep`, so on a reload a key or file that was removed goes
  // back to its default.
  TuningValues staged = DefaultTuning();
  for (const std::string& name : FileNames()) {
    const std::string path = (std::filesystem::path(dir) / name).string();
    eng::Storage::ReadStatus status = eng::Storage::ReadStatus::Ok;
    const std::optional<std::string> text =
        eng::Storage::ReadFile(path, kMaxFileBytes + 1, &status);
    if (status == eng::Storage::ReadStatus::Missing) {
      r.missingFiles.push_back(path);
      continue;
    }
    std::string error;
    if (status == eng::Storage::ReadStatus::NotRegularFile) {
      error = path + ": is not a regular file";
    } else if (!text) {
      error = path + ": cannot be read";
    } else if (text->size() > kMaxFileBytes) {
      error = path + ": is larger than " + std::to_string(kMaxFileBytes) + " bytes";
    } else if (Parse(*text, path, staged, error)) {
      continue;
    }
    // Refused as a whole: every value of this file stays as `keep` has it.
    r.errors.push_back(error);
    r.refusedFiles.push_back(path);
    const std::string stem = name.substr(0, name.find('.'));
    auto& from = const_cast<TuningValues&>(keep);
    // Parse left `staged` alone, so this file's fields still hold defaults until they are replaced
    // here, field by field, without touching the values of files already read.
    for (const TuningEntry& e : TuningTable())
      if (FileStem(e.key) == stem) std::memcpy(e.field(staged), e.field(from), e.bytes());
  }
  r.ok = r.errors.empty();
  // `out` is written last, so it may be the same object as `keep`.
  out = staged;
  return r;
}

std::string TuningFiles::Write(std::string_view fileName, const TuningValues& values) {
  const std::string_view stem = fileName.substr(0, fileName.find('.'));
  std::string s = "{\n  \"version\": " + std::to_string(kVersion) + ",\n  \"values\": {";
  bool first = true;
  for (const TuningEntry& e : TuningTable()) {
    if (FileStem(e.key) != stem) continue;
    // The comma goes before each entry but the first, since JSON allows none after the last.
    s += first ? "\n" : ",\n";
    first = false;
    // The default goes through ValueText rather than straight from `def`, which holds 1.2f widened
    // to a double and would print as 1.2000000476837158 instead of 1.2.
    s += "    " + json(e.key).dump() + ": {\"value\": " + ValueText(e, values) +
         ", \"default\": " + ValueText(e, DefaultTuning()) + ", \"min\": " + Number(e.min) +
         ", \"max\": " + Number(e.max) + ", \"applies\": " + AppliesText(e.applies) +
         ", \"help\": " + json(e.help).dump() + "}";
  }
  s += "\n  }\n}\n";
  return s;
}

bool TuningFiles::WriteAll(const std::string& dir, const TuningValues& values, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The error code is tested, not the return value, because create_directories also returns false
  // when the folder already exists.
  if (ec) {
    error = dir + ": cannot create the folder (" + ec.message() + ")";
    return false;
  }
  // Stops at the first file that fails; the files written before it stay in the folder.
  for (const std::string& name : FileNames())
    if (!eng::Storage::WriteFileAtomic((std::filesystem::path(dir) / name).string(),
                                       Write(name, values), error))
      return false;
  return true;
}

}  // namespace game
