// ScreenshotMaker: the developer's screenshot key. Each press of S asks the screen capture for
// "Screenshots/filename<n>.png" (relative to the data directory) and advances n, which is kept in
// the settings store under "ScreenShot" so the numbering goes on across runs. Depends on
// platform/io (input, settings) and platform/render (screen capture).
#pragma once

#include <string>

#include "platform/core/component.h"

namespace game {

class ScreenshotMaker : public eng::Component {
 public:
  const std::string pathToYourFile = "Screenshots/";
  const std::string fileName = "filename";
  const std::string fileType = ".png";

  static constexpr const char* kCounterKey = "ScreenShot";

  // Writes the rendered screen to a path; the screen capture by default (tests put their own).
  using Capture = bool (*)(const std::string& relativePath);
  Capture capture = nullptr;

  // The number of the next screenshot: the stored integer, 0 when there is none.
  static int CurrentScreenshot();
  static void SetCurrentScreenshot(int value);

  // The file name the next screenshot gets.
  std::string NextFileName() const;

  void Update();
};

}  // namespace game
