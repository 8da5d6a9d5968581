#include "game/presentation/screenshot_maker.h"

#include <limits>

#include "platform/io/input.h"
#include "platform/io/settings.h"
#include "platform/render/screen_capture.h"

namespace game {

// A negative number would name "filename-5.png"; such a counter is refused and starts again at 0.
int ScreenshotMaker::CurrentScreenshot() {
  return eng::Settings::GetIntInRange(kCounterKey, 0, 0, std::numeric_limits<int>::max());
}

void ScreenshotMaker::SetCurrentScreenshot(int value) { eng::Settings::SetInt(kCounterKey, value); }

std::string ScreenshotMaker::NextFileName() const {
  return pathToYourFile + fileName + std::to_string(CurrentScreenshot()) + fileType;
}

void ScreenshotMaker::Update() {
  if (!eng::Input::GetKeyDown(eng::Key::S)) return;
  const std::string name = NextFileName();
  if (capture)
    capture(name);
  else
    eng::ScreenCapture::CaptureScreenshot(name);
  // At the last number the counter stays, so later screenshots replace that one file.
  const int current = CurrentScreenshot();
  if (current < std::numeric_limits<int>::max()) SetCurrentScreenshot(current + 1);
}

}  // namespace game
