/*
 * Builds the hints, win panel and final piece in one scope, then gathers pointers to their
 * components so that callers need not search the hierarchy.
 */
#include "game/scenes/final_stage.h"

#include "game/final/leg_final.h"
#include "game/level/final_stage_trigger.h"
#include "game/presentation/tutorial.h"
#include "game/scenes/final_piece_template.h"
#include "game/scenes/tutorial_ui.h"
#include "game/scenes/win_panel_ui.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace game {

FinalStage CreateFinalStage(eng::Scene& scene, eng::Transform& canvas, eng::Vec3 piecePosition) {
  eng::Scene::BuildScope build(scene);
  FinalStage f;
  f.tutorial = CreateTutorial(scene, canvas);
  f.winPanel = CreateWinPanel(scene, canvas);
  f.piece = CreateFinalPiece(scene, piecePosition);
  // Relies on the piece having LegFinal on its first child: reordering the children leaves this
  // null, and the hints below are then not attached.
  f.legFinal = f.piece->transform().GetChild(0)->gameObject().GetComponent<LegFinal>();
  f.trigger = f.piece->GetComponent<FinalStageTrigger>();
  if (f.legFinal) f.legFinal->tutorial = f.tutorial;
  return f;
}

}  // namespace game
