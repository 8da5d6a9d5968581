// The kinds of hazard a leg piece can carry, as the piece catalogue ("pieces.*" tuning) numbers
// them. Each has its own look, its own word and warning when the razor touches it.
#pragma once

namespace game {

enum class HazardKind : int {
  None = 0,     // an unused hazard slot of a catalogue entry
  Bump = 1,     // a sore bump standing on the skin: lift over it
  Slider = 2,   // a bump that slides from side to side across the leg
  Plaster = 3,  // a plaster stuck on the skin: never shave it
};
inline constexpr int kHazardKinds = 4;  // None included

}  // namespace game
