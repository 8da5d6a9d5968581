// The UI's minimum sizes, the rule every layout follows on any screen: a control (every Button)
// is at least kMinTouchPoints across and tall, and a text's em (what a page calls its font size)
// is at least kMinTextPoints, in points (CSS pixels on a page, Screen::pointScale()). Buttons
// and Texts apply it themselves: a Button raises its RectTransform's minimumPoints to
// kMinTouchPoints when it is enabled, and a Text draws at drawnFontSize(). A layout that puts
// controls side by side should let a RowLayout space them, so that grown ones never overlap.
// Points are turned into the layout units of the Canvas an element is under (its scale factor);
// scales of the elements in between (a pulse, a shrink) do not count. Depends on core.
#pragma once

namespace eng {

class Transform;

inline constexpr float kMinTouchPoints = 44.f;
inline constexpr float kMinTextPoints = 11.f;

// Screen pixels per layout unit under the nearest Canvas at or above `element` (1: none).
float PixelsPerUnit(const Transform& element);
// `points` in the layout units of the Canvas above `element`.
float PointsToUnits(float points, const Transform& element);

}  // namespace eng
