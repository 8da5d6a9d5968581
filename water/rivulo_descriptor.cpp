/*
 * Keeps a resolution and an array of fixed flags in step. Resizing goes through SetResolution,
 * which records the outgoing size and has UpdateFixedGrid build a new array with the flags carried
 * over by position. The flag setters write into the current array and raise its version, so
 * holders of the handle see the edit; a resize swaps in another array instead. Repair leads back
 * to the same path after the resolution fields were written directly.
 */
#include "water/rivulo_descriptor.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"

namespace water {

void RivuloDescriptor::OnEnable() {
  // An existing array is kept with its flags, so enabling twice loses nothing.
  if (!fixedGrid_) {
    fixedGrid_ = std::make_shared<FixedGrid>(static_cast<size_t>(std::max(ResolutionX, 0)) *
                                             static_cast<size_t>(std::max(ResolutionZ, 0)));
    UpdateFixedGrid(false);
  }
  isInitialized_ = true;
  oldResolutionX_ = ResolutionX;
  oldResolutionZ_ = ResolutionZ;
}

// Fills a new array and swaps it in at the end, so whoever holds the old handle keeps an intact
// array of the old size. Flags move by coordinate, not by index: with a row length going from 3 to
// 4, the flag of (2, 1) is read at 5 and written at 6. Samples beyond the old size start free, and
// those cut off are dropped.
void RivuloDescriptor::UpdateFixedGrid(bool copyPreviousStatus) {
  const int rx = std::max(ResolutionX, 0);
  const int rz = std::max(ResolutionZ, 0);
  auto fresh = std::make_shared<FixedGrid>(static_cast<size_t>(rx) * static_cast<size_t>(rz));
  const FixedGrid* old = fixedGrid_.get();
  // The old array is read with the old row length; one of a different size than that is not
  // trusted (its flags cannot be placed).
  const bool canCopy = copyPreviousStatus && old &&
                       old->size() == static_cast<size_t>(std::max(oldResolutionX_, 0)) *
                                          static_cast<size_t>(std::max(oldResolutionZ_, 0));
  for (int x = 0; x < rx; ++x)
    for (int z = 0; z < rz; ++z) {
      uint8_t& flag = fresh->flags_[static_cast<size_t>(x + z * rx)];
      flag = 0;
      if (canCopy && x < oldResolutionX_ && z < oldResolutionZ_)
        flag = (*old)[static_cast<size_t>(x + z * oldResolutionX_)];
    }
  fixedGrid_ = std::move(fresh);
  gridResolutionX_ = rx;
  gridResolutionZ_ = rz;
}

void RivuloDescriptor::SetResolution(int newResolutionX, int newResolutionZ) {
  // One bad value sends both through the clamp, which leaves a good one as it is: 300 x 50 becomes
  // 256 x 50 with maxResolution_ at 256.
  if (newResolutionX < 2 || newResolutionX > maxResolution_ || newResolutionZ < 2 ||
      newResolutionZ > maxResolution_) {
    newResolutionX = std::clamp(newResolutionX, 2, maxResolution_);
    newResolutionZ = std::clamp(newResolutionZ, 2, maxResolution_);
    eng::Log::Error("Rivulo - Descriptor resolution cannot be out of the range (2-" +
                    std::to_string(maxResolution_) + "). Clamping.");
  }
  // The outgoing size has to be saved before the fields are overwritten, since UpdateFixedGrid
  // reads the old array with it.
  oldResolutionX_ = ResolutionX;
  oldResolutionZ_ = ResolutionZ;
  ResolutionX = newResolutionX;
  ResolutionZ = newResolutionZ;
  UpdateFixedGrid(true);
}

void RivuloDescriptor::SetFixed(int x, int z, bool isFixed) {
  // Negative coordinates wrap to huge values here, so i is used only after the bounds test below.
  const size_t i =
      static_cast<size_t>(x) + static_cast<size_t>(z) * static_cast<size_t>(ResolutionX);
  if (x >= 0 && x < ResolutionX && z >= 0 && z < ResolutionZ) {
    if (fixedGrid_ && i < fixedGrid_->size()) {
      fixedGrid_->flags_[i] = isFixed ? 1 : 0;
      ++fixedGrid_->version_;
    }
    return;
  }
  if (x == 0 || z == 0 || x == ResolutionX - 1 || z == ResolutionZ - 1) return;
  eng::Log::Warning(
      "Rivulo - Cannot set the fixed status to the given sample. It is out of bounds. " +
      std::to_string(x) + " - " + std::to_string(z));
}

bool RivuloDescriptor::IsFixed(int x, int z) const {
  if (x >= 0 && x < ResolutionX && z >= 0 && z < ResolutionZ) {
    const size_t i = static_cast<size_t>(x + z * ResolutionX);
    // A missing or short array (resolution written directly) reads as fixed, like outside.
    return !fixedGrid_ || i >= fixedGrid_->size() || (*fixedGrid_)[i] != 0;
  }
  eng::Log::Warning(
      "Rivulo - Cannot get the fixed status to the given sample. It is out of bounds. " +
      std::to_string(x) + " - " + std::to_string(z));
  return true;
}

// Fixes the outer ring without freeing anything inside; a 50 x 50 grid has 2 * 50 + 2 * 48 = 196
// samples there. One version step covers the whole pass.
void RivuloDescriptor::FixBorders() {
  if (!fixedGrid_) return;
  for (int x = 0; x < ResolutionX; ++x)
    for (int z = 0; z < ResolutionZ; ++z)
      if (x == 0 || z == 0 || z == ResolutionZ - 1 || x == ResolutionX - 1) {
        const size_t i = static_cast<size_t>(x + z * ResolutionX);
        if (i < fixedGrid_->size()) fixedGrid_->flags_[i] = 1;
      }
  ++fixedGrid_->version_;
}

void RivuloDescriptor::SetAllFixStatus(bool newValue) {
  if (!fixedGrid_) return;
  std::fill(fixedGrid_->flags_.begin(), fixedGrid_->flags_.end(),
            newValue ? uint8_t{1} : uint8_t{0});
  ++fixedGrid_->version_;
}

bool RivuloDescriptor::SatisfiesInvariants() const {
  return ResolutionX >= 2 && ResolutionX <= maxResolution_ && ResolutionZ >= 2 &&
         ResolutionZ <= maxResolution_ && fixedGrid_ &&
         fixedGrid_->size() == static_cast<size_t>(ResolutionX) * static_cast<size_t>(ResolutionZ);
}

bool RivuloDescriptor::Repair(const char* ownerName) {
  if (SatisfiesInvariants()) return false;
  std::string who = ownerName ? std::string("(") + ownerName + ") " : std::string();
  if (!fixedGrid_)
    eng::Log::Warning("Rivulo - " + who +
                      "Descriptor has no fixed samples yet (it was never enabled). All samples "
                      "start free.");
  else
    eng::Log::Warning("Rivulo - " + who + "Descriptor resolution " + std::to_string(ResolutionX) +
                      " x " + std::to_string(ResolutionZ) +
                      " was not set through SetResolution. Rebuilding its fixed samples.");
  // The flags keep their positions when the array still matches the last resolution it was
  // built for; otherwise all samples start free.
  const int wantX = ResolutionX;
  const int wantZ = ResolutionZ;
  const bool arrayKnown = fixedGrid_ && gridResolutionX_ > 0 && gridResolutionZ_ > 0 &&
                          fixedGrid_->size() == static_cast<size_t>(gridResolutionX_) *
                                                    static_cast<size_t>(gridResolutionZ_);
  if (!arrayKnown) fixedGrid_.reset();
  // The fields go back to the size the array was built for, so that SetResolution records that as
  // the old size. With an array built for 50 x 50 and ResolutionX written as 60, it resizes from
  // 50 to 60 and keeps the flags. With 0 x 0 and no array there is nothing to copy.
  ResolutionX = arrayKnown ? gridResolutionX_ : 0;
  ResolutionZ = arrayKnown ? gridResolutionZ_ : 0;
  SetResolution(wantX, wantZ);
  return true;
}

}  // namespace water
