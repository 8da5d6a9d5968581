#include "water/rivulo_descriptor.h"

#include <algorithm>
#include <string>

#include "platform/core/log.h"

namespace water {

void RivuloDescriptor::OnEnable() {
  if (!fixedGrid) {
    fixedGrid = std::make_shared<FixedGrid>(static_cast<size_t>(std::max(ResolutionX, 0)) *
                                            static_cast<size_t>(std::max(ResolutionZ, 0)));
    UpdateFixedGrid(false);
  }
  _isInitialized = true;
  oldResolutionX = ResolutionX;
  oldResolutionZ = ResolutionZ;
}

void RivuloDescriptor::UpdateFixedGrid(bool copyPreviousStatus) {
  const int rx = std::max(ResolutionX, 0);
  const int rz = std::max(ResolutionZ, 0);
  auto fresh = std::make_shared<FixedGrid>(static_cast<size_t>(rx) * static_cast<size_t>(rz));
  const FixedGrid* old = fixedGrid.get();
  // The old array is read with the old row length; one of a different size than that is not
  // trusted (its flags cannot be placed).
  const bool canCopy = copyPreviousStatus && old &&
                       old->size() == static_cast<size_t>(std::max(oldResolutionX, 0)) *
                                          static_cast<size_t>(std::max(oldResolutionZ, 0));
  for (int x = 0; x < rx; ++x)
    for (int z = 0; z < rz; ++z) {
      uint8_t& flag = fresh->flags_[static_cast<size_t>(x + z * rx)];
      flag = 0;
      if (canCopy && x < oldResolutionX && z < oldResolutionZ)
        flag = (*old)[static_cast<size_t>(x + z * oldResolutionX)];
    }
  fixedGrid = std::move(fresh);
  gridResolutionX_ = rx;
  gridResolutionZ_ = rz;
}

void RivuloDescriptor::SetResolution(int newResolutionX, int newResolutionZ) {
  if (newResolutionX < 2 || newResolutionX > _maxResolution || newResolutionZ < 2 ||
      newResolutionZ > _maxResolution) {
    newResolutionX = std::clamp(newResolutionX, 2, _maxResolution);
    newResolutionZ = std::clamp(newResolutionZ, 2, _maxResolution);
    eng::Log::Error("Rivulo - Descriptor resolution cannot be out of the range (2-" +
                    std::to_string(_maxResolution) + "). Clamping.");
  }
  oldResolutionX = ResolutionX;
  oldResolutionZ = ResolutionZ;
  ResolutionX = newResolutionX;
  ResolutionZ = newResolutionZ;
  UpdateFixedGrid(true);
}

void RivuloDescriptor::SetFixed(int x, int z, bool isFixed) {
  const size_t i =
      static_cast<size_t>(x) + static_cast<size_t>(z) * static_cast<size_t>(ResolutionX);
  if (x >= 0 && x < ResolutionX && z >= 0 && z < ResolutionZ) {
    if (fixedGrid && i < fixedGrid->size()) {
      fixedGrid->flags_[i] = isFixed ? 1 : 0;
      ++fixedGrid->version_;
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
    return !fixedGrid || i >= fixedGrid->size() || (*fixedGrid)[i] != 0;
  }
  eng::Log::Warning(
      "Rivulo - Cannot get the fixed status to the given sample. It is out of bounds. " +
      std::to_string(x) + " - " + std::to_string(z));
  return true;
}

void RivuloDescriptor::FixBorders() {
  if (!fixedGrid) return;
  for (int x = 0; x < ResolutionX; ++x)
    for (int z = 0; z < ResolutionZ; ++z)
      if (x == 0 || z == 0 || z == ResolutionZ - 1 || x == ResolutionX - 1) {
        const size_t i = static_cast<size_t>(x + z * ResolutionX);
        if (i < fixedGrid->size()) fixedGrid->flags_[i] = 1;
      }
  ++fixedGrid->version_;
}

void RivuloDescriptor::SetAllFixStatus(bool newValue) {
  if (!fixedGrid) return;
  std::fill(fixedGrid->flags_.begin(), fixedGrid->flags_.end(), newValue ? uint8_t{1} : uint8_t{0});
  ++fixedGrid->version_;
}

bool RivuloDescriptor::SatisfiesInvariants() const {
  return ResolutionX >= 2 && ResolutionX <= _maxResolution && ResolutionZ >= 2 &&
         ResolutionZ <= _maxResolution && fixedGrid &&
         fixedGrid->size() == static_cast<size_t>(ResolutionX) * static_cast<size_t>(ResolutionZ);
}

bool RivuloDescriptor::Repair(const char* ownerName) {
  if (SatisfiesInvariants()) return false;
  std::string who = ownerName ? std::string("(") + ownerName + ") " : std::string();
  if (!fixedGrid)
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
  const bool arrayKnown = fixedGrid && gridResolutionX_ > 0 && gridResolutionZ_ > 0 &&
                          fixedGrid->size() == static_cast<size_t>(gridResolutionX_) *
                                                   static_cast<size_t>(gridResolutionZ_);
  if (!arrayKnown) fixedGrid.reset();
  ResolutionX = arrayKnown ? gridResolutionX_ : 0;
  ResolutionZ = arrayKnown ? gridResolutionZ_ : 0;
  SetResolution(wantX, wantZ);
  return true;
}

}  // namespace water
