// ScreenCapture: writes the rendered frame as a PNG file. A request made during a frame is served
// at the end of that frame (Stage::EndFrame, before the buffers swap), so the file shows the
// frame as drawn, UI overlay included. Rows are written top-down, as image viewers expect.
// Without a window nothing is drawn: requests are refused with a warning.
#pragma once

#include <string>

namespace eng::ScreenCapture {

// `path` relative to the data directory (Storage::DataDir()) unless absolute; missing folders
// are created. Returns false when no frame can be captured (headless).
bool CaptureScreenshot(const std::string& path);
// The same for a path taken as given (relative to the working directory): the --screenshot flag.
// Nothing is created but the file: its folder must exist, and what is there already must be a
// regular file (a FIFO, a device, a directory or a link is refused with an error logged).
bool CaptureToFile(const std::string& path);
// Requests not yet written.
int pendingCount();
// Captures refused or not written since the start (each logged).
int failures();

}  // namespace eng::ScreenCapture
