// GLDebugLines: draws the DebugLines queue as GL lines over the finished scene (depth-tested
// against it, not writing depth), then empties the queue. Owned by the GL backend; needs its
// context for its whole life.
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace eng {

class GLDebugLines {
 public:
  GLDebugLines() = default;
  ~GLDebugLines();
  GLDebugLines(const GLDebugLines&) = delete;
  GLDebugLines& operator=(const GLDebugLines&) = delete;

  void Draw(const Mat4& viewProj);

 private:
  unsigned program_ = 0, vao_ = 0, vbo_ = 0;
  int viewProjLoc_ = -1;
  bool failed_ = false;          // the program did not build: never try again
  std::vector<float> vertices_;  // x y z r g b a per end point, reserved for the whole queue
};

}  // namespace eng
