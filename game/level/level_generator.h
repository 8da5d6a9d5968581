// LevelGenerator: builds the course of one level along +Z from its own position. Before its first
// frame it reports the level start, lays two leg pieces and fixes the level's piece count from
// the day; each passed piece is destroyed and the next one appended (a water bucket when the
// razor's head is more than half full and more than three legs went by since the last bucket,
// else a leg); after the last piece the final piece is moved behind it and its dress is drawn
// (FinalPieceDressed). StartEnding() runs the ending's camera move onto the final piece
// (CameraOnFinalPiece when it is there) and removes the razor; WinLevel() saves and reports the
// won level and plays the confetti. Pieces are children of the generator's object; each one laid
// is announced by PieceLaid, so the scene can wire it (its Passed back to PiecePassed). The final
// stage sits in a layer above this one and hears of the generator only through these events.
// Depends on the shaving components (Razor, Leg), the progress (SaveData), render (materials,
// particles, camera), tween and io (analytics).
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace eng {
class GameObject;
class Material;
class ParticleSystem;
class Transform;
}  // namespace eng

namespace game {

class PlayerProgress;
class Razor;

class LevelGenerator : public eng::Component {
 public:
  // A leg piece the course may draw: its template, the first day it may come and its tickets in
  // the draw (the level scene fills these from the piece catalogue).
  struct LegChoice {
    eng::Template make;
    int firstDay = 0;
    int weight = 1;
  };

  // Scene values. Each leg is drawn from the choices open on the day (firstDay <= day, weight
  // above 0), each with its weight's share, by one integer draw over all their tickets: three
  // choices of weight 1 make the draw one of three, as a plain list of three templates would.
  std::vector<LegChoice> legPrefabs;
  std::vector<std::shared_ptr<eng::Material>> rayMarchMaterials;  // used in turn, one per leg
  std::vector<std::shared_ptr<eng::Material>> nailsMaterials;     // drawn at random
  std::vector<std::shared_ptr<eng::Material>> legMaterials;       // drawn at random
  eng::Template waterBucket;
  eng::Ref<eng::GameObject> final;  // kept for the scene's authors; nothing reads it
  eng::Ref<eng::ParticleSystem> confetti;
  eng::Ref<Razor> razor;  // set by the scene builder
  // The progress whose day the level is; the builder hands over the app's. Not owned.
  PlayerProgress* progress;
  eng::Vec3 lastPos{0.f};  // where the next piece goes
  int materialIndex = 0;
  int consecutiveLegs = 0;  // legs since the last water bucket
  int count = 0;            // pieces placed in this level
  int maxCount = 2;         // the scene's value until the level starts, then from the day
  int passedCount = 0;      // pieces passed in this level
  // The final waxing piece; its child 0 carries LegFinal.
  eng::Ref<eng::GameObject> finalPiece;

  // A leg or a bucket was just laid (awake, not yet started).
  eng::Event<eng::GameObject*> PieceLaid;
  // The final piece's skin and nails, drawn when it is placed behind the last piece.
  eng::Event<std::shared_ptr<eng::Material>, std::shared_ptr<eng::Material>> FinalPieceDressed;
  // The camera has turned onto the final piece: the final stage may begin.
  eng::Event<> CameraOnFinalPiece;
  // How far the course is: pieces passed of the level's pieces (at the start, at each piece
  // passed, and all of them when the ending starts).
  eng::Event<int, int> Progressed;

  // The course's layout and the ending (a wait, then the camera's move and turn onto the final
  // piece) are the "course.*" and "camera.final*" tuning values, read as each piece is placed.

  // min(4 + 4 * (day / 3), 20); negative days (never stored) count as day 0.
  static int PieceCount(int currentDay);

  LevelGenerator();
  // The day (level number) being played.
  int Day() const;

  void InstantiateNewLeg();
  void InstantiateNewWater();
  // The piece `passed` has been passed: it goes and the next one is laid (null: nothing to
  // destroy).
  void PiecePassed(eng::GameObject* passed);
  // The razor reached the final piece: the ending starts.
  void StartEnding();
  // The final stage was won: level-finished event, the day completed (and saved), confetti.
  void WinLevel();

 protected:
  void Start() override;

 private:
  void AppendNextPiece();
  // The choice for the next leg (one draw), or null when none is open on the day.
  const LegChoice* DrawLeg() const;
  void PlaceFinalPiece();
  void TurnCameraOntoFinalPiece();
};

}  // namespace game
