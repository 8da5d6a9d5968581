/*
 * Turns the tuning values into JSON text and back, taking keys, kinds and ranges from the table.
 * Load starts from the defaults and hands each file to Parse, which screens the text, fills a
 * staged copy and commits it only when every check has passed; a refused file's values come from
 * `keep` instead. Write goes the other way and prints numbers so that they read back equal. The
 * part of a key before its first dot ties it to its file in both directions.
 */
#include "game/tuning/tuning_files.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <system_error>

#include "platform/io/storage.h"

namespace game {

using nlohmann::json;

namespace {

// A tuning file is a few kilobytes; anything far larger is not one.
constexpr size_t kMaxFileBytes = size_t{1} << 20;
// A tuning file nests three deep ({"values": {"key": {"value": [..]}}}); far deeper is not one,
// and would run the recursive parts of the JSON library (dump, compare) out of stack.
constexpr int kMaxDepth = 16;
// The longest piece of a file's text a message quotes.
constexpr size_t kMaxExcerpt = 40;

// At most kMaxExcerpt characters of `text`, marked when cut.
std::string Excerpt(std::string_view text) {
  if (text.size() <= kMaxExcerpt) return std::string(text);
  // text[n] is the first byte left out. While it continues a character the cut moves back: with a
  // two-byte character at bytes 39 and 40, the cut falls at 39 and drops the whole character.
  size_t n = kMaxExcerpt;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // whole UTF-8
  return std::string(text.substr(0, n)) + "...";
}

std::string Quoted(std::string_view name) {
  std::string quoted = Excerpt(name);
  quoted.insert(quoted.begin(), '"');
  quoted.push_back('"');
  return quoted;
}

// A first pass over the text, before any value is built: refuses nesting deeper than kMaxDepth
// and a key given twice in one object (the JSON library would keep the last one silently).
class StructureCheck final : public nlohmann::json_sax<json> {
 public:
  // Set by the callback that stops the parse by returning false; Parse reads it afterwards for its
  // message.
  std::string problem;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override {
    if (!Deeper()) return false;
    // Each open object has its own set, dropped in end_object, so two sibling entries can both
    // hold "value" without counting as a repeat.
    keys_.emplace_back();
    return true;
  }
  bool key(string_t& k) override {
    if (!keys_.back().insert(k).second) {
      // One less than the open objects, because the last path_ entry may still be the previous key
      // of this same object, which does not lead to it.
      problem = Quoted(k) + " is given twice" + Where(keys_.size() - 1);
      return false;
    }
    // Between keys path_ has one entry per open object, or one fewer just after an object opens.
    // The resize adds that entry, and the next key of the same object then overwrites it.
    path_.resize(keys_.size());
    path_.back() = k;
    return true;
  }
  bool end_object() override {
    keys_.pop_back();
    // Forgets the last key of the object that closed, so later messages do not name it.
    path_.resize(std::min(path_.size(), keys_.size()));
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override { return Deeper(); }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    if (problem.empty()) problem = "not valid JSON";
    return false;
  }

