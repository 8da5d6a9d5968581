#include "game/presentation/screenshot_maker.h"

#include "platform/io/input.h"
#include "platform/io/settings.h"
#include "platform/render/screen_capture.h"

namespace game {

int ScreenshotMaker::CurrentScreenshot() { return eng::Settings::GetInt(kCounterKey, 0); }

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
  SetCurrentScreenshot(CurrentScreenshot() + 1);
}

}  // namespace game
