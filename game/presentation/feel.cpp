/*
 * Two kinds of state meet here: the player's switches, which go through the settings store on
 * every call, and the platform's motion wish and vibration hook, which are held in plain globals
 * until set again.
 */
#include "game/presentation/feel.h"

#include "platform/io/settings.h"

namespace game::Feel {

namespace {
constexpr const char* kHapticsKey = "haptics";
constexpr const char* kReducedMotionKey = "reducedMotion";
bool g_platformReduce = false;
VibrateHook g_vibrate = nullptr;
}  // namespace

bool Haptics() { return eng::Settings::GetIntInRange(kHapticsKey, 1, 0, 1) != 0; }
void SetHaptics(bool on) { eng::Settings::SetInt(kHapticsKey, on ? 1 : 0); }
bool ReducedMotionSetting() {
  return eng::Settings::GetIntInRange(kReducedMotionKey, 0, 0, 1) != 0;
}
void SetReducedMotion(bool on) { eng::Settings::SetInt(kReducedMotionKey, on ? 1 : 0); }
bool ReducedMotion() { return g_platformReduce || ReducedMotionSetting(); }
void SetPlatformReducedMotion(bool reduce) { g_platformReduce = reduce; }
void SetVibrateHook(VibrateHook hook) { g_vibrate = hook; }

void Vibrate(int milliseconds) {
  // The hook is tested first, so without one the settings are not read.
  if (g_vibrate && milliseconds > 0 && Haptics()) g_vibrate(milliseconds);
}

}  // namespace game::Feel
