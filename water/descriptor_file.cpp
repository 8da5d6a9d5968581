/*
 * Turns water descriptors and surface settings into JSON text and back, and moves that text to and
 * from disk. A load runs ReadFile, then Parse for the checks both formats share, then the typed
 * Read helpers, which fill a local object that is copied to the caller's target once nothing more
 * can fail. A save builds the JSON in memory and hands the finished text to the storage layer.
 * Failures travel as a false return plus a message in the `error` string passed down through the
 * calls.
 */
#include "water/descriptor_file.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/io/storage.h"

namespace water {

using nlohmann::json;

namespace {

// Written by both savers and compared for equality in Parse, so raising it makes files of either
// format saved with the old number unreadable.
constexpr int kVersion = 1;

json ColorJson(const eng::Color& c) { return json::array({c.r, c.g, c.b, c.a}); }

// An absent key succeeds and leaves `out` as it was, which is how defaults survive a load; false
// means the key is there but its value is bad.
bool ReadFloat(const json& j, const char* key, float& out, std::string& error) {
  if (!j.contains(key)) return true;
  const json& v = j.at(key);
  if (!v.is_number()) {
    error = std::string("\"") + key + "\" must be a number";
    return false;
  }
  const double d = v.get<double>();
  // The limit is the largest 32-bit float. It is tested while the value is still a double, because
  // narrowing an out-of-range double is undefined: 3.5e38 is refused, while 0.1 just rounds.
  if (!std::isfinite(d) || std::fabs(d) > 3.4028234663852886e38) {
    error = std::string("\"") + key + "\" must be a finite 32-bit float";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool ReadInt(const json& j, const char* key, int& out, std::string& error, bool required) {
  if (!j.contains(key)) {
    if (required) error = std::string("missing \"") + key + "\"";
    return !required;
  }
  // Only whole-number literals pass; 50.0 is held as a float and is refused. The unsigned test
  // must come before the int64_t reads: 3000000000 fails there, while -5 is held signed, skips it
  // and meets the range tests.
  const json& v = j.at(key);
  // A whole number above INT64_MAX is held unsigned; read as int64_t it would wrap to a negative.
  if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > INT32_MAX) ||
      v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX) {
    error = std::string("\"") + key + "\" must be a 32-bit integer";
    return false;
  }
  out = static_cast<int>(v.get<int64_t>());
  return true;
}

// Takes JSON true or false only; 0 and 1 are refused here, although fixedGrid entries accept them.
bool ReadBool(const json& j, const char* key, bool& out, std::string& error) {
  if (!j.contains(key)) return true;
  if (!j.at(key).is_boolean()) {
    error = std::string("\"") + key + "\" must be true or false";
    return false;
  }
  out = j.at(key).get<bool>();
  return true;
}

bool ReadColor(const json& j, const char* key, eng::Color& out, std::string& error) {
  if (!j.contains(key)) return true;
  const json& v = j.at(key);
  if (!v.is_array() || v.size() != 4) {
    error = std::string("\"") + key + "\" must be an array of 4 numbers";
    return false;
  }
  // Collected in a local so that a bad third element does not leave `out` with two new channels
  // and two old ones.
  eng::Color c;
  for (int i = 0; i < 4; ++i) {
    const json& e = v[static_cast<size_t>(i)];
    // Finite 32-bit floats only: 1e300 would read as infinity.
    if (!e.is_number() || !std::isfinite(e.get<double>()) ||
        std::fabs(e.get<double>()) > 3.4028234663852886e38) {
      error = std::string("\"") + key + "\" must be an array of 4 finite numbers";
      return false;
    }
    c[i] = static_cast<float>(e.get<double>());
  }
  out = c;
  return true;
}

bool Parse(std::string_view text, const char* format, json& j, std::string& error) {
  // The last argument turns exceptions off, so a syntax error comes back as a discarded value to
  // be tested.
  j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!j.is_object()) {
    error = "the file must hold one JSON object";
    return false;
  }
  if (!j.contains("format") || !j.at("format").is_string()) {
    error = std::string("missing \"format\" (expected \"") + format + "\")";
    return false;
  }
  // get_ref throws on any other type, so the is_string test above has to come first. The kind of
  // file is settled before its version, so a surface file given to the descriptor loader is
  // reported as the wrong kind.
  if (const std::string& named = j.at("format").get_ref<const std::string&>(); named != format) {
    // Quoted only in part: the name comes from the file and may be any length.
    error = "this is a \"" + (named.size() > 40 ? named.substr(0, 40) + "..." : named) +
            "\" file, expected \"" + format + "\"";
    return false;
  }
  int version = 0;
  if (!ReadInt(j, "version", version, error, true)) return false;
  if (version != kVersion) {
    error = "unsupported version " + std::to_string(version) + " (this build reads version " +
            std::to_string(kVersion) + ")";
    return false;
  }
  return true;
}

}  // namespace

