// GLPassList: the render passes (render_pass.h) the renderer draws, in the order they were added,
// which pass claims each shader kind, and this frame's renderers for each pass. Depends on
// render_pass and shader.h (kinds).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/render/render_pass.h"
#include "platform/render/shader.h"

namespace eng {

// A pass and this frame's renderers for it.
struct GLPassSlot {
  RenderPass* pass;
  std::vector<RenderPassItem> items;
  bool background;  // drawn before the opaque meshes
};

class GLPassList {
 public:
  static constexpr int kMaxPasses = 32;  // a renderer's passes are tracked in one 32-bit mask
  static constexpr int8_t kNoPass = -1;

  GLPassList();

  enum class AddResult { Added, Present, Refused };
  // Refused, with the reason logged, when there is no room or one of the pass's kinds is out of
  // range or claimed by another pass already; Present when it was added before.
  AddResult Add(RenderPass* pass);
  // The index of the pass claiming kind k, or kNoPass.
  int8_t Of(ShaderKind k) const {
    const int i = static_cast<int>(k);
    return i >= 0 && i < kShaderKindLimit ? passOf_[static_cast<size_t>(i)] : kNoPass;
  }
  std::vector<GLPassSlot>& slots() { return slots_; }
  int backgroundCount() const { return backgroundPasses_; }
  // Forgets last frame's renderers.
  void ClearItems();
  // Has every pass free its GL objects (while the context exists).
  void ReleaseGL();

 private:
  std::vector<GLPassSlot> slots_;
  int backgroundPasses_ = 0;
  std::array<int8_t, kShaderKindLimit> passOf_;  // the pass claiming each kind, or kNoPass
};

}  // namespace eng
