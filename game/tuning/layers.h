// The physics layers of the game, each with one name. Scenes put objects on them and set the
// collision matrix between them; components that cast rays or test layers use the same names.
#pragma once

namespace game {

inline constexpr int kDefaultLayer = 0;
inline constexpr int kRazorLayer = 8;          // the razor's body: head box and trigger
inline constexpr int kBallLayerA = 9;          // cream balls (most of them)
inline constexpr int kBallLayerB = 10;         // cream balls the layout marks for the second layer
inline constexpr int kLegSurfaceLayer = 11;    // the leg's triangles, seen only by rays
inline constexpr int kHairLayer = 12;          // hairs: meet only the razor
inline constexpr int kLegDestroyerLayer = 13;  // the sweeper behind the razor: meets layer 0 only

}  // namespace game
