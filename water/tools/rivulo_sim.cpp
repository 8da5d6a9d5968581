// rivulo-sim: runs a water grid case from a JSON file without a scene, for tuning the solver.
//   rivulo-sim CASE.json --substeps N      N solver sub-steps, directly
//   rivulo-sim CASE.json --fixed-steps N   N fixed steps with the sleep rule
// Prints one JSON object (heights, ghost, velocities, energy, awake, stable) with every number
// in 9 significant digits, so it reads back as the same 32-bit float. Exit code 2 on a bad case.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "platform/core/engine.h"
#include "water/descriptor_file.h"
#include "water/rivulo_descriptor.h"
#include "water/surface_grid.h"

namespace {

using nlohmann::json;

struct CaseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Gives the tool's read access to the grid arrays it prints.
class SimGrid : public water::SurfaceGrid {
 public:
  void SetVelocity(int x, int z, float v) {
    velocities_[static_cast<size_t>(x * resolutionZ_ + z)] = v;
  }
  // Awake from the first fixed step on, as if a body had pushed the water in it.
  void Wake() {
    isAwake_ = true;
    wakeInNextStep_ = true;
  }
  // The fixed flags go through a descriptor of the grid's size, as in a scene.
  void SetFixed(int x, int z) {
    if (!flags_) {
      flags_ = std::make_unique<water::RivuloDescriptor>();
      flags_->OnEnable();
      flags_->SetResolution(resolutionX_, resolutionZ_);
      fixedGrid_ = flags_->FixedGridRef();
    }
    flags_->SetFixed(x, z, true);
  }

 private:
  void PushBodies() override {
    if (wakeInNextStep_) isAwake_ = true;
    wakeInNextStep_ = false;
  }
  bool wakeInNextStep_ = false;
  std::unique_ptr<water::RivuloDescriptor> flags_;
};

float Number(const json& v, const std::string& what) {
  if (!v.is_number()) throw CaseError(what + " must be a number");
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 3.4028234663852886e38)
    throw CaseError(what + " must be a finite 32-bit float");
  return static_cast<float>(d);
}

int Integer(const json& v, const std::string& what) {
  // A whole number above INT64_MAX is held unsigned; read as int64_t it would wrap to a negative.
  if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > 1000000000) ||
      v.get<int64_t>() < -1000000000 || v.get<int64_t>() > 1000000000)
    throw CaseError(what + " must be an integer");
  return static_cast<int>(v.get<int64_t>());
}

// Reads [[x, z, value?], ...] and checks each sample lies on the grid.
template <class F>
void ForEachSample(const json& c, const char* key, bool withValue, int rx, int rz, F&& f) {
  if (!c.contains(key)) return;
  const json& list = c.at(key);
  const std::string name = std::string("\"") + key + "\"";
  if (!list.is_array()) throw CaseError(name + " must be an array");
  const size_t width = withValue ? 3 : 2;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = name + " entry " + std::to_string(i);
    const json& e = list[i];
    if (!e.is_array() || e.size() != width)
      throw CaseError(at + (withValue ? " must be [x, z, value]" : " must be [x, z]"));
    const int x = Integer(e[0], at + " x");
    const int z = Integer(e[1], at + " z");
    if (x < 0 || x >= rx || z < 0 || z >= rz)
      throw CaseError(at + ": sample (" + std::to_string(x) + ", " + std::to_string(z) +
                      ") is outside the " + std::to_string(rx) + " x " + std::to_string(rz) +
                      " grid");
    f(x, z, withValue ? Number(e[2], at + " value") : 0.f);
  }
}

// Sub-steps one run may take in all (about a minute on a 256 x 256 grid): a larger count is
// a typing slip, not a tuning run.
constexpr int kMaxSubsteps = 10000000;

