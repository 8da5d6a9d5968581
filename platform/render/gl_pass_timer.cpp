#include "platform/render/gl_pass_timer.h"

#include <cstring>

#include "platform/render/gl_api.h"

namespace eng {

namespace {
constexpr GLenum kTimeElapsed = 0x88BF;  // GL_TIME_ELAPSED (GL_TIME_ELAPSED_EXT on GL ES)
constexpr GLenum kGpuDisjoint = 0x8FBB;  // GL_GPU_DISJOINT_EXT

bool HasExtension(const char* name) {
  GLint n = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &n);
  for (GLint i = 0; i < n; ++i) {
    const auto* e =
        reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (e && std::strstr(e, name)) return true;
  }
  return false;
}
}  // namespace

GLPassTimer::GLPassTimer() {
  // GL 3.3 core has timer queries; GL ES and WebGL 2 have them through an extension whose
  // results may be spoiled by a disjoint event (then they are dropped).
  available_ = !gl::IsEs() || HasExtension("disjoint_timer_query");
  if (!available_) return;
  for (Slot& s : slots_) glGenQueries(kPhases, s.queries.data());
  while (glGetError() != GL_NO_ERROR) {
  }
}

GLPassTimer::~GLPassTimer() {
  if (!available_) return;
  if (running_ >= 0) glEndQuery(kTimeElapsed);
  for (Slot& s : slots_) glDeleteQueries(kPhases, s.queries.data());
}

void GLPassTimer::Collect(Slot& s) {
  s.pending = false;
  GLRenderer::GpuTimes t;
  t.frame = s.frame;
  for (int p = 0; p < kPhases; ++p) {
    if (!s.issued[static_cast<size_t>(p)]) continue;
    GLuint ready = 0;
    glGetQueryObjectuiv(s.queries[static_cast<size_t>(p)], GL_QUERY_RESULT_AVAILABLE, &ready);
    if (!ready) return;  // late: this frame is dropped rather than waited for
    GLuint ns = 0;
    glGetQueryObjectuiv(s.queries[static_cast<size_t>(p)], GL_QUERY_RESULT, &ns);
    t.ms[p] = static_cast<double>(ns) / 1e6;
  }
  if (gl::IsEs()) {
    GLint disjoint = 0;
    glGetIntegerv(kGpuDisjoint, &disjoint);
    if (disjoint) return;
  }
  latest_ = t;
  haveLatest_ = true;
}

void GLPassTimer::Mark(DrawPhase next, int frame) {
  if (!available_) return;
  if (running_ >= 0) {
    glEndQuery(kTimeElapsed);
    running_ = -1;
  }
  if (next == DrawPhase::Count) return;
  if (next == DrawPhase::Clear || slot_ < 0) {
    slot_ = (slot_ + 1) % kLag;
    Slot& s = slots_[static_cast<size_t>(slot_)];
    if (s.pending) Collect(s);
    s.issued.fill(false);
    s.frame = frame;
    s.pending = true;
  }
  Slot& s = slots_[static_cast<size_t>(slot_)];
  const auto p = static_cast<size_t>(next);
  if (s.issued[p]) return;  // a phase is timed once a frame
  glBeginQuery(kTimeElapsed, s.queries[p]);
  s.issued[p] = true;
  running_ = static_cast<int>(next);
}

bool GLPassTimer::latest(GLRenderer::GpuTimes& out) const {
  if (!haveLatest_) return false;
  out = latest_;
  return true;
}

}  // namespace eng