std::string DescriptorFile::Save(const RivuloDescriptor& d) {
  json j;
  j["format"] = "rivulo-descriptor";
  j["version"] = kVersion;
  j["ResolutionX"] = d.ResolutionX;
  j["ResolutionZ"] = d.ResolutionZ;
  j["defaultColor"] = ColorJson(d.defaultColor);
  j["fixedColor"] = ColorJson(d.fixedColor);
  // Without a flag array the key is left out, and Load then leaves the handle null instead of
  // making an array of zeros.
  if (d.fixedGrid_) {
    json flags = json::array();
    // Any nonzero byte is written as 1, since Load refuses numbers above 1.
    for (uint8_t f : *d.fixedGrid_) flags.push_back(f ? 1 : 0);
    j["fixedGrid"] = std::move(flags);
  }
  // nlohmann::json keeps object keys sorted, so the file does not follow the order of the
  // assignments above.
  return j.dump(1);
}

bool DescriptorFile::Load(std::string_view text, RivuloDescriptor& out, std::string& error) {
  json j;
  if (!Parse(text, "rivulo-descriptor", j, error)) return false;
  RivuloDescriptor d;
  if (!ReadInt(j, "ResolutionX", d.ResolutionX, error, true)) return false;
  if (!ReadInt(j, "ResolutionZ", d.ResolutionZ, error, true)) return false;
  // Must run before the flag count is computed: a negative resolution would turn into a huge
  // size_t. It also caps that count at 256 x 256 = 65536. The limit is that of the fresh `d`, not
  // the one held by `out`.
  if (d.ResolutionX < 2 || d.ResolutionX > d.maxResolution_ || d.ResolutionZ < 2 ||
      d.ResolutionZ > d.maxResolution_) {
    error = "resolution " + std::to_string(d.ResolutionX) + " x " + std::to_string(d.ResolutionZ) +
            " is outside 2 .. " + std::to_string(d.maxResolution_);
    return false;
  }
  if (!ReadColor(j, "defaultColor", d.defaultColor, error)) return false;
  if (!ReadColor(j, "fixedColor", d.fixedColor, error)) return false;
  // A null value counts as present and is refused below as not being an array.
  if (j.contains("fixedGrid")) {
    const json& flags = j.at("fixedGrid");
    const size_t n = static_cast<size_t>(d.ResolutionX) * static_cast<size_t>(d.ResolutionZ);
    if (!flags.is_array() || flags.size() != n) {
      error = "\"fixedGrid\" must hold " + std::to_string(n) + " flags (ResolutionX x ResolutionZ)";
      return false;
    }
    std::vector<uint8_t> grid(n, 0);
    for (size_t i = 0; i < n; ++i) {
      const json& f = flags[i];
      // The parser holds non-negative whole numbers as unsigned, so 0 and 1 pass while -1 and 1.0
      // are refused.
      if (f.is_boolean()) {
        grid[i] = f.get<bool>() ? 1 : 0;
      } else if (f.is_number_unsigned() && f.get<uint64_t>() <= 1) {
        grid[i] = static_cast<uint8_t>(f.get<uint64_t>());
      } else {
        error = "\"fixedGrid\" entry " + std::to_string(i) + " must be 0 or 1";
        return false;
      }
    }
    // A new array instead of a rewrite of the one `out` holds, so surfaces sharing the old handle
    // keep reading unchanged flags.
    d.fixedGrid_ = std::make_shared<FixedGrid>(std::move(grid));
  }
  d.isInitialized_ = false;
  d.oldResolutionX_ = d.ResolutionX;
  d.oldResolutionZ_ = d.ResolutionZ;
  // Nothing from here on can fail. maxResolution_ is not copied, so `out` keeps its own.
  out.ResolutionX = d.ResolutionX;
  out.ResolutionZ = d.ResolutionZ;
  out.defaultColor = d.defaultColor;
  out.fixedColor = d.fixedColor;
  // Has to precede the move of fixedGrid_ below, which empties the handle tested here. With no
  // array the recorded size is 0 x 0.
  out.gridResolutionX_ = d.fixedGrid_ ? d.ResolutionX : 0;
  out.gridResolutionZ_ = d.fixedGrid_ ? d.ResolutionZ : 0;
  out.fixedGrid_ = std::move(d.fixedGrid_);
  out.isInitialized_ = false;
  out.oldResolutionX_ = d.oldResolutionX_;
  out.oldResolutionZ_ = d.oldResolutionZ_;
  return true;
}