std::string Num(float v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Runs a water surface case and prints the resulting grid as JSON."};
  std::string casePath;
  int substeps = -1;
  int fixedSteps = -1;
  app.add_option("case", casePath, "case file (JSON)")->required();
  auto* sub = app.add_option("--substeps", substeps, "run N solver sub-steps directly")
                  ->check(CLI::Range(0, kMaxSubsteps));
  auto* fix = app.add_option("--fixed-steps", fixedSteps, "run N fixed steps with the sleep rule")
                  ->check(CLI::Range(0, kMaxSubsteps));
  bool wake = false;
  app.add_flag("--wake", wake,
               "start awake, as after a body's push (a fresh grid is asleep with energy 0, so "
               "--fixed-steps alone runs no sub-step)");
  sub->excludes(fix);
  fix->excludes(sub);
  try {
    app.parse(argc, argv);
    if (substeps < 0 && fixedSteps < 0) throw CLI::RequiredError("--substeps or --fixed-steps");
  } catch (const CLI::Error& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  eng::Engine engine;  // supplies the fixed step length the solver reads
  SimGrid grid;
  try {
    std::string text, error;
    if (!water::DescriptorFile::ReadFile(casePath, text, error)) throw CaseError(error);
    // One JSON value and nothing after it but white space (a NUL ends no case).
    const json c = json::parse(text, nullptr, false);
    if (c.is_discarded() || text.find('\0') != std::string::npos)
      throw CaseError("not valid JSON (one JSON object, and nothing after it)");
    if (!c.is_object()) throw CaseError("the case must be one JSON object");
    static const char* kKeys[] = {"resolutionX",    "resolutionZ", "width",      "depth",
                                  "fixedDeltaTime", "substeps",    "damping",    "propagationSpeed",
                                  "waveSmoothness", "heights",     "velocities", "fixed"};
    for (auto it = c.begin(); it != c.end(); ++it) {
      bool known = false;
      for (const char* k : kKeys) known = known || it.key() == k;
      if (!known) {
        const std::string& k = it.key();  // quoted only in part: it may be any length
        throw CaseError("unknown key \"" + (k.size() > 40 ? k.substr(0, 40) + "..." : k) + "\"");
      }
    }
    water::SurfaceSettings s = grid.Settings();
    int rx = grid.ResolutionX(), rz = grid.ResolutionZ();
    if (c.contains("resolutionX")) rx = Integer(c.at("resolutionX"), "\"resolutionX\"");
    if (c.contains("resolutionZ")) rz = Integer(c.at("resolutionZ"), "\"resolutionZ\"");
    water::RivuloDescriptor limits;
    if (rx < 2 || rz < 2 || rx > limits.MaxResolution() || rz > limits.MaxResolution())
      throw CaseError("resolution " + std::to_string(rx) + " x " + std::to_string(rz) +
                      " is outside 2 .. " + std::to_string(limits.MaxResolution()));
    if (c.contains("width")) s.width = Number(c.at("width"), "\"width\"");
    if (c.contains("depth")) s.depth = Number(c.at("depth"), "\"depth\"");
    if (c.contains("substeps")) s.substeps = Integer(c.at("substeps"), "\"substeps\"");
    if (c.contains("damping")) s.damping = Number(c.at("damping"), "\"damping\"");
    if (c.contains("propagationSpeed"))
      s.propagationSpeed = Number(c.at("propagationSpeed"), "\"propagationSpeed\"");
    if (c.contains("waveSmoothness"))
      s.waveSmoothness = Number(c.at("waveSmoothness"), "\"waveSmoothness\"");
    if (c.contains("fixedDeltaTime")) {
      const float dt = Number(c.at("fixedDeltaTime"), "\"fixedDeltaTime\"");
      if (!(dt > 0.f)) throw CaseError("\"fixedDeltaTime\" must be above 0");
      engine.clock().fixedDeltaTime = dt;
    }
    if (fixedSteps > 0 && static_cast<int64_t>(fixedSteps) * std::max(s.substeps, 1) > kMaxSubsteps)
      throw CaseError(std::to_string(fixedSteps) + " fixed steps of " + std::to_string(s.substeps) +
                      " sub-steps are more than " + std::to_string(kMaxSubsteps) +
                      " sub-steps in all");
    grid.ApplySettingValues(s);
    grid.InitializeStandalone(rx, rz, s.width, s.depth);
    ForEachSample(c, "fixed", false, rx, rz, [&](int x, int z, float) { grid.SetFixed(x, z); });
    ForEachSample(c, "heights", true, rx, rz,
                  [&](int x, int z, float h) { grid.SetHeight(x, z, h, false); });
    ForEachSample(c, "velocities", true, rx, rz,
                  [&](int x, int z, float v) { grid.SetVelocity(x, z, v); });
  } catch (const CaseError& e) {
    std::cerr << "rivulo-sim: " << casePath << ": " << e.what() << "\n";
    return 2;
  }

  if (wake) grid.Wake();
  if (substeps >= 0)
    for (int i = 0; i < substeps; ++i) grid.UpdateDataGrid();
  else
    for (int i = 0; i < fixedSteps; ++i) grid.SolverFixedStep();

  const int rx = grid.ResolutionX(), rz = grid.ResolutionZ();
  std::string out = "{\"heights\": [";
  for (int z = 0; z < rz; ++z) {
    out += z ? ", [" : "[";
    for (int x = 0; x < rx; ++x) out += (x ? ", " : "") + Num(grid.GetHeight(x, z));
    out += "]";
  }
  out += "], \"ghost\": [";
  for (int gz = 0; gz < grid.ResolutionZGhost(); ++gz) {
    out += gz ? ", [" : "[";
    for (int gx = 0; gx < grid.ResolutionXGhost(); ++gx)
      out += (gx ? ", " : "") + Num(grid.GetHeightIncludeGhostCells(gx, gz));
    out += "]";
  }
  out += "], \"velocities\": [";
  for (int z = 0; z < rz; ++z) {
    out += z ? ", [" : "[";
    for (int x = 0; x < rx; ++x)
      out += (x ? ", " : "") + Num(grid.Velocities()[static_cast<size_t>(x * rz + z)]);
    out += "]";
  }
  out += "], \"energy\": " + Num(grid.KineticEnergy());
  out += std::string(", \"awake\": ") + (grid.IsAwake() ? "true" : "false");
  out += std::string(", \"stable\": ") + (grid.CheckStabilityCondition() ? "true" : "false");
  out += "}\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}
