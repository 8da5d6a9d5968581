/*
 * Lays the course piece by piece along Z and runs the level's ending. Start puts down two pieces,
 * then each PiecePassed removes one and appends another until `count` reaches `maxCount`, when the
 * final piece is moved to the end. `lastPos` is where the next piece goes, and `consecutiveLegs`
 * decides when a water bucket may come. StartEnding later waits, turns the camera and raises
 * CameraOnFinalPiece. Choices and spacings come from one global random generator, so adding or
 * reordering a draw changes every later one in a seeded run.
 */
#include "game/level/level_generator.h"

#include <algorithm>
#include <string>
#include <utility>

#include "game/level/save_data.h"
#include "game/shaving/leg.h"
#include "game/shaving/razor.h"
#include "game/tuning/tuning.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/io/analytics.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/particle_system.h"
#include "platform/tween/tween.h"

namespace game {

namespace {

// A uniform index into a list of n entries (n > 0).
size_t Draw(size_t n) {
  return static_cast<size_t>(eng::Random::Global().Range(0, static_cast<int>(n)));
}

}  // namespace

LevelGenerator::LevelGenerator() : progress(&SaveData::Progress()) {}

int LevelGenerator::Day() const {
  return progress ? progress->data.currentDay : SaveData::data().currentDay;
}

// Four pieces, plus four for every three full days, up to 20: days 0 to 2 give 4, day 3 gives 8,
// and day 12 reaches the cap with 4 + 16.
int LevelGenerator::PieceCount(int currentDay) {
  const int day = std::max(currentDay, 0);
  // Widened so that a huge day cannot overflow before the cap applies.
  const long long pieces = 4 + 4LL * (day / 3);
  return static_cast<int>(std::min(pieces, 20LL));
}

void LevelGenerator::Start() {
  eng::Analytics::LevelStarted(std::to_string(Day()));
  lastPos = transform().position();
  // Still guarded by the scene's maxCount: the day's count is fixed only afterwards.
  InstantiateNewLeg();
  InstantiateNewLeg();
  eng::Log::Info("DAY " + std::to_string(Day()));
  maxCount = PieceCount(Day());
  Progressed.Raise(0, maxCount);
}

// When no template is open, it returns before `count` and `lastPos` move, so the slot stays free
// and a later call tries again.
void LevelGenerator::InstantiateNewLeg() {
  if (count >= maxCount) return;
  const LegChoice* choice = DrawLeg();
  if (!choice) {
    eng::Log::Error("LevelGenerator: no leg template open on day " + std::to_string(Day()) +
                    ", the course ends here");
    return;
  }
  eng::GameObject* go = scene().Instantiate(choice->make, lastPos, eng::Identity(), &transform());
  if (Leg* leg = go ? go->GetComponent<Leg>() : nullptr) {
    if (!rayMarchMaterials.empty())
      leg->SetRaymarchMaterial(rayMarchMaterials[static_cast<size_t>(materialIndex)]);
    // Nails are drawn before skin, the reverse of PlaceFinalPiece; keep each order, as it decides
    // which random number goes where.
    if (!nailsMaterials.empty()) leg->SetNailsMaterial(nailsMaterials[Draw(nailsMaterials.size())]);
    if (!legMaterials.empty()) leg->SetLegMaterial(legMaterials[Draw(legMaterials.size())]);
  }
  // Raised after the materials are set, so listeners receive a piece that is already dressed.
  if (go) PieceLaid.Raise(go);
  // These materials are taken in turn, not drawn: with three of them the pieces get 0, 1, 2, 0 and
  // so on.
  if (!rayMarchMaterials.empty())
    materialIndex = (materialIndex + 1) % static_cast<int>(rayMarchMaterials.size());
  const float s =
      eng::Random::Global().Range(Tuning().course.legSpacingMin, Tuning().course.legSpacingMax);
  consecutiveLegs += 1;
  count += 1;
  lastPos.z += s;
}

// A weighted draw over the templates open today. Weights 3 and 1 make four tickets: 0 to 2 pick
// the first template, and 3 is reduced by 3 to 0 and picks the second. The pointer leads into
// `legPrefabs`, so it must be used before that list changes.
const LevelGenerator::LegChoice* LevelGenerator::DrawLeg() const {
  const int day = Day();
  const auto open = [day](const LegChoice& c) { return c.firstDay <= day && c.weight > 0; };
  long long tickets = 0;
  for (const LegChoice& c : legPrefabs)
    if (open(c)) tickets += c.weight;
  if (tickets <= 0) return nullptr;
  // Capped so that absurd weights cannot overflow the integer draw.
  int ticket = eng::Random::Global().Range(0, static_cast<int>(std::min(tickets, 1LL << 30)));
  for (const LegChoice& c : legPrefabs) {
    if (!open(c)) continue;
    if (ticket < c.weight) return &c;
    ticket -= c.weight;
  }
  return &legPrefabs.back();  // only with tickets above the cap
}

// The bucket is set back from `lastPos` by waterBack, but the next piece is still spaced from
// `lastPos` itself. Clearing `consecutiveLegs` means a new run of legs is needed before another
// bucket.
void LevelGenerator::InstantiateNewWater() {
  if (count >= maxCount) return;
  const TuningValues::Course& course = Tuning().course;
  if (waterBucket) {
    eng::GameObject* go = scene().Instantiate(
        waterBucket, eng::Vec3(lastPos.x, course.waterHeight, lastPos.z - course.waterBack),
        eng::Identity(), &transform());
    if (go) PieceLaid.Raise(go);
  }
  const float s = eng::Random::Global().Range(course.waterSpacingMin, course.waterSpacingMax);
  consecutiveLegs = 0;
  count += 1;
  lastPos.z += s;
}

void LevelGenerator::AppendNextPiece() {
  // The fill counts as it is now, when the piece two ahead is chosen.
  const Razor* r = razor.get();
  // Both limits are strict: with legsBeforeBucketAbove at 2, a bucket needs at least three legs in
  // a row as well as a fill above its own limit.
  if (r && r->fillValue > Tuning().course.bucketFillAbove &&
      consecutiveLegs > Tuning().course.legsBeforeBucketAbove)
    InstantiateNewWater();
  else
    InstantiateNewLeg();
}

// With `maxCount` 8 and two pieces laid by Start, the first five passes bring `count` to 7. The
// sixth lays the eighth piece and places the final one, and the last two only remove pieces and
// report progress.
void LevelGenerator::PiecePassed(eng::GameObject* passed) {
  if (passed) scene().Destroy(passed);
  passedCount = std::min(passedCount + 1, maxCount);
  Progressed.Raise(passedCount, maxCount);
  if (count == maxCount - 1) {
    AppendNextPiece();
    PlaceFinalPiece();
  } else if (count < maxCount - 1) {
    AppendNextPiece();
  }
}

void LevelGenerator::PlaceFinalPiece() {
  eng::GameObject* piece = finalPiece.get();
  if (!piece) return;
  // The final piece already exists in the scene and is only moved. `lastPos` already includes the
  // spacing after the last piece, so the two do not overlap at one point.
  piece->transform().SetPosition(eng::Vec3(lastPos.x, Tuning().course.finalHeight, lastPos.z));
  // Skin first, then nails: the order of the draws is part of a seeded run.
  std::shared_ptr<eng::Material> skin, nails;
  if (!legMaterials.empty()) skin = legMaterials[Draw(legMaterials.size())];
  if (!nailsMaterials.empty()) nails = nailsMaterials[Draw(nailsMaterials.size())];
  // An empty material list leaves its pointer null, so listeners must expect null for either one.
  FinalPieceDressed.Raise(std::move(skin), std::move(nails));
}

void LevelGenerator::StartEnding() {
  // Pieces still ahead of the passed-trigger would leave the count short, so progress is set to
  // full here.
  passedCount = maxCount;
  Progressed.Raise(passedCount, maxCount);
  // The callback goes through a Ref and tests it, because the generator may be gone by the time
  // the wait ends.
  eng::Ref<LevelGenerator> self(this);
  // A scale tween to the current scale: a plain wait before the camera moves.
  eng::DOScale(transform(), transform().localScale(), Tuning().course.endingWait)
      .OnComplete([self] {
        if (LevelGenerator* g = self.get()) g->TurnCameraOntoFinalPiece();
      });
}

void LevelGenerator::TurnCameraOntoFinalPiece() {
  eng::Camera* cam = eng::Camera::main();
  eng::GameObject* piece = finalPiece.get();
  if (cam && piece) {
    eng::Transform& ct = cam->transform();
    const TuningValues::Camera& tune = Tuning().camera;
    // The move and the turn start together, but only the end of the turn raises
    // CameraOnFinalPiece, whatever the length of the move.
    eng::DOMove(ct, piece->transform().position() + tune.finalOffset, tune.finalMoveSeconds);
    eng::Ref<LevelGenerator> self(this);
    eng::DORotate(ct, tune.finalEuler, tune.finalTurnSeconds).OnComplete([self] {
      if (LevelGenerator* g = self.get()) g->CameraOnFinalPiece.Raise();
    });
  }
  // Outside the check above, so the razor goes as the camera starts to turn, and also when there
  // is no camera or final piece.
  if (Razor* r = razor.get()) r->Destroy();
}

// The report reads Day() before CompleteDay() changes the progress, so it names the level just
// played.
void LevelGenerator::WinLevel() {
  eng::Analytics::LevelFinished(true, 1.0, std::to_string(Day()));
  if (progress) progress->data.CompleteDay();
  if (eng::ParticleSystem* p = confetti.get()) p->Play();
}

}  // namespace game
