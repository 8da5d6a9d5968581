// The final stage in one call, for scenes that end with it: the final piece (see
// final_piece_template.h) and, under the given canvas, the tutorial hints and the win panel
// (inactive); the stage's hints are its tutorial. Hook them up as the level expects:
//
//   FinalStage f = CreateFinalStage(scene, mainCanvas->transform(), Vec3(0.f, -2.84f, 0.f));
//   generator->finalPiece = f.piece;   // the generator moves it
//   uiManager->winPanel = f.winPanel;  // ShowWinPanel opens it
//   WireFinalStage(f, generator, uiManager);
//   WireWinPanel(*f.winPanel, reactions);
//
// The win panel is built after the tutorial and so draws over it.
#pragma once

#include "platform/core/math.h"

namespace eng {
class GameObject;
class Scene;
class Transform;
}  // namespace eng

namespace game {

class FinalStageTrigger;
class LegFinal;
class Tutorial;
class WinPanel;

struct FinalStage {
  eng::GameObject* piece = nullptr;  // the root; child 0 carries legFinal
  LegFinal* legFinal = nullptr;
  FinalStageTrigger* trigger = nullptr;  // on the root
  Tutorial* tutorial = nullptr;
  WinPanel* winPanel = nullptr;
};

FinalStage CreateFinalStage(eng::Scene& scene, eng::Transform& canvas, eng::Vec3 piecePosition);

}  // namespace game