// Each key must match one in LoadSettings; a setting added only here would silently load as its
// default.
std::string DescriptorFile::SaveSettings(const SurfaceSettings& s) {
  json j;
  j["format"] = "rivulo-surface";
  j["version"] = kVersion;
  j["substeps"] = s.substeps;
  j["damping"] = s.damping;
  j["propagationSpeed"] = s.propagationSpeed;
  j["verticalPushScale"] = s.verticalPushScale;
  j["horizontalPushScale"] = s.horizontalPushScale;
  j["waveSmoothness"] = s.waveSmoothness;
  j["interactorSpeedClamp"] = s.interactorSpeedClamp;
  j["collisionDetectionHeight"] = s.collisionDetectionHeight;
  j["showLogMessages"] = s.showLogMessages;
  j["drawInteractionDebugRays"] = s.drawInteractionDebugRays;
  j["drawGrid"] = s.drawGrid;
  j["width"] = s.width;
  j["depth"] = s.depth;
  return j.dump(1);
}

bool DescriptorFile::LoadSettings(std::string_view text, SurfaceSettings& out, std::string& error) {
  json j;
  if (!Parse(text, "rivulo-surface", j, error)) return false;
  // Starts from the struct's defaults, not from `out`, so a key missing in the file resets that
  // setting instead of keeping the target's current value.
  SurfaceSettings s;
  // The chain stops at the first bad value, and `error` describes that one. Only type and 32-bit
  // range are checked: a substeps of -3 reaches `out`, and correcting values is left to
  // SurfaceGrid::ValidateSettings.
  if (!ReadInt(j, "substeps", s.substeps, error, false) ||
      !ReadFloat(j, "damping", s.damping, error) ||
      !ReadFloat(j, "propagationSpeed", s.propagationSpeed, error) ||
      !ReadFloat(j, "verticalPushScale", s.verticalPushScale, error) ||
      !ReadFloat(j, "horizontalPushScale", s.horizontalPushScale, error) ||
      !ReadFloat(j, "waveSmoothness", s.waveSmoothness, error) ||
      !ReadFloat(j, "interactorSpeedClamp", s.interactorSpeedClamp, error) ||
      !ReadFloat(j, "collisionDetectionHeight", s.collisionDetectionHeight, error) ||
      !ReadBool(j, "showLogMessages", s.showLogMessages, error) ||
      !ReadBool(j, "drawInteractionDebugRays", s.drawInteractionDebugRays, error) ||
      !ReadBool(j, "drawGrid", s.drawGrid, error) || !ReadFloat(j, "width", s.width, error) ||
      !ReadFloat(j, "depth", s.depth, error))
    return false;
  out = s;
  return true;
}

bool DescriptorFile::SaveToFile(const std::string& path, const std::string& text,
                                std::string& error) {
  return eng::Storage::WriteFileAtomic(path, text, error);
}

bool DescriptorFile::ReadFile(const std::string& path, std::string& text, std::string& error,
                              size_t maxBytes) {
  std::error_code ec;
  // Tested first because some platforms let a directory be opened as a stream and fail only on
  // reading. With the error_code form a missing path gives false here and is reported by the open
  // below.
  if (std::filesystem::is_directory(path, ec)) {
    error = path + " is a directory, not a file";
    return false;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  // Read in pieces up to one byte past the limit: the size a device reports says nothing.
  text.clear();
  char buf[65536];
  // The last, short read sets the fail state but its bytes are still appended before the loop
  // ends: 70000 bytes arrive as 65536 and then 4464. An empty file succeeds with empty text.
  while (f) {
    f.read(buf, sizeof buf);
    const size_t n = static_cast<size_t>(f.gcount());
    // Checked before appending, so `text` never grows past maxBytes; a file of exactly that size
    // is accepted.
    if (text.size() + n > maxBytes) {
      error = path + " is larger than " + std::to_string(maxBytes >> 20) + " MiB";
      text.clear();
      return false;
    }
    text.append(buf, n);
  }
  // Only bad() marks a real read error; reaching the end also sets fail(), so testing that would
  // refuse every file.
  if (f.bad()) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

// ReadFile's messages already contain the path, so the prefix is added only to those from Load, as
// in "lake.json: not valid JSON".
bool DescriptorFile::LoadDescriptorFile(const std::string& path, RivuloDescriptor& out,
                                        std::string& error) {
  std::string text;
  if (!ReadFile(path, text, error)) return false;
  if (Load(text, out, error)) return true;
  error = path + ": " + error;
  return false;
}

// The text is complete in memory before the writer is called.
bool DescriptorFile::SaveDescriptorFile(const std::string& path, const RivuloDescriptor& d,
                                        std::string& error) {
  return SaveToFile(path, Save(d), error);
}

bool DescriptorFile::LoadSettingsFile(const std::string& path, SurfaceSettings& out,
                                      std::string& error) {
  std::string text;
  if (!ReadFile(path, text, error)) return false;
  if (LoadSettings(text, out, error)) return true;
  error = path + ": " + error;
  return false;
}

bool DescriptorFile::SaveSettingsFile(const std::string& path, const SurfaceSettings& s,
                                      std::string& error) {
  return SaveToFile(path, SaveSettings(s), error);
}

}  // namespace water
