// Saved water assets as small JSON files: a descriptor with its fixed flags, and a surface's
// saved settings. Loading checks everything first and changes the target only when the whole file
// is good, so a bad file leaves no half-loaded descriptor or surface; the error says what is wrong.
//
// Descriptor: {"format": "rivulo-descriptor", "version": 1, "ResolutionX": 50, "ResolutionZ": 50,
//   "defaultColor": [r, g, b, a], "fixedColor": [r, g, b, a],
//   "fixedGrid": [0 or 1, ...] (optional; index x + z * ResolutionX)}
// Surface: {"format": "rivulo-surface", "version": 1, "substeps": 1, "damping": 3, ...,
//   "width": 10, "depth": 10}; any setting left out keeps the surface default.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "water/rivulo_descriptor.h"
#include "water/surface_grid.h"

namespace water {

class DescriptorFile {
 public:
  static std::string Save(const RivuloDescriptor& d);
  // On success `out` holds the loaded descriptor, not yet enabled; on failure it is unchanged.
  static bool Load(std::string_view text, RivuloDescriptor& out, std::string& error);

  static std::string SaveSettings(const SurfaceSettings& s);
  static bool LoadSettings(std::string_view text, SurfaceSettings& out, std::string& error);

  // File forms: the file is replaced through the engine's atomic writer (temporary file beside
  // it, fsync, rename): a failed save leaves the old file whole and no temporary behind.
  static bool SaveToFile(const std::string& path, const std::string& text, std::string& error);
  // Reads a whole file of at most maxBytes; a directory, a larger file or an endless device
  // (/dev/zero) is refused with a message.
  static constexpr size_t kMaxFileBytes = size_t{64} << 20;
  static bool ReadFile(const std::string& path, std::string& text, std::string& error,
                       size_t maxBytes = kMaxFileBytes);
  // A descriptor asset on disk; the error names the file.
  static bool LoadDescriptorFile(const std::string& path, RivuloDescriptor& out,
                                 std::string& error);
  static bool SaveDescriptorFile(const std::string& path, const RivuloDescriptor& d,
                                 std::string& error);
  static bool LoadSettingsFile(const std::string& path, SurfaceSettings& out, std::string& error);
  static bool SaveSettingsFile(const std::string& path, const SurfaceSettings& s,
                               std::string& error);
};

}  // namespace water
