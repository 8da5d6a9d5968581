// RivuloDescriptor: the saved grid definition of water surfaces: resolution and the fixed flag of
// every sample (index x + z * ResolutionX). Surfaces share the flag array through a shared handle,
// so flag edits reach them at once while a replaced array reaches them only when they initialise
// again. Depends on platform/core (log, colour type) only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"

namespace water {

// One byte per sample (0 free, 1 fixed), index x + z * ResolutionX. Read-only to all but the
// descriptor, whose flag setters bump `version()` with every change, so a surface can tell when
// to refresh the copy its solver reads column by column.
class FixedGrid {
 public:
  FixedGrid() = default;
  explicit FixedGrid(size_t n) : flags_(n, 0) {}
  explicit FixedGrid(std::vector<uint8_t> flags) : flags_(std::move(flags)) {}

  size_t size() const { return flags_.size(); }
  bool empty() const { return flags_.empty(); }
  uint8_t operator[](size_t i) const { return flags_[i]; }
  const uint8_t* data() const { return flags_.data(); }
  std::vector<uint8_t>::const_iterator begin() const { return flags_.begin(); }
  std::vector<uint8_t>::const_iterator end() const { return flags_.end(); }
  uint64_t version() const { return version_; }
  friend bool operator==(const FixedGrid& a, const FixedGrid& b) { return a.flags_ == b.flags_; }

 private:
  friend class RivuloDescriptor;
  std::vector<uint8_t> flags_;
  uint64_t version_ = 0;
};
using FixedGridHandle = std::shared_ptr<const FixedGrid>;

class RivuloDescriptor {
 public:
  RivuloDescriptor() = default;

  int ResolutionX = 50;  // "Plane Resolution"
  int ResolutionZ = 50;
  eng::Color defaultColor{1, 1, 1, 1};  // editing tools only
  eng::Color fixedColor{0, 0, 0, 1};    // editing tools only

  int MaxResolution() const { return maxResolution_; }
  bool IsInitialized() const { return isInitialized_; }
  // The shared flags, read-only: SetFixed, FixBorders and SetAllFixStatus are their writers.
  FixedGridHandle FixedGridRef() const { return fixedGrid_; }

  // Enabling after load: gives the descriptor a flag array if it has none.
  void OnEnable();
  // After loading: counts as not enabled until OnEnable runs again.
  void MarkLoaded() { isInitialized_ = false; }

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
  std::shared_ptr<FixedGrid> fixedGrid_;
  int maxResolution_ = 256;
  bool isInitialized_ = false;
  int oldResolutionX_ = 0;
  int oldResolutionZ_ = 0;
  // The resolution the flag array was last built for (to place its flags in a repair).
  int gridResolutionX_ = 0;
  int gridResolutionZ_ = 0;

  friend class DescriptorFile;
};

}  // namespace water
