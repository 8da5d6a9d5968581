/*
 * Drives a razor from the game's template through frames of 0.02 s and checks its press delay,
 * movement, head pose, foam fill and effect on cream balls. Press and Release set a scripted
 * pointer, Frames advances the engine, and counters on the razor's two events record how often and
 * in which frame they fired. Tests of contacts and volumes call the razor's collision and trigger
 * handlers directly, so they need no real overlap. The razor ignores the pointer until it is
 * switched on, and its first frame does set-up that hides the foam, so that frame has to pass
 * before a test writes to the foam.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/scenes/razor_template.h"
#include "game/shaving/razor.h"
#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/io/input_system.h"
#include "platform/io/scripted_input.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/contact_receiver.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace game {
namespace {

using eng::GameObject;
using eng::Vec3;

// The angle in degrees between q and a pure pitch, so stray yaw or roll counts as error too.
// Comparing rotations avoids comparing Euler angles, which can be written in several ways for one
// orientation near -90.
float PitchError(eng::Quat q, float pitch) { return eng::Angle(q, eng::Euler(pitch, 0.f, 0.f)); }

// A razor from the game's template at the origin, driven by a scripted pointer, with counters on
// its two events.
class RazorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layer rules are set through static functions and not through this engine, so they are
    // reset before the game's own are applied.
    eng::Physics::ResetLayerCollisionMatrix();
    ConfigureShavingPhysicsLayers();
    engine.SetScene(std::make_unique<eng::Scene>("razor"));
    script = &engine.System<eng::InputSystem>().Scripted();
    razor = CreateRazor(scene(), Vec3(0.f));
    razor->RazorDown.Add(this, [this] {
      ++downs;
      downFrame = frame;
    });
    razor->RazorUp.Add(this, [this] {
      ++ups;
      upFrame = frame;
    });
  }
  eng::Scene& scene() { return *engine.activeScene(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The number goes up before the step, so an event raised during the nth frame records n.
      ++frame;
      engine.Step();
    }
  }
  void Press() { script->SetPointer(true, {270.f, 480.f}); }
  void Release() { script->SetPointer(false, {270.f, 480.f}); }
  // Switched on and held long enough to count as pressed.
  void PressAndSettle(int frames = 60) {
    razor->SetActive(true);
    Press();
    Frames(frames);
  }
  // A thin static slab on `layer` whose top face is at height `top` (before turning).
  GameObject* Slab(float top, int layer = kLegSurfaceLayer, float pitch = 0.f, float z = 10.f) {
    GameObject* go = scene().CreateObject("Slab");
    go->SetLayer(layer);
    // The slab is 0.2 thick, so its centre lies 0.1 below the wanted top: for a top of 0.05 the
    // centre is at -0.05.
    go->transform().SetPosition(Vec3(0.f, top - 0.1f, z));
    go->transform().SetRotation(eng::Euler(pitch, 0.f, 0.f));
    go->AddComponent<eng::BoxCollider>()->SetSize(Vec3(20.f, 0.2f, 60.f));
    return go;
  }
  eng::Transform& mesh() { return razor->mesh->transform(); }

  eng::Engine engine;
  eng::ScriptedInput* script = nullptr;
  Razor* razor = nullptr;
  // The frames start at -1, which no real frame uses, so an event that never fired can be told
  // apart.
  int downs = 0, ups = 0, frame = 0, downFrame = -1, upFrame = -1;
};

TEST_F(RazorTest, SetUpHidesTheFoamAndTakesTheMeshOffset) {
  // Read before any frame runs, because the first one stores this scale in the razor and then sets
  // the foam to zero.
  const Vec3 foamScale = razor->foam->transform().localScale();
  Frames(1);
  EXPECT_EQ(razor->foam->transform().localScale(), Vec3(0.f));
  EXPECT_EQ(razor->originalFoamScale, foamScale);
  EXPECT_NEAR(razor->originalMeshOffset.z, Razor::kLookAhead, 1e-5f);
  EXPECT_TRUE(razor->collidedIDs.empty());
  EXPECT_EQ(razor->rb, razor->GetComponent<eng::Rigidbody>());
}

TEST_F(RazorTest, InactiveRazorIgnoresThePointer) {
  const Vec3 start = razor->transform().position();
  const Vec3 meshStart = mesh().position();
  Press();
  // 40 frames are 0.8 s, well past the press delay, so a razor that listened to the pointer would
  // have gone down by now.
  Frames(40);
  EXPECT_EQ(downs, 0);
  EXPECT_FALSE(razor->down);
  EXPECT_FALSE(razor->animationFinished);
  EXPECT_FALSE(razor->meshAnimator->IsInState("Down"));
  EXPECT_EQ(razor->transform().position(), start);
  EXPECT_EQ(mesh().position(), meshStart);
  EXPECT_EQ(razor->fillValue, 0.f);
}

TEST_F(RazorTest, ShortPressPlaysTheAnimationButRaisesNoEvent) {
  razor->SetActive(true);
  Press();
  Frames(1);
  EXPECT_TRUE(razor->meshAnimator->IsInState("Down"));
  Frames(3);
  // The press shows on the head even while the press delay holds the animated part's scale.
  eng::Transform* rig = razor->meshAnimator->transform().Find("Rig");
  ASSERT_NE(rig, nullptr);
  EXPECT_LT(rig->localScale().z, 0.95f);
  EXPECT_EQ(razor->meshAnimator->transform().localScale(), Vec3(1.f));
  // Five frames in all, about half the press delay. The animation has begun, but the press does
  // not count, so the release has no matching down event and raises no up event either.
  Frames(1);  // 0.1 s held
  Release();
  Frames(30);
  EXPECT_EQ(downs, 0);
  EXPECT_EQ(ups, 0);
  EXPECT_FALSE(razor->down);
  EXPECT_FALSE(razor->animationFinished);
  // The target height never left the lifted value, so the body was not sent towards the leg at
  // all.
  EXPECT_FLOAT_EQ(razor->targetColPos.y, Razor::kLiftedHeight);
  EXPECT_NEAR(razor->transform().position().y, Razor::kLiftedHeight, 1e-3f);
}

TEST_F(RazorTest, LongPressRaisesDownOnceAfterTheDelayAndUpOnceOnRelease) {
  razor->SetActive(true);
  Press();
  Frames(10);  // 0.2 s of frames: the delay has not been seen complete by an Update yet
  EXPECT_EQ(downs, 0);
  Frames(3);
  EXPECT_EQ(downs, 1);
  // Ten frames passed without an event and thirteen brought one, so it fell in frame 11, 12 or 13.
  EXPECT_GE(downFrame, 11);
  EXPECT_TRUE(razor->down);
  EXPECT_FLOAT_EQ(razor->targetColPos.y, Razor::kPressedBodyHeight);
  Frames(60);
  EXPECT_EQ(downs, 1);
  EXPECT_NEAR(razor->transform().position().y, 0.f, 1e-3f);  // the body dropped onto the leg
  // Release only changes the pointer; the razor sees it in the next frame, and unlike the press it
  // acts without a delay.
  const int releaseFrame = frame + 1;
  Release();
  Frames(1);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(upFrame, releaseFrame);
  EXPECT_FALSE(razor->down);
  Frames(30);
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(downs, 1);
  // Press again: the two events keep alternating.
  Press();
  // 15 frames are enough for a fresh press to outlast the delay again.
  Frames(15);
  EXPECT_EQ(downs, 2);
}

TEST_F(RazorTest, BodyAdvancesAlongZOnceSwitchedOn) {
  razor->SetActive(true);
  Frames(50);  // one second
  const Vec3 p = razor->transform().position();
  EXPECT_GT(p.z, 2.f);
  EXPECT_NEAR(p.x, 0.f, 1e-5f);
  EXPECT_NEAR(p.y, Razor::kLiftedHeight, 1e-3f);
  // The target keeps ahead of the body by the look-ahead distance. The tolerance of 0.2 leaves
  // room for what the body covers within a frame.
  EXPECT_NEAR(razor->targetColPos.z - p.z, Razor::kLookAhead, 0.2f);
}

// One slab placement and whether the razor's downward ray should find it: top is the height of the
// upper face, and hit decides which height and pitch the mesh should settle at.
struct SurfaceCase {
  const char* name;
  float top;
  int layer;
  bool hit;
};

class RazorSurfaceTest : public RazorTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(RazorSurfaceTest, PressedMeshSitsOnTheLegSurfaceWithinTheRayBand) {
  const SurfaceCase& c = GetParam();
  Slab(c.top, c.layer);
  // 15 frames get the razor past the press delay; the 80 frames that follow let the mesh ease into
  // its final pose.
  PressAndSettle(15);
  razor->shaving = true;  // only the surface pitch pulls on the mesh
  Frames(80);
  // On a hit the height follows the surface: a slab at -7.8 puts the mesh at -7.8 +
  // kMeshAboveSurface. Without a hit it goes to a fixed height, whatever lies below.
  const float wantY = c.hit ? c.top + Razor::kMeshAboveSurface : Razor::kMeshNoSurface;
  EXPECT_NEAR(mesh().position().y, wantY, 1e-3f) << c.name;
  // Flat ground gives -90 with a further 20 of tilt, so -110; without a surface the mesh stays at
  // -90.
  EXPECT_LT(PitchError(mesh().rotation(), c.hit ? -110.f : -90.f), 0.5f) << c.name;
  EXPECT_NEAR(mesh().position().z,
              razor->transform().position().z + razor->originalMeshOffset.z + Razor::kLookAhead,
              0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, RazorSurfaceTest,
    ::testing::Values(SurfaceCase{"flat leg", 0.05f, kLegSurfaceLayer, true},
                      SurfaceCase{"deep but within 8", -7.8f, kLegSurfaceLayer, true},
                      SurfaceCase{"below the ray's reach", -8.3f, kLegSurfaceLayer, false},
                      SurfaceCase{"above the ray's start", 2.6f, kLegSurfaceLayer, false},
                      SurfaceCase{"other layer", 0.05f, 0, false}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "below the
      // ray's reach" becomes "below_the_ray_s_reach".
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ' || ch == '\'') ch = '_';
      return n;
    });

TEST_F(RazorTest, SlopesTiltTheMeshTheSameWayUpOrDown) {
  float pitches[2];
  for (int i = 0; i < 2; ++i) {
    // The pointer belongs to the engine and outlives the scene. Without this release the second
    // razor would start with the pointer still held from the first round.
    Release();  // a fresh press for the fresh razor
    Frames(1);
    // Builds a new scene and razor within the same test, so each slope starts from the same state.
    SetUp();
    // Centred on the stretch the razor travels, so the surface stays inside the ray's band.
    Slab(-0.5f, kLegSurfaceLayer, i == 0 ? 25.f : -25.f, 4.f);
    PressAndSettle(15);
    razor->shaving = true;
    Frames(80);
    // The steeper the surface, the flatter the pitch: -110 on flat ground, toward -20 upright.
    const float a = -std::asin(std::cos(25.f * eng::kDeg2Rad)) * eng::kRad2Deg;
    // For 25 degrees, cos is about 0.906, its arcsine 65, so a is -65 and the expected pitch -85.
    // The cosine is the same for -25, hence one value for both directions.
    EXPECT_LT(PitchError(mesh().rotation(), a - 20.f), 0.5f);
    // The mesh's own pitch, as a signed angle.
    float x = eng::EulerAngles(mesh().rotation()).x;
    // Brings an angle given as 0 to 360 into signed form: 275 becomes -85, which can be compared
    // with the bounds below.
    if (x > 180.f) x -= 360.f;
    pitches[i] = x;
  }
  EXPECT_NEAR(pitches[0], pitches[1], 0.5f);
  for (float p : pitches) {
    EXPECT_GT(p, -110.f);
    EXPECT_LT(p, -20.f);
  }
}

TEST_F(RazorTest, LiftedMeshRestsHighAndLevel) {
  Slab(0.05f);
  PressAndSettle(60);
  // After the release the slab is still underneath, yet the mesh has to leave it and return to the
  // lifted height and rest pitch.
  Release();
  Frames(80);
  EXPECT_NEAR(mesh().position().y, Razor::kLiftedHeight, 1e-3f);
  EXPECT_LT(PitchError(mesh().rotation(), Razor::kRestPitch), 0.5f);
  EXPECT_NEAR(razor->transform().position().y, Razor::kLiftedHeight, 1e-3f);
}

TEST_F(RazorTest, FillRisesTowardOneWhileShavingAndNeverPassesIt) {
  razor->SetActive(true);
  razor->shaving = true;
  ASSERT_EQ(razor->fillValue, 0.f);
  const float step = 0.02f * razor->fillSpeed;  // the share of the way to 1 one frame covers
  float last = razor->fillValue;
  for (int i = 0; i < 400; ++i) {
    Frames(1);
    if (i < 2) {
      // Each frame covers a fixed share of what is left, so the steps shrink: with a share of 0.1
      // the fill would go 0, 0.1, 0.19.
      EXPECT_NEAR(razor->fillValue, last + (1.f - last) * step, 1e-5f) << "frame " << i;
    }
    ASSERT_GE(razor->fillValue, last);
    ASSERT_LE(razor->fillValue, 1.f);
    last = razor->fillValue;
  }
  // After n frames the part left is (1 - step) to the power n. To be under 0.01 after 400 frames,
  // step has to be above about 0.0115.
  EXPECT_GT(last, 0.99f);
}

TEST_F(RazorTest, AFrameLongEnoughFillsExactlyAndWaterDrainsTenTimesFaster) {
  razor->SetActive(true);
  razor->fillSpeed = 60.f;  // 0.02 s × 60 > 1
  razor->shaving = true;
  Frames(1);
  // The share would be 0.02 × 60 = 1.2 and is held at 1, so the fill lands on 1 instead of
  // overshooting to 1.2.
  EXPECT_EQ(razor->fillValue, 1.f);

  razor->fillSpeed = 1.f;
  razor->shaving = false;
  razor->watering = true;
  Frames(1);
  // With a fill speed of 1, one frame in water takes away 0.02 × 10 = 0.2, leaving 0.8.
  EXPECT_NEAR(razor->fillValue, 1.f - 0.02f * 10.f, 1e-5f);
  // The swing's position grows by 0.3 times rotationSpeed in one frame, starting from zero.
  EXPECT_NEAR(razor->rotationValue, 15.f * 0.02f * razor->rotationSpeed, 1e-4f);
  // In water the head's yaw follows the curve at once.
  const float w = razor->waterRotation.Evaluate(razor->rotationValue);
  EXPECT_LT(eng::Angle(mesh().rotation(), eng::Euler(-90.f, w, 0.f)), 0.01f);
}

// Expected look of the razor head for one fill value. A negative number means that the razor must
// leave that property alone in this range.
struct FoamCase {
  float fill;
  float foamScale;  // fraction of the full scale, or < 0 when not written
  float weight;     // blend shape 0, or < 0 when not written
  float hairs;      // collected-hairs scale, or < 0 when not written
};

class RazorFoamTest : public RazorTest, public ::testing::WithParamInterface<FoamCase> {};

TEST_P(RazorFoamTest, FoamShowsTheFill) {
  const FoamCase& c = GetParam();
  razor->SetActive(true);
  Frames(1);  // set-up has hidden the foam
  // Marker values that no case expects as a result. If one is still there after the frame, the
  // razor did not write that property.
  razor->foam->SetBlendShapeWeight(0, 33.f);
  razor->hairs->transform().SetLocalScale(Vec3(0.77f));
  razor->foam->transform().SetLocalScale(Vec3(0.66f));
  razor->fillValue = c.fill;  // neither shaving nor in water: the fill stays
  Frames(1);
  EXPECT_EQ(razor->fillValue, c.fill);
  const Vec3 foamScale = razor->foam->transform().localScale();
  if (c.foamScale >= 0.f) {
    EXPECT_NEAR(foamScale.x, razor->originalFoamScale.x * c.foamScale, 1e-5f);
    EXPECT_NEAR(foamScale.y, razor->originalFoamScale.y * c.foamScale, 1e-5f);
  } else {
    EXPECT_EQ(foamScale, Vec3(0.66f));
  }
  const float weight = razor->foam->GetBlendShapeWeight(0);
  if (c.weight >= 0.f)
    EXPECT_NEAR(weight, c.weight, 1e-3f);
  else
    EXPECT_EQ(weight, 33.f);
  const Vec3 hairs = razor->hairs->transform().localScale();
  if (c.hairs >= 0.f)
    EXPECT_NEAR(hairs.x, c.hairs, 1e-5f);
  else
    EXPECT_EQ(hairs, Vec3(0.77f));
}

// Below 0.1 the foam grows with the fill: 0.05 gives half its scale. From 0.1 on the scale is left
// alone and the blend weight falls as 100 × (1 - fill) / 0.9, so 0.55 gives 50. Above 0.5 the
// hairs grow as (fill - 0.5) / 0.5, so 0.6 gives 0.2; at exactly 0.5 they are not yet written.
INSTANTIATE_TEST_SUITE_P(
    Fills, RazorFoamTest,
    ::testing::Values(FoamCase{0.f, 0.f, -1.f, -1.f}, FoamCase{0.05f, 0.5f, -1.f, -1.f},
                      FoamCase{0.1f, -1.f, 100.f, -1.f}, FoamCase{0.5f, -1.f, 500.f / 9.f, -1.f},
                      FoamCase{0.55f, -1.f, 50.f, 0.1f}, FoamCase{0.6f, -1.f, 400.f / 9.f, 0.2f},
                      FoamCase{1.f, -1.f, 0.f, 1.f}));

// One kind of object touched by the razor: its layer, whether it has a body, the body's angular
// drag at the start, and whether the touch should make it shrink.
struct TouchCase {
  const char* name;
  int layer;
  bool body;
  float drag;
  bool shrinks;
};

class RazorTouchTest : public RazorTest, public ::testing::WithParamInterface<TouchCase> {};

TEST_P(RazorTouchTest, TouchStartsOneShrinkAndOneSwitchOff) {
  const TouchCase& c = GetParam();
  GameObject* ball = scene().CreateObject("Ball");
  ball->SetLayer(c.layer);
  eng::Rigidbody* rb = nullptr;
  if (c.body) {
    rb = ball->AddComponent<eng::Rigidbody>();
    // Kinematic, so gravity does not carry the ball away during the three seconds of the test.
    rb->SetIsKinematic(true);
    rb->SetAngularDrag(c.drag);
  }
  eng::Ref<GameObject> handle(ball);
  Frames(1);
  eng::Collision hit;
  hit.gameObject = ball;
  hit.rigidbody = rb;
  razor->OnCollisionEnter(hit);  // works whether the razor is on or not
  // The second touch of the same ball must add nothing: collidedIDs still holds one entry.
  razor->OnCollisionEnter(hit);
  EXPECT_EQ(razor->collidedIDs.size(), c.shrinks ? 1u : 0u) << c.name;
  Frames(55);  // 1.1 s: the shrink, 1 to 2 s long, is on its way
  if (rb) {
    if (c.shrinks) {
      // The razor shows shrinking through the body's angular drag, which climbs from its starting
      // value to kVanishedDrag.
      EXPECT_GT(rb->angularDrag(), c.drag) << c.name;
    } else {
      EXPECT_EQ(rb->angularDrag(), c.drag) << c.name;
    }
  }
  Frames(50);  // 2.1 s
  if (rb && c.shrinks) {
    EXPECT_FLOAT_EQ(rb->angularDrag(), Razor::kVanishedDrag);
  }
  // The ball is still switched on after 2.1 s and off by 3.1 s, so the switch-off comes after the
  // longest possible shrink.
  EXPECT_TRUE(ball->activeSelf());
  Frames(50);  // 3.1 s
  // The ball is only made inactive and not destroyed, so the handle must still hold.
  ASSERT_TRUE(handle);
  EXPECT_EQ(ball->activeSelf(), !c.shrinks) << c.name;
}

// Balls on layers 9 and 10 shrink. The last case has the right layer and a body, but its drag of
// 0.0625 differs from the untouched 0.05, which marks a shrink already under way, so the touch is
// ignored.
INSTANTIATE_TEST_SUITE_P(Touches, RazorTouchTest,
                         ::testing::Values(TouchCase{"ball_on_9", 9, true, 0.05f, true},
                                           TouchCase{"ball_on_10", 10, true, 0.05f, true},
                                           TouchCase{"other_layer", 4, true, 0.05f, false},
                                           TouchCase{"no_body", 9, false, 0.05f, false},
                                           TouchCase{"already_shrinking", 9, true, 0.0625f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RazorTest, SwitchOffSkipsABallDestroyedMeanwhile) {
  GameObject* ball = scene().CreateObject("Ball");
  ball->SetLayer(9);
  ball->AddComponent<eng::Rigidbody>()->SetIsKinematic(true);
  eng::Collision hit;
  hit.gameObject = ball;
  razor->OnCollisionEnter(hit);
  scene().Destroy(ball);
  // 200 frames are 4 s, past the 3.1 s by which a touched ball is switched off, so the delayed
  // step does come due after the ball is gone. The id stays in collidedIDs all the same.
  Frames(200);  // nothing to switch off, nothing breaks
  EXPECT_EQ(razor->collidedIDs.size(), 1u);
}

class RazorVolumeTest : public RazorTest {
 protected:
  // Makes a trigger box with the given tag, by which the razor tells cream from water. The tests
  // pass it to the razor's handlers themselves, so its position plays no part.
  eng::Collider& Volume(const char* tag) {
    GameObject* go = scene().CreateObject(tag);
    go->SetTag(tag);
    go->transform().SetPosition(Vec3(0.f, 0.f, 200.f));  // out of the way of real contacts
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->SetIsTrigger(true);
    return *box;
  }
};

TEST_F(RazorVolumeTest, CreamEnteredWhilePressedShavesAndSparkles) {
  eng::Collider& cream = Volume("Cream");
  // The razor has to be down before it enters the cream, since that is when it decides whether to
  // shave.
  PressAndSettle(15);
  ASSERT_TRUE(razor->down);
  razor->OnTriggerEnter(cream);
  EXPECT_TRUE(razor->shaving);
  EXPECT_TRUE(razor->shimmer->isPlaying());
  Frames(10);
  EXPECT_GT(razor->fillValue, 0.f);
  // Lifting stops the filling but not the sparkle; leaving the volume stops both.
  Release();
  Frames(1);
  EXPECT_FALSE(razor->shaving);
  EXPECT_TRUE(razor->shimmer->isPlaying());
  razor->OnTriggerExit(cream);
  EXPECT_FALSE(razor->shimmer->isPlaying());
}

TEST_F(RazorVolumeTest, CreamEnteredWhileLiftedNeverShavesEvenIfPressedInside) {
  eng::Collider& cream = Volume("Cream");
  razor->SetActive(true);
  Frames(2);
  razor->OnTriggerEnter(cream);
  EXPECT_FALSE(razor->shaving);
  // Pressing inside the volume changes nothing: shaving is decided on entry only, so a razor that
  // entered lifted would have to leave and enter again.
  Press();
  Frames(30);
  ASSERT_TRUE(razor->down);
  EXPECT_FALSE(razor->shaving);
  EXPECT_EQ(razor->fillValue, 0.f);
  EXPECT_FALSE(razor->shimmer->isPlaying());
}

TEST_F(RazorVolumeTest, LeavingWaterResetsTheSwing) {
  eng::Collider& water = Volume("Water");
  razor->SetActive(true);
  razor->fillValue = 0.8f;
  razor->OnTriggerEnter(water);
  EXPECT_TRUE(razor->watering);
  Frames(20);
  EXPECT_LT(razor->fillValue, 0.1f);
  EXPECT_GT(razor->rotationValue, 1.f);
  razor->OnTriggerExit(water);
  EXPECT_FALSE(razor->watering);
  // Leaving zeroes the swing at once, but the mesh eases back over the following frames, which is
  // why its rotation is checked only after 200 of them.
  EXPECT_EQ(razor->rotationValue, 0.f);
  Frames(200);  // back to the yaw of waterRotation(0)
  EXPECT_LT(PitchError(mesh().rotation(), -90.f), 0.5f);
}

TEST_F(RazorTest, DestroyRemovesMeshAndBodyAtTheEndOfTheFrame) {
  // Refs are used because they turn false when their objects go; the plain razor pointer must not
  // be used after the next frame.
  eng::Ref<GameObject> meshObj = razor->mesh;
  eng::Ref<GameObject> body(&razor->gameObject());
  razor->SetActive(true);
  Frames(2);
  razor->Destroy();
  // Destroy only marks the objects, so both last until the frame ends.
  EXPECT_TRUE(meshObj);
  Frames(1);
  EXPECT_FALSE(meshObj);
  EXPECT_FALSE(body);
}

}  // namespace
}  // namespace game
