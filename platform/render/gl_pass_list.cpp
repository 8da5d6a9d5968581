/*
 * Registers render passes and records, for each shader kind, the index of the pass claiming it.
 * Add checks all of a pass's kinds before writing any, so a refused pass leaves the table and
 * slots unchanged. Slots are only appended here, which keeps the recorded indices valid.
 */
#include "platform/render/gl_pass_list.h"

#include <string>

#include "platform/core/log.h"

namespace eng {

GLPassList::GLPassList() {
  passOf_.fill(kNoPass);
  slots_.reserve(8);
}

GLPassList::AddResult GLPassList::Add(RenderPass* pass) {
  for (const GLPassSlot& slot : slots_)
    if (slot.pass == pass) return AddResult::Present;
  if (static_cast<int>(slots_.size()) == kMaxPasses) {
    Log::Error("render pass: no room for more than " + std::to_string(kMaxPasses) + " passes");
    return AddResult::Refused;
  }
  // The position the slot will take once pushed, at most 31, so it fits int8_t.
  const auto index = static_cast<int8_t>(slots_.size());
  for (ShaderKind k : pass->kinds()) {
    const int i = static_cast<int>(k);
    if (i < 0 || i >= kShaderKindLimit) {
      Log::Error("render pass: claims an unknown shader kind " + std::to_string(i));
      return AddResult::Refused;
    }
    if (passOf_[static_cast<size_t>(i)] != kNoPass) {
      Log::Error(std::string("render pass: kind ") + ShaderKindName(k) +
                 " is claimed by another pass already");
      return AddResult::Refused;
    }
  }
  // A kind listed twice by the same pass is simply written twice.
  for (ShaderKind k : pass->kinds()) passOf_[static_cast<size_t>(k)] = index;
  slots_.push_back({pass, {}, pass->stage() == RenderPass::Stage::Background});
  if (slots_.back().background) ++backgroundPasses_;
  slots_.back().items.reserve(32);
  return AddResult::Added;
}

void GLPassList::ClearItems() {
  // Clearing keeps each vector's storage for the next frame.
  for (GLPassSlot& slot : slots_) slot.items.clear();
}

void GLPassList::ReleaseGL() {
  for (GLPassSlot& slot : slots_) slot.pass->ReleaseGL();
}

}  // namespace eng