 private:
  bool Deeper() {
    // Objects and arrays share this count: the 16th level passes and the 17th is refused. The
    // count is not put back on refusal, since returning false ends the parse.
    if (++depth_ <= kMaxDepth) return true;
    problem = "nested deeper than " + std::to_string(kMaxDepth) + " levels" + Where(keys_.size());
    return false;
  }
  // " (in "values" > "razor.speed")": the keys that lead into the `objects` outermost open
  // objects, "" at the top.
  std::string Where(size_t objects) const {
    std::string s;
    for (size_t i = 0; i < objects && i < path_.size(); ++i) {
      // Together with the cut in Quoted this bounds the message: four keys are quoted, then the
      // rest is shown as " > ...".
      if (i == 4) {
        s += " > ...";
        break;
      }
      s += (s.empty() ? "" : " > ") + Quoted(path_[i]);
    }
    return s.empty() ? "" : " (in " + s + ")";
  }
  int depth_ = 0;
  std::vector<std::set<std::string>> keys_;  // per open object, its keys so far
  std::vector<std::string> path_;            // the key each open object was reached by
};

// "razor.speed" gives "razor" and "pieces.long.template" gives "pieces". A key without a dot is
// its own stem, because substr then runs to the end.
std::string_view FileStem(std::string_view key) { return key.substr(0, key.find('.')); }

// Returns a pointer into the table, or null for an unknown key. Parse keeps such pointers in a
// static list of pairs, so the table must stay in place for the life of the process.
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
  char buf[64];
  // The value 3 stops at once as "3"; 0.1f fails as "0" and stops at "0.1". `read` must be the
  // reader for T: read as a double, "0.1" would not equal 0.1f and many more digits would be
  // printed.
  for (int decimals = 0; decimals <= 45; ++decimals) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
    if (read(buf, nullptr) == value) return buf;
  }
  // Reached by numbers whose plain form does not fit buf or needs more than 45 decimals, such as
  // 1e100 or 1e-50. A message about an out-of-range value can quote one of these.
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
  if (e.kind == TuningKind::Int) {
    // Tests how the number is written, not its size: 3.0 is refused for an Int, because the JSON
    // library holds it as floating point.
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
    // The length must match exactly; a colour given without its alpha is refused, not filled in.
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
  for (int i = 0; i < n; ++i) {
    // The range applies to each component separately and includes both ends. The finite test is
    // needed because a NaN would pass both comparisons.
    if (!std::isfinite(parts[i]) || parts[i] < e.min || parts[i] > e.max) {
      const std::string what =
          n == 1 ? Number(parts[i])
                 : "component " + std::to_string(i) + " (" + Number(parts[i]) + ")";
      problem = what + " is outside " + RangeText(e);
      return false;
    }
  }
  // A direction is normalised when applied, which a zero vector does not allow; the per-component
  // range cannot catch this case.
  if (e.kind == TuningKind::Direction && parts[0] == 0 && parts[1] == 0 && parts[2] == 0) {
    problem = "a direction cannot be [0, 0, 0]";
    return false;
  }
  // Stored only after every component has passed, so a bad third component does not leave the
  // first two changed.
  e.Store(parts, out);
  return true;
}

// Gives the value as JSON text in the shape ReadValue accepts for its kind. The field arrives as a
// void pointer, so each case must cast to the type the table entry really points at.
std::string ValueText(const TuningEntry& e, const TuningValues& values) {
  // The accessor takes a mutable reference, hence the cast; the values are only read here.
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

// The quotes are part of the text, because Write inserts it into the JSON as it stands.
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

// Reads a single number, so the entry must be an Int or a Float; OrderedPairs ensures this by
// taking entries of one component.
double ScalarAt(const TuningEntry& e, const TuningValues& t) {
  const void* at = e.field(const_cast<TuningValues&>(t));
  return e.kind == TuningKind::Int ? *static_cast<const int*>(at) : *static_cast<const float*>(at);
}

}  // namespace

std::vector<TuningFiles::OrderedPair> TuningFiles::OrderedPairs() {
  std::vector<OrderedPair> pairs;
  for (const TuningEntry& e : TuningTable()) {
    const std::string_view key = e.key;
    if (!key.ends_with("Min") || e.components() != 1) continue;
    // The partner is found by name alone: "sizeMin" loses three characters and becomes "sizeMax".
    // Where the table has no such scalar, the "Min" key is left unpaired.
    const std::string high = std::string(key.substr(0, key.size() - 3)) + "Max";
    if (const TuningEntry* h = FindEntry(high); h && h->components() == 1) pairs.push_back({&e, h});
  }
  return pairs;
}

const std::vector<std::string>& TuningFiles::FileNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const TuningEntry& e : TuningTable()) {
      std::string name = std::string(FileStem(e.key)) + ".json";
      // Comparing with the last name is enough because the table is in file order; a stem that
      // returned later in the table would be listed twice.
      if (v.empty() || v.back() != name) v.push_back(std::move(name));
    }
    return v;
  }();
  return names;
}

