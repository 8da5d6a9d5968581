// The UI's minimum sizes, the rule every layout follows on any screen: a control (every Button)
// is at least kMinTouchPoints across and tall, and a text's em (what a page calls its font size)
// is at least kMinTextPoints, in points (CSS pixels on a page, Screen::pointScale()). Buttons
// and Texts apply it themselves: a Button raises its RectTransform's minimumPoints to
// kMinTouchPoints when it is enabled, and a Text draws at drawnFontSize(). A layout that puts
// controls side by side should let a RowLayout space them, so that grown ones never overlap.
// Points are turned into the layout units of the Canvas an element is under (its scale factor).
// Scales between the canvas and the element (its own included) down to kLeastMadeUpScale are
// made up for, so a control resting or pulsing a little under its full size still measures the
// minimum; smaller ones (a pop-in, a shrink away) are not, and the element shrinks with them.
// Depends on core.
#pragma once

namespace eng {

class Transform;

inline constexpr float kMinTouchPoints = 44.f;
inline constexpr float kMinTextPoints = 11.f;
inline constexpr float kLeastMadeUpScale = 0.8f;

// Screen pixels per layout unit under the nearest Canvas at or above `element` (1: none).
float PixelsPerUnit(const Transform& element);
// `points` in the layout units of `element`'s own frame under the Canvas above it (see above).
float PointsToUnits(float points, const Transform& element);

}  // namespace eng
