/*
 * Records a run's input as a text file of changes and plays such a file back as an input backend.
 * The recorder samples the latched input state once per frame and writes a line only for what
 * differs from the frame before, each starting with its frame number. Loading checks the whole
 * file and keeps the changes in frame order; polling then hands over those of the current frame
 * and moves on to the next. Writer and parser share one format, so a change to either must be
 * matched in the other. In a replayed frame, NextDeltaTime has to be asked before Poll, because
 * Poll advances the frame counter.
 */
#include "platform/io/input_recording.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/log.h"
#include "platform/io/input_system.h"
#include "platform/io/storage.h"

namespace eng {

namespace {
constexpr const char* kHeader = "shaverun-input 1";
}  // namespace

InputRecorder::~InputRecorder() { Close(); }

bool InputRecorder::Open(const std::string& path, uint64_t seed, int w, int h,
                         std::optional<RecordedProgress> progress) {
  // A recording still open gets its end line before path_ and the counters are reused.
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
  // Load accepts only deltas from 0 up to 10, so -1 matches no replayable delta and frame 0 writes
  // its dt line.
  dt_ = -1.f;
  std::fprintf(file_, "%s\nseed %" PRIu64 "\nscreen %d %d\n", kHeader, seed, w, h);
  if (progress) std::fprintf(file_, "progress %d %d\n", progress->day, progress->coins);
  return true;
}

// With no file open this succeeds and does nothing, so Open and the destructor can call it at any
// time.
bool InputRecorder::Close() {
  if (!file_) return true;
  // frame_ is a count, one past the last frame number: after frames 0 to 41 this writes "end 42".
  // Load requires the count to exceed the frame of the last change.
  std::fprintf(file_, "end %d\n", frame_);
  // The stream's error flag is sticky, so one test here covers the unchecked fprintf calls of the
  // whole recording. Output still buffered can fail as late as fclose, hence the second test.
  const bool failed = std::ferror(file_) != 0;
  // Saved now because fclose may overwrite errno.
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
  // Frames that returned above, without an engine or an InputSystem, get no number.
  const int f = frame_++;
  // Nine significant digits are enough to read a float back bit for bit, so the replay gets the
  // same delta and pointer values.
  if (dt != dt_) {
    std::fprintf(file_, "%d dt %.9g\n", f, static_cast<double>(dt));
    dt_ = dt;
  }
  const Vec2 p = ev.pointer();
  // The first frame writes the pointer even if it equals pointer_, since the replay has no other
  // source for the starting position.
  if (first_ || p != pointer_) {
    std::fprintf(file_, "%d p %.9g %.9g\n", f, static_cast<double>(p.x), static_cast<double>(p.y));
    pointer_ = p;
  }
  first_ = false;
  // Latching takes at most one change per channel and frame, so comparing held states misses no
  // press or release.
  for (int c = 0; c < InputEvents::kChannelCount; ++c) {
    const bool h = ev.held(c);
    if (h == held_[c]) continue;
    held_[c] = h;
    // Keys are stored by their position in the Key enum: Space is channel 9, written as "k 6 1"
    // when pressed. Reordering the enum would change what existing recordings mean.
    if (c < kPointerButtonCount)
      std::fprintf(file_, "%d b %d %d\n", f, c, h ? 1 : 0);
    else
      std::fprintf(file_, "%d k %d %d\n", f, c - kPointerButtonCount, h ? 1 : 0);
  }
}

namespace {

// The words of one line (spaces and tabs apart; a line end's '\r' is not part of a word).
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// A whole decimal integer of T, as the command line takes it: an optional '-' for signed types
// only, digits, nothing else, in range.
template <class T>
bool WholeNumber(std::string_view word, T& out) {
  if (word.empty()) return false;
  if constexpr (std::is_unsigned_v<T>)
    if (word[0] == '-' || word[0] == '+') return false;
  if (word[0] == '+') return false;
  T value{};
  const auto r = std::from_chars(word.data(), word.data() + word.size(), value);
  // from_chars stops at the first character it can't use, so "12x" yields 12 with the pointer at
  // the x; only a word consumed to its end counts. On failure out keeps its value.
  if (r.ec != std::errc() || r.ptr != word.data() + word.size()) return false;
  out = value;
  return true;
}

// A whole finite decimal number.
bool FiniteNumber(std::string_view word, float& out) {
  if (word.empty() || word[0] == '+') return false;
  float value = 0.f;
#if defined(__cpp_lib_to_chars)
  const auto r = std::from_chars(word.data(), word.data() + word.size(), value);
  if (r.ec != std::errc() || r.ptr != word.data() + word.size() || !std::isfinite(value))
    return false;
#else
  // A standard library without floating-point from_chars (the browser build's): strtof on the
  // characters a decimal number may hold, so that it refuses what from_chars refuses (hex,
  // "inf" and "nan" words, spaces).
  if (word.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return false;
  const std::string text(word);
  char* end = nullptr;
  // strtof reports a range error only through errno and doesn't reset it on success, so an older
  // ERANGE would refuse a good number.
  errno = 0;
  value = std::strtof(text.c_str(), &end);
  if (errno == ERANGE || end != text.c_str() + text.size() || !std::isfinite(value)) return false;
#endif
  out = value;
  return true;
}

}  // namespace

// Parses into locals and assigns the members only once the whole file is accepted, so a failed
// load leaves the previous recording and its position untouched.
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
  std::vector<std::string> warnings;
  uint64_t seed = 0;
  // frames stays -1 until the end line is read; that marks both text after the end and a recording
  // that was cut short.
  int w = 0, h = 0, frames = -1, lineNo = 1, lastFrame = 0;
  std::optional<RecordedProgress> progress;
  bool anyChange = false;
  bool haveSeed = false, haveScreen = false;
  auto bad = [&](const char* what) {
    error = path + " line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // The words are views into line and die with the next getline, so whatever is kept must be
    // converted within this pass.
    const std::vector<std::string_view> word = Words(line);
    if (word.empty()) continue;
    if (frames >= 0) return bad("text after the end line");
    const std::string_view first = word[0];
    if (first == "seed") {
      if (haveSeed) return bad("a second seed");
      if (word.size() != 2 || !WholeNumber(word[1], seed)) return bad("bad seed");
      haveSeed = true;
    } else if (first == "screen") {
      if (haveScreen) return bad("a second screen size");
      if (word.size() != 3 || !WholeNumber(word[1], w) || !WholeNumber(word[2], h) || w <= 0 ||
          h <= 0 || w > 16384 || h > 16384)
        return bad("bad screen size");
      haveScreen = true;
    } else if (first == "progress") {
      RecordedProgress p;
      if (progress) return bad("a second starting progress");
      if (word.size() != 3 || !WholeNumber(word[1], p.day) || !WholeNumber(word[2], p.coins) ||
          p.day < 0)
        return bad("bad starting progress");
      progress = p;
    } else if (first == "end") {
      // Every change falls inside the frames played.
      if (word.size() != 2 || !WholeNumber(word[1], frames) || frames < 0 ||
          (anyChange && frames <= lastFrame))
        return bad("bad frame count");
    } else {
      Change c{};
      if (!WholeNumber(first, c.frame) || c.frame < 0) return bad("unknown record");
      // Several changes may share a frame, but numbers must not fall: Poll stops at the first
      // change of another frame, and one whose frame had already passed would block all that
      // follow.
      if (c.frame < lastFrame) return bad("frames out of order");
      lastFrame = c.frame;
      anyChange = true;
      const std::string_view kind = word.size() > 1 ? word[1] : std::string_view();
      bool ok = false;
      if (kind == "dt") {
        c.kind = Kind::Delta;
        ok = word.size() == 3 && FiniteNumber(word[2], c.a) && c.a >= 0.f && c.a < 10.f;
      } else if (kind == "p") {
        c.kind = Kind::Pointer;
        ok = word.size() == 4 && FiniteNumber(word[2], c.a) && FiniteNumber(word[3], c.b);
      } else if (kind == "b" || kind == "k") {
        c.kind = kind == "b" ? Kind::Button : Kind::Key;
        int down = 0;
        // The index is bounded here because Poll casts it straight to Key.
        ok = word.size() == 4 && WholeNumber(word[2], c.index) && WholeNumber(word[3], down) &&
             (down == 0 || down == 1) && c.index >= 0 &&
             c.index < (kind == "b" ? kPointerButtonCount : kKeyCount);
        c.a = static_cast<float>(down);
      }
      if (!ok) return bad("malformed change");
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
  // Frames after the last change are idle ones; more of them than kMaxIdleFrames is not a
  // recorded run but a number made up (a year of frames), so the replay stops there.
  const int64_t lastJustified =
      (anyChange ? static_cast<int64_t>(lastFrame) + 1 : int64_t{0}) + kMaxIdleFrames;
  // The limit is 64-bit because lastFrame may be as large as an int holds, where adding to it as
  // an int would overflow.
  if (frames > lastJustified) {
    warnings.push_back(path + ": the end line's " + std::to_string(frames) +
                       " frames are far beyond the recorded input; replaying " +
                       std::to_string(lastJustified));
    // The cast can't lose anything: the limit is below frames here, and frames is an int.
    frames = static_cast<int>(lastJustified);
  }
  if (!progress)
    warnings.push_back(path +
                       " does not say which progress it was recorded on (an older "
                       "recording); it may play differently on this progress");
  changes_ = std::move(changes);
  warnings_ = std::move(warnings);
  next_ = 0;
  frame_ = 0;
  frames_ = frames;
  seed_ = seed;
  width_ = w;
  height_ = h;
  progress_ = progress;
  // Holds until the first dt change is reached.
  dt_ = 1.f / 60.f;
  return true;
}

// Looks ahead at the current frame's changes without consuming them. With "5 dt 0.02" in the file,
// a call before the poll of frame 5 already returns 0.02; without a dt change the last delta
// carries on. If a frame has several, the last wins, as in Poll.
float ReplayInput::NextDeltaTime() const {
  float dt = dt_;
  for (size_t i = next_; i < changes_.size() && changes_[i].frame == frame_; ++i)
    if (changes_[i].kind == Kind::Delta) dt = changes_[i].a;
  return dt;
}

// Changes are reported in file order, and next_ remains at the first one of a later frame.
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
  // Idle frames count too, so there must be exactly one poll per played frame or later changes
  // arrive in the wrong frame.
  ++frame_;
}

}  // namespace eng
