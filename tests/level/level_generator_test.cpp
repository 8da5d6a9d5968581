// LevelGenerator: the level start, the piece count from the day, the choice between leg and
// bucket, the spacing, passing pieces, placing the final piece, the ending's timing, the win.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>

#include "game/level/final_stage_trigger.h"
#include "game/level/player_data_file.h"
#include "level_fixture.h"
#include "platform/physics/box_collider.h"
#include "platform/render/particle_system.h"
#include "platform/tween/tween.h"
#include "tests/io/temp_dir.h"

namespace game {
namespace {

using level_test::LevelFixture;

// Drives LevelGenerator through a whole course: StartLevel lays the opening legs, each PiecePassed
// call may append one more piece, and StartEnding and WinLevel close the level. The tests steer
// the next piece by writing razor->fillValue and gen->consecutiveLegs before a pass, then read the
// outcome from Pieces(), gen->count, gen->lastPos and the final piece's transform. Passing null
// appends without removing anything, so laid pieces pile up and can be measured. Steps vary from
// piece to piece, so gaps are checked as ranges. The trigger tests at the end reach the same
// generator methods through hand-fed contacts.
TEST(PieceCount, FourOnTheFirstThreeDaysThenFourMorePerThreeDaysUpToTwenty) {
  // A progress file may hold any day: negative ones get the day-0 course.
  const struct {
    // The count is 4 * (day / 3 + 1), held between 4 and 20: day 8 gives 4 * (2 + 1) = 12, and day
    // 12 reaches 20. Days -1 and -2 divide to 0, but -3 would give 0 pieces without the lower
    // bound. INT_MAX catches a multiplication done before the cap, which would overflow.
    int day, pieces;
  } cases[] = {{0, 4},        {1, 4},  {2, 4},   {3, 8},   {5, 8},    {6, 12},
               {8, 12},       {9, 16}, {11, 16}, {12, 20}, {13, 20},  {100, 20},
               {INT_MAX, 20}, {-1, 4}, {-2, 4},  {-3, 4},  {-300, 4}, {INT_MIN, 4}};
  for (const auto& c : cases)
    EXPECT_EQ(LevelGenerator::PieceCount(c.day), c.pieces) << "day " << c.day;
}

class GeneratorTest : public LevelFixture {};

TEST_F(GeneratorTest, LevelStartReportsLaysTwoLegsAndFixesThePieceCount) {
  const struct {
    int day, sceneMaxCount, pieces;
  } cases[] = {{0, 2, 4}, {3, 2, 8}, {11, 2, 16}, {12, 2, 20}, {40, 2, 20}, {0, 7, 4}};
  for (const auto& c : cases) {
    SetUp();
    // The scene's value limits only the opening legs, then StartLevel replaces it with the day's
    // count. The row {0, 7, 4} starts at 7, still lays two legs and ends at 4.
    gen->maxCount = c.sceneMaxCount;
    StartLevel(c.day);
    SCOPED_TRACE("day " + std::to_string(c.day));
    EXPECT_EQ(gen->count, 2);
    // The opening legs count towards the run of legs that a bucket needs.
    EXPECT_EQ(gen->consecutiveLegs, 2);
    EXPECT_EQ(gen->maxCount, c.pieces);
    ASSERT_EQ(Pieces().size(), 2u);
    EXPECT_FALSE(IsBucket(Pieces()[0]) || IsBucket(Pieces()[1]));
    EXPECT_EQ(gen->razor.get(), razor);
    EXPECT_TRUE(log.Contains("DAY " + std::to_string(c.day)));
    // The log and the analytics are cleared after each case, so this count covers the current day
    // alone.
    ASSERT_EQ(analytics.events().size(), 1u);
    EXPECT_EQ(analytics.events()[0].name, "level-started");
    EXPECT_EQ(analytics.events()[0].level, std::to_string(c.day));
    TearDown();
    log.Clear();
    analytics.Clear();
  }
}

TEST_F(GeneratorTest, TheSceneCountGuardsTheOpeningLegs) {
  // With a limit of 1 the second opening leg is left out, although day 0 allows four pieces; the
  // day's count takes over only afterwards.
  gen->maxCount = 1;
  StartLevel(0);
  EXPECT_EQ(Pieces().size(), 1u);
  EXPECT_EQ(gen->maxCount, 4);
}

// Tuning may close every catalogue entry (weights at 0, first days ahead); the course must still
// be laid, or the level could never be won.
TEST_F(GeneratorTest, WithNothingOpenTheEntryThatOpensFirstIsLaid) {
  // Each entry stamps its own name on what it lays, so the piece itself shows which entry was
  // chosen.
  const auto named = [](const char* name) {
    return [name](eng::Scene& s) {
      eng::GameObject* go = level_test::FakeLeg(s);
      go->SetName(name);
      return go;
    };
  };
  const struct {
    const char* what;
    // In the first row A is open but has weight 0, so the draw can give only B. In the others
    // nothing can be drawn and the smallest first day wins, whatever the weights: 2 beats 4 (B), 9
    // beats 30 (A), and 5 against 5 keeps the list order (A).
    int firstDayA, weightA, firstDayB, weightB, day;
    const char* laid;
  } cases[] = {
      {"open and weighted: the draw", 0, 0, 0, 1, 0, "B"},
      {"every weight 0", 4, 0, 2, 0, 0, "B"},
      {"every first day ahead", 9, 1, 30, 1, 3, "A"},
      {"a tie: the first listed", 5, 0, 5, 0, 0, "A"},
  };
  for (const auto& c : cases) {
    SetUp();
    SCOPED_TRACE(c.what);
    gen->legPrefabs = {{named("A"), c.firstDayA, c.weightA}, {named("B"), c.firstDayB, c.weightB}};
    StartLevel(c.day);
    ASSERT_EQ(Pieces().size(), 2u);
    for (eng::GameObject* piece : Pieces()) EXPECT_EQ(piece->name(), c.laid);
    EXPECT_FALSE(log.Contains("no leg template open"));
    TearDown();
    log.Clear();
  }
}

TEST_F(GeneratorTest, LegsFollowTenToTwelveApartFromTheGeneratorsPosition) {
  // Day 12 allows 20 pieces, so two opening legs and 14 passes make 16 and no pass is refused for
  // a full course.
  StartLevel(12);
  for (int i = 0; i < 14; ++i) gen->PiecePassed(nullptr);  // no bucket: the razor is empty
  const auto pieces = Pieces();
  ASSERT_EQ(pieces.size(), 16u);
  // The first leg stands exactly on the starting position; a step is added only after a piece is
  // laid.
  EXPECT_EQ(pieces[0]->transform().position(), eng::Vec3(0.5f, 0.25f, 1.f));
  for (size_t i = 1; i < pieces.size(); ++i) {
    const eng::Vec3 a = pieces[i - 1]->transform().position(),
                    b = pieces[i]->transform().position();
    EXPECT_GE(b.z - a.z, 10.f);
    EXPECT_LE(b.z - a.z, 12.f);
    EXPECT_EQ(b.x, 0.5f);
    EXPECT_EQ(b.y, 0.25f);
    EXPECT_EQ(pieces[i]->transform().rotation(), eng::Identity());
  }
  EXPECT_EQ(gen->lastPos.x, 0.5f);
  EXPECT_EQ(gen->lastPos.y, 0.25f);
}

TEST_F(GeneratorTest, ABucketNeedsAFillAboveHalfAndMoreThanThreeLegs) {
  const struct {
    // Both limits are strict: a fill of exactly 0.5 or a run of exactly 3 legs still gives a leg.
    float fill;
    int legs;
    bool bucket;
  } cases[] = {{0.6f, 4, true}, {0.5f, 4, false}, {0.5001f, 4, true}, {1.f, 3, false},
               {1.f, 9, true},  {0.f, 9, false},  {0.51f, 2, false}};
  for (const auto& c : cases) {
    SetUp();
    StartLevel(12);
    razor->fillValue = c.fill;
    gen->consecutiveLegs = c.legs;
    // lastPos is where the next leg would stand, and the pass moves it on, so it has to be read
    // first.
    const eng::Vec3 before = gen->lastPos;
    gen->PiecePassed(nullptr);
    SCOPED_TRACE("fill " + std::to_string(c.fill) + " legs " + std::to_string(c.legs));
    const auto pieces = Pieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(IsBucket(pieces[2]), c.bucket);
    const float step = gen->lastPos.z - before.z;
    if (c.bucket) {
      EXPECT_EQ(gen->consecutiveLegs, 0);
      // At the absolute height 0.3, 2.5 before where a leg would have gone.
      EXPECT_EQ(pieces[2]->transform().position(), eng::Vec3(before.x, 0.3f, before.z - 2.5f));
      // A bucket advances the course by half a leg's step. Standing 2.5 early, it is 7.5 to 9.5
      // past the leg before it and 7.5 to 8.5 short of the next piece.
      EXPECT_GE(step, 5.f);
      EXPECT_LE(step, 6.f);
    } else {
      EXPECT_EQ(gen->consecutiveLegs, c.legs + 1);
      EXPECT_GE(step, 10.f);
      EXPECT_LE(step, 12.f);
    }
    TearDown();
  }
}

TEST_F(GeneratorTest, NoBucketBeforeTheFifthPieceAndFourLegsAfterEachBucket) {
  StartLevel(12);
  razor->fillValue = 1.f;  // always full
  for (int i = 0; i < 18; ++i) gen->PiecePassed(nullptr);
  const auto pieces = Pieces();
  ASSERT_EQ(pieces.size(), 20u);
  std::string kinds;
  for (eng::GameObject* p : pieces) kinds += IsBucket(p) ? 'W' : 'L';
  // With the razor always full only the run of legs decides: four legs allow a bucket, which
  // resets the run to 0, so the pattern repeats every five pieces.
  EXPECT_EQ(kinds, "LLLLWLLLLWLLLLWLLLLW");
}

TEST_F(GeneratorTest, CreamMaterialsGoInTurnAndBucketsDoNotAdvanceThem) {
  StartLevel(12);
  EXPECT_EQ(gen->materialIndex, 2);
  gen->PiecePassed(nullptr);
  EXPECT_EQ(gen->materialIndex, 0);  // wrapped after three legs
  // Setting the run directly allows a bucket without laying further legs, which would turn the
  // material index.
  gen->consecutiveLegs = 4;
  razor->fillValue = 0.9f;
  gen->PiecePassed(nullptr);  // a bucket
  EXPECT_EQ(gen->materialIndex, 0);
  razor->fillValue = 0.f;
  gen->PiecePassed(nullptr);
  EXPECT_EQ(gen->materialIndex, 1);
}

TEST_F(GeneratorTest, DayZeroCourseOfFourPiecesThenTheFinalPiece) {
  StartLevel(0);
  auto pieces = Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  eng::GameObject* first = pieces[0];
  eng::GameObject* second = pieces[1];
  const eng::Vec3 finalStart = finalPiece->transform().position();

  gen->PiecePassed(first);  // appends the third
  EXPECT_TRUE(first->destroyed());
  // count is the number of pieces laid so far, not of those standing: it reads 3 while two remain.
  EXPECT_EQ(gen->count, 3);
  // The final piece stays put until count reaches maxCount.
  EXPECT_EQ(finalPiece->transform().position(), finalStart);

  gen->PiecePassed(second);  // appends the fourth and places the final piece
  EXPECT_EQ(gen->count, 4);
  pieces = Pieces();
  ASSERT_EQ(pieces.size(), 2u);
  const eng::Vec3 last = pieces[1]->transform().position();
  const eng::Vec3 f = finalPiece->transform().position();
  EXPECT_EQ(f.x, gen->lastPos.x);
  EXPECT_EQ(f.y, -2.84f);
  EXPECT_EQ(f.z, gen->lastPos.z);
  EXPECT_GE(f.z - last.z, 10.f);
  EXPECT_LE(f.z - last.z, 12.f);
  // Dressed with a drawn skin and nails; the shorts in slot 1 stay.
  const auto slots = finalMesh->materials();
  ASSERT_EQ(slots.size(), 3u);
  // The skin is drawn at random, so the test asks only that it comes from the generator's list.
  EXPECT_NE(std::find(gen->legMaterials.begin(), gen->legMaterials.end(), slots[0]),
            gen->legMaterials.end());
  EXPECT_EQ(slots[1], shorts);
  EXPECT_NE(std::find(gen->nailsMaterials.begin(), gen->nailsMaterials.end(), slots[2]),
            gen->nailsMaterials.end());

  // Passing the third and the fourth destroys them and appends nothing.
  gen->PiecePassed(pieces[0]);
  gen->PiecePassed(pieces[1]);
  gen->PiecePassed(nullptr);
  EXPECT_EQ(gen->count, 4);
  EXPECT_TRUE(Pieces().empty());
  // The final piece is placed once; a later pass must not shift it.
  EXPECT_EQ(finalPiece->transform().position(), f);
}

TEST_F(GeneratorTest, AfterABucketAsLastPieceTheFinalPieceStandsSevenAndAHalfToEightAndAHalfOn) {
  for (int run = 0; run < 8; ++run) {
    SetUp();
    // Seeding follows SetUp() so that each run lays its course from its own seed, and eight seeds
    // sample the range of steps.
    eng::Random::Global().Seed(100 + static_cast<uint64_t>(run));
    StartLevel(3);  // 8 pieces
    for (int i = 0; i < 5; ++i) gen->PiecePassed(nullptr);
    // Two opening legs and five passes make 7 of the 8 pieces, so the fill set next affects only
    // the last one.
    ASSERT_EQ(gen->count, 7);
    razor->fillValue = 0.8f;  // five legs so far: the last piece is a bucket
    gen->PiecePassed(nullptr);
    ASSERT_EQ(gen->count, 8);
    eng::GameObject* bucket = Pieces().back();
    ASSERT_TRUE(IsBucket(bucket));
    const float gap = finalPiece->transform().position().z - bucket->transform().position().z;
    // The bucket stands 2.5 before lastPos, which then advances by 5 to 6; the final piece goes to
    // the new lastPos, hence 7.5 to 8.5.
    EXPECT_GE(gap, 7.5f);
    EXPECT_LE(gap, 8.5f);
    TearDown();
  }
}

TEST_F(GeneratorTest, PassingAPieceWithNoObjectStillAppends) {
  StartLevel(0);
  gen->PiecePassed(nullptr);
  EXPECT_EQ(gen->count, 3);
  EXPECT_EQ(Pieces().size(), 3u);
}

TEST_F(GeneratorTest, EndingWaitsHalfASecondThenMovesTheCameraAndRemovesTheRazor) {
  StartLevel(0);
  gen->PiecePassed(nullptr);
  gen->PiecePassed(nullptr);  // the course is complete and the final piece placed
  eng::Transform& cam = camGo->transform();
  const eng::Vec3 camStart(0.f, 5.f, -6.f);
  cam.SetPosition(camStart);
  const eng::Vec3 goal = finalPiece->transform().position() + eng::Vec3(1.33f, 4.44f, 7.51f);

  // A Ref tests false once its object is destroyed, where a raw pointer would dangle. The mesh is
  // tracked apart from the body because both must go.
  const eng::Ref<eng::GameObject> body(razorGo), mesh(razor->mesh);
  EXPECT_EQ(finalAnimator->speed, 0.f);  // the intro holds its first pose
  // Four seconds without StartEnding() show that time alone does not start the intro.
  engine->Step(200);
  EXPECT_EQ(finalAnimator->speed, 0.f);
  gen->StartEnding();
  engine->Step(24);  // 0.48 s
  EXPECT_EQ(cam.position(), camStart);
  EXPECT_TRUE(body && mesh);
  engine->Step(2);  // the wait is over: the tweens start and the razor goes, body and mesh
  EXPECT_FALSE(body);
  EXPECT_FALSE(mesh);
  engine->Step(76);  // 1.5 s of the move
  EXPECT_NEAR(glm::length(cam.position() - goal), 0.f, 1e-3f);
  const eng::Quat target = eng::Euler(40.f, -27.4f, 0.f);
  // The absolute value is needed because a quaternion and its negative describe the same rotation.
  EXPECT_LT(std::fabs(glm::dot(cam.rotation(), target)), 0.9999f);  // still turning
  EXPECT_EQ(finalAnimator->speed, 0.f);
  engine->Step(20);  // 2.44 s since StartEnding()
  EXPECT_EQ(finalAnimator->speed, 0.f);
  engine->Step(6);  // 2 s of the turn are over: at 2.5 s the intro plays
  EXPECT_NEAR(std::fabs(glm::dot(cam.rotation(), target)), 1.f, 1e-5f);
  EXPECT_EQ(finalAnimator->speed, 1.f);
  EXPECT_NEAR(glm::length(cam.position() - goal), 0.f, 1e-3f);
}

TEST_F(GeneratorTest, WinSendsTheSameLevelNumberCompletesTheDayAndPlaysConfetti) {
  eng::GameObject* c = scene().CreateObject("Confetti");
  auto* confetti = c->AddComponent<eng::ParticleSystem>();
  // With playOnAwake off, isPlaying() at the end can only come from WinLevel().
  confetti->playOnAwake = false;
  gen->confetti = confetti;
  StartLevel(7);
  gen->WinLevel();
  ASSERT_EQ(analytics.events().size(), 2u);
  const eng::AnalyticsEvent& done = analytics.events()[1];
  EXPECT_EQ(done.name, "level-finished");
  EXPECT_TRUE(done.completed);
  EXPECT_EQ(done.score, 1.0);
  // The finish reports day 7 although the save moves on to 8, so both events carry the same level.
  EXPECT_EQ(done.level, "7");
  EXPECT_EQ(done.level, analytics.events()[0].level);
  EXPECT_EQ(SaveData::data().currentDay, 8);
  SaveData::Flush();
  // The coins stay at 0: winning completes the day, while the reward is credited separately by
  // LevelRun::CollectReward().
  EXPECT_EQ(PlayerDataFile::Decode(testutil::ReadBytes(dir / "player.dat")), PlayerData(8, 0));
  EXPECT_TRUE(confetti->isPlaying());
}

// The triggers, fed contacts directly: only the right tag counts.
class TriggerTest : public LevelFixture {
 protected:
  // Makes a tagged object with a collider to hand straight to OnTriggerEnter, so no physics step
  // is needed.
  eng::Collider& Toucher(const char* tag) {
    eng::GameObject* go = scene().CreateObject(tag);
    go->SetTag(tag);
    return *go->AddComponent<eng::BoxCollider>();
  }
};

TEST_F(TriggerTest, FinalStartsTheEndingOnceForTheRazorOnly) {
  StartLevel(0);
  FinalStage stage;
  stage.trigger = finalPiece->AddComponent<FinalStageTrigger>();
  WireFinalStage(stage, gen, nullptr);
  FinalStageTrigger* trigger = stage.trigger;
  trigger->OnTriggerEnter(Toucher("LegDestroyer"));
  trigger->OnTriggerEnter(Toucher("Untagged"));
  EXPECT_FALSE(trigger->triggered);
  eng::Collider& body = Toucher("Razor");
  trigger->OnTriggerEnter(body);
  trigger->OnTriggerEnter(Toucher("Razor"));  // the razor's second collider
  EXPECT_TRUE(trigger->triggered);
  engine->Step(30);
  EXPECT_TRUE(scene().FindObjectOfType<Razor>(true) == nullptr);
  // After 30 steps, 0.6 s, the half-second wait is over and both tweens still run, so the number
  // killed shows how often the ending started.
  EXPECT_EQ(eng::KillTarget(camGo->transform()), 2);  // one move and one turn, not two of each
}

TEST_F(TriggerTest, PassedTriggersOfBucketsAndLegsReportTheirPiece) {
  StartLevel(12);
  gen->consecutiveLegs = 4;
  razor->fillValue = 1.f;
  gen->PiecePassed(nullptr);
  eng::GameObject* bucket = Pieces()[2];
  ASSERT_TRUE(IsBucket(bucket));
  auto* water = bucket->GetComponent<BucketTrigger>();
  // The razor touching the water is not a pass; only the LegDestroyer tag removes the bucket and
  // makes the generator append.
  water->OnTriggerEnter(Toucher("Razor"));
  EXPECT_FALSE(bucket->destroyed());
  EXPECT_EQ(gen->count, 3);
  water->OnTriggerEnter(Toucher("LegDestroyer"));
  EXPECT_TRUE(bucket->destroyed());
  EXPECT_EQ(gen->count, 4);

  // With the bucket gone, index 0 is still the first opening leg, which must report its pass in
  // the same way.
  eng::GameObject* leg = Pieces()[0];
  leg->GetComponent<Leg>()->OnTriggerEnter(Toucher("Water"));
  EXPECT_FALSE(leg->destroyed());
  leg->GetComponent<Leg>()->OnTriggerEnter(Toucher("LegDestroyer"));
  EXPECT_TRUE(leg->destroyed());
  EXPECT_EQ(gen->count, 5);
}

}  // namespace
}  // namespace game
