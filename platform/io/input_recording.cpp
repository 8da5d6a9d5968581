#include "platform/io/input_recording.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/io/input_system.h"
#include "platform/io/storage.h"

namespace eng {

namespace {
constexpr const char* kHeader = "shaverun-input 1";
}  // namespace

InputRecorder::~InputRecorder() { Close(); }

bool InputRecorder::Open(const std::string& path, uint64_t seed, int w, int h) {
  Close();
  std::string error;
  file_ = Storage::OpenOutputFile(path, error);
  if (!file_) {
    Log::Error("cannot record the input: " + error);
    return false;
  }
  path_ = path;
  frame_ = 0;
  first_ = true;
  dt_ = -1.f;
  std::fprintf(file_, "%s\nseed %" PRIu64 "\nscreen %d %d\n", kHeader, seed, w, h);
  return true;
}

bool InputRecorder::Close() {
  if (!file_) return true;
  std::fprintf(file_, "end %d\n", frame_);
  const bool failed = std::ferror(file_) != 0;
  const int err = errno;
  const bool closeFailed = std::fclose(file_) != 0;
  file_ = nullptr;
  if (!failed && !closeFailed) return true;
  Log::Error("could not write all of the input recording " + path_ + ": " +
             std::strerror(closeFailed ? errno : err));
  return false;
}

void InputRecorder::Run(Stage stage, float dt) {
  if (stage != Stage::BeginFrame || !file_) return;
  Engine* e = Engine::Current();
  InputSystem* in = e ? e->FindSystem<InputSystem>() : nullptr;
  if (!in) return;
  const InputEvents& ev = in->events();
  const int f = frame_++;
  if (dt != dt_) {
    std::fprintf(file_, "%d dt %.9g\n", f, static_cast<double>(dt));
    dt_ = dt;
  }
  const Vec2 p = ev.pointer();
  if (first_ || p != pointer_) {
    std::fprintf(file_, "%d p %.9g %.9g\n", f, static_cast<double>(p.x), static_cast<double>(p.y));
    pointer_ = p;
  }
  first_ = false;
  for (int c = 0; c < InputEvents::kChannelCount; ++c) {
    const bool h = ev.held(c);
    if (h == held_[c]) continue;
    held_[c] = h;
    if (c < kPointerButtonCount)
      std::fprintf(file_, "%d b %d %d\n", f, c, h ? 1 : 0);
    else
      std::fprintf(file_, "%d k %d %d\n", f, c - kPointerButtonCount, h ? 1 : 0);
  }
}

bool ReplayInput::Load(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::string line;
  if (!std::getline(in, line) || line != kHeader) {
    error = path + " is not an input recording (no \"" + kHeader + "\" first line)";
    return false;
  }
  std::vector<Change> changes;
  uint64_t seed = 0;
  int w = 0, h = 0, frames = -1, lineNo = 1, lastFrame = 0;
  bool anyChange = false;
  bool haveSeed = false, haveScreen = false;
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream s(line);
    std::string first, kind;
    s >> first;
    auto bad = [&](const char* what) {
      error = path + " line " + std::to_string(lineNo) + ": " + what;
      return false;
    };
    if (first.empty()) continue;
    if (frames >= 0) return bad("text after the end line");
    if (first == "seed") {
      if (!(s >> seed)) return bad("bad seed");
      haveSeed = true;
    } else if (first == "screen") {
      if (!(s >> w >> h) || w <= 0 || h <= 0 || w > 16384 || h > 16384)
        return bad("bad screen size");
      haveScreen = true;
    } else if (first == "end") {
      // Every change falls inside the frames played.
      if (!(s >> frames) || frames < 0 || (anyChange && frames <= lastFrame))
        return bad("bad frame count");
    } else {
      Change c{};
      try {
        size_t used = 0;
        c.frame = std::stoi(first, &used);
        if (used != first.size()) throw std::invalid_argument(first);
      } catch (const std::exception&) {
        return bad("unknown record");
      }
      if (c.frame < lastFrame) return bad("frames out of order");
      lastFrame = c.frame;
      anyChange = true;
      s >> kind;
      bool ok = false;
      if (kind == "dt") {
        c.kind = Kind::Delta;
        ok = static_cast<bool>(s >> c.a) && c.a >= 0.f && c.a < 10.f;
      } else if (kind == "p") {
        c.kind = Kind::Pointer;
        ok = static_cast<bool>(s >> c.a >> c.b);
      } else if (kind == "b" || kind == "k") {
        c.kind = kind == "b" ? Kind::Button : Kind::Key;
        int down = 0;
        ok = static_cast<bool>(s >> c.index >> down) && (down == 0 || down == 1) && c.index >= 0 &&
             c.index < (kind == "b" ? kPointerButtonCount : kKeyCount);
        c.a = static_cast<float>(down);
      }
      std::string rest;
      if (!ok || (s >> rest)) return bad("malformed change");
      changes.push_back(c);
    }
  }
  if (!haveSeed || !haveScreen) {
    error = path + ": the seed or the screen size is missing";
    return false;
  }
  if (frames < 0) {
    error = path + ": no end line (the recording was cut short)";
    return false;
  }
  changes_ = std::move(changes);
  next_ = 0;
  frame_ = 0;
  frames_ = frames;
  seed_ = seed;
  width_ = w;
  height_ = h;
  dt_ = 1.f / 60.f;
  return true;
}

float ReplayInput::NextDeltaTime() const {
  float dt = dt_;
  for (size_t i = next_; i < changes_.size() && changes_[i].frame == frame_; ++i)
    if (changes_[i].kind == Kind::Delta) dt = changes_[i].a;
  return dt;
}

void ReplayInput::Poll(InputEvents& events) {
  for (; next_ < changes_.size() && changes_[next_].frame == frame_; ++next_) {
    const Change& c = changes_[next_];
    switch (c.kind) {
      case Kind::Delta:
        dt_ = c.a;
        break;
      case Kind::Pointer:
        events.PointerMoved(Vec2(c.a, c.b));
        break;
      case Kind::Button:
        events.PointerButton(c.index, c.a != 0.f);
        break;
      case Kind::Key:
        events.KeyChanged(static_cast<Key>(c.index), c.a != 0.f);
        break;
    }
  }
  ++frame_;
}

}  // namespace eng
