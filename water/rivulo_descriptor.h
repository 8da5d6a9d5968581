// RivuloDescriptor: the saved grid definition of water surfaces: resolution and the fixed flag of
// every sample (index x + z * ResolutionX). Surfaces share the flag array through a shared handle,
// so flag edits reach them at once while a replaced array reaches them only when they initialise
// again. Depends on platform/core (log, colour type) only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"

namespace water {

// One byte per sample (0 free, 1 fixed), index x + z * ResolutionX. Whoever changes flags bumps
// `version`, so a surface can tell when to refresh the copy its solver reads column by column.
struct FixedGrid : std::vector<uint8_t> {
  using std::vector<uint8_t>::vector;
  uint64_t version = 0;
};
using FixedGridHandle = std::shared_ptr<FixedGrid>;

class RivuloDescriptor {
 public:
  RivuloDescriptor() = default;

  int ResolutionX = 50;  // "Plane Resolution"
  int ResolutionZ = 50;
  eng::Color defaultColor{1, 1, 1, 1};  // editing tools only
  eng::Color fixedColor{0, 0, 0, 1};    // editing tools only

  int MaxResolution() const { return _maxResolution; }
  bool IsInitialized() const { return _isInitialized; }
  FixedGridHandle& FixedGridRef() { return fixedGrid; }
  const FixedGridHandle& FixedGridRef() const { return fixedGrid; }

  // Enabling after load: gives the descriptor a flag array if it has none.
  void OnEnable();
  // After loading: counts as not enabled until OnEnable runs again.
  void MarkLoaded() { _isInitialized = false; }

  void SetFixed(int x, int z, bool isFixed);
  bool IsFixed(int x, int z) const;
  void SetResolution(int newResolutionX, int newResolutionZ);
  void FixBorders();
  void UpdateFixedGrid(bool copyPreviousStatus);
  void SetAllFixStatus(bool newValue);

  // True when the resolution is in range and the flag array matches it.
  bool SatisfiesInvariants() const;
  // Brings a descriptor whose resolution was written directly back to the invariants (clamping
  // with the usual error, resizing the flags and keeping them by position where possible). Writes
  // a warning and answers true when something had to be repaired.
  bool Repair(const char* ownerName = nullptr);

 private:
  FixedGridHandle fixedGrid;
  int _maxResolution = 256;
  bool _isInitialized = false;
  int oldResolutionX = 0;
  int oldResolutionZ = 0;
  // The resolution the flag array was last built for (to place its flags in a repair).
  int gridResolutionX_ = 0;
  int gridResolutionZ_ = 0;

  friend class DescriptorFile;
};

}  // namespace water