bool TuningFiles::Parse(std::string_view text, const std::string& fileName, TuningValues& out,
                        std::string& error) {
  // Folders and extension are dropped, so a full path, as Load passes, and a bare "razor.json"
  // both accept the keys that start with "razor.".
  const std::string stem = std::filesystem::path(fileName).stem().string();
  const auto fail = [&](const std::string& what) {
    error = fileName + ": " + what;
    return false;
  };
  // The JSON reader takes a NUL byte for the end of the text and would ignore the rest.
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
    return fail("holds a NUL byte at offset " + std::to_string(nul) + " (not a text file)");
  StructureCheck check;
  // The last argument asks for strict reading: text left over after the JSON value is an error.
  if (!json::sax_parse(text, &check, nlohmann::json::input_format_t::json, true))
    return fail(check.problem.empty() ? "not valid JSON" : check.problem);
  // The false turns exceptions off; a failure comes back as a discarded value, tested next.
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return fail("not valid JSON");
  if (!j.is_object()) return fail("the file must hold one JSON object");
  for (const auto& [name, _] : j.items())
    if (name != "version" && name != "values")
      return fail("unknown field " + Quoted(name) + " (a file holds \"version\" and \"values\")");
  if (!j.contains("version")) return fail("missing \"version\"");
  const json& version = j.at("version");
  // The kind is tested before the number is fetched, so a version written as text or with a
  // decimal point is refused here and does not reach get.
  if (!version.is_number_integer() || version.get<int64_t>() != kVersion)
    return fail(
        "\"version\": " + Excerpt(version.dump(-1, ' ', false, json::error_handler_t::replace)) +
        " is not supported (this build reads version " + std::to_string(kVersion) + ")");
  if (!j.contains("values") || !j.at("values").is_object())
    return fail("\"values\" must be an object of keys");

  // A key the file leaves out keeps the value `out` came with, and any return through `fail`
  // leaves `out` untouched.
  TuningValues staged = out;
  for (const auto& [key, entry] : j.at("values").items()) {
    const TuningEntry* e = FindEntry(key);
    if (!e) return fail(Quoted(key) + ": unknown key");
    // Load relies on this: it restores a refused file by stem, which is enough only because a file
    // can set no other file's keys.
    if (FileStem(key) != stem)
      return fail("\"" + key + "\": belongs in " + std::string(FileStem(key)) + ".json");
    if (!entry.is_object() || !entry.contains("value"))
      return fail("\"" + key + "\": must be an object with a \"value\"");
    // The other fields are accepted but not read. Limits come from the table, so raising "max" in
    // a file does not widen the range.
    for (const auto& [field, _] : entry.items())
      if (field != "value" && field != "default" && field != "min" && field != "max" &&
          field != "applies" && field != "help")
        return fail("\"" + key + "\": unknown field " + Quoted(field));
    std::string problem;
    if (!ReadValue(*e, entry.at("value"), staged, problem))
      return fail("\"" + key + "\": " + problem);
  }
  static const std::vector<OrderedPair> pairs = OrderedPairs();
  // Pairs wait until every key is stored, since a file may give them in either order or give just
  // one. If `out` holds 1 and 2 and the file sets only the low one to 3, then 3 > 2 refuses the
  // file; equal values pass.
  for (const OrderedPair& o : pairs) {
    if (FileStem(o.low->key) != stem) continue;
    const double low = ScalarAt(*o.low, staged), high = ScalarAt(*o.high, staged);
    if (low > high)
      return fail("\"" + std::string(o.low->key) + "\": " + ValueText(*o.low, staged) +
                  " is above \"" + o.high->key + "\" (" + ValueText(*o.high, staged) + ")");
  }
  out = staged;
  return true;
}

TuningFiles::Result TuningFiles::Load(const std::string& dir, const TuningValues& keep,
                                      TuningValues& out) {
  Result r;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    // Something that exists but is not a folder is an error and leaves the values as `keep` has
    // them, whereas an absent folder means the defaults and adds no error.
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
  // Starting from the defaults and not from `keep` means that a key deleted from a file returns to
  // its default at the next load.
  TuningValues staged = DefaultTuning();
  for (const std::string& name : FileNames()) {
    const std::string path = (std::filesystem::path(dir) / name).string();
    eng::Storage::ReadStatus status = eng::Storage::ReadStatus::Ok;
    // The extra byte lets the size test below tell a file of exactly 1048576 bytes from a longer
    // one.
    const std::optional<std::string> text =
        eng::Storage::ReadFile(path, kMaxFileBytes + 1, &status);
    if (status == eng::Storage::ReadStatus::Missing) {
      // Listed but not counted as an error: the keys of this file stay at their defaults.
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
    // Cast for the accessor's sake and only read. The fields are copied as raw bytes, so a new
    // kind of tuning value must be a plain type whose size bytes() reports exactly.
    auto& from = const_cast<TuningValues&>(keep);
    for (const TuningEntry& e : TuningTable())
      if (FileStem(e.key) == stem) std::memcpy(e.field(staged), e.field(from), e.bytes());
  }
  r.ok = r.errors.empty();
  // Assigned even when some files were refused, so the good files still take effect. Because it
  // comes last, `out` may be the same object as `keep`.
  out = staged;
  return r;
}

// Expects a bare name such as FileNames gives: everything before the first dot is the stem,
// folders included. A stem that matches no key yields an empty "values" object.
std::string TuningFiles::Write(std::string_view fileName, const TuningValues& values) {
  const std::string_view stem = fileName.substr(0, fileName.find('.'));
  std::string s = "{\n  \"version\": " + std::to_string(kVersion) + ",\n  \"values\": {";
  bool first = true;
  for (const TuningEntry& e : TuningTable()) {
    if (FileStem(e.key) != stem) continue;
    s += first ? "\n" : ",\n";
    first = false;
    // Keys and help go through the JSON library for their quotes and escapes; numbers use the
    // shortest text that reads back the same, so writing and loading again does not shift them.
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
  // The error code is tested and not the returned bool, which is also false when the folder
  // already exists.
  if (ec) {
    error = dir + ": cannot create the folder (" + ec.message() + ")";
    return false;
  }
  // Stops at the first file that fails; the ones before it stay written, so a failure can leave a
  // mix of new and old files.
  for (const std::string& name : FileNames())
    if (!eng::Storage::WriteFileAtomic((std::filesystem::path(dir) / name).string(),
                                       Write(name, values), error))
      return false;
  return true;
}

}  // namespace game
