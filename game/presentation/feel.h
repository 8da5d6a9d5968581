// Feel: the game's haptics and motion switches and the vibration it asks for. Both switches are
// kept in the settings ("haptics", on unless switched off; "reducedMotion", off unless switched
// on). Motion is reduced when the switch says so or the platform asks for it (a browser's
// prefers-reduced-motion). A vibration goes to the platform's hook (the browser's
// navigator.vibrate), only while haptics are on; without a hook it does nothing. Depends on
// platform/io (Settings).
#pragma once

namespace game::Feel {

bool Haptics();
void SetHaptics(bool on);
// The switch alone.
bool ReducedMotionSetting();
void SetReducedMotion(bool on);
// The switch, or the platform's wish.
bool ReducedMotion();
void SetPlatformReducedMotion(bool reduce);

using VibrateHook = void (*)(int milliseconds);
void SetVibrateHook(VibrateHook hook);
void Vibrate(int milliseconds);

// How long each moment buzzes.
inline constexpr int kHazardBuzz = 60;
inline constexpr int kPeelBuzz = 120;
inline constexpr int kPurchaseBuzz = 40;

}  // namespace game::Feel
