// The built-in tuning table: every tunable's key, default, range, help and where it goes. The
// shipped files under game/tuning/ must say the same (a test compares them byte for byte).
#include <type_traits>

#include "game/tuning/tuning.h"

namespace game {

namespace {

using K = TuningKind;
// Shorthand for the third column of the table. The tag is only information about an entry: Store
// writes every value the same way whatever its tag, so the tag has to match the moment when the
// code using the value reads it. With kNow that is the next use, which need not change what
// already stands: a new row count under "pieces.long.zSize" shows on the next piece built, not on
// one already on the course.
constexpr TuningApplies kNow = TuningApplies::AtOnce;
// For values read while a scene is being built, such as razor.speed, which a file lists as "next
// scene". A change to one stays unseen in the running scene even though the stored value is
// already new.
constexpr TuningApplies kBuild = TuningApplies::NextScene;
// For values that wait for the next start of the program, among them the palettes and the other
// colours of the legs, the wax and the bucket. Moving a value from here to an earlier tag is right
// only if the code using it reads it again at that earlier time.
constexpr TuningApplies kStart = TuningApplies::NextStart;

// Each entry's field is a captureless lambda; the static_assert keeps the kind and the member's
// type in step.
#define TUNE_FIELD(member, type)                                                  \
  [](TuningValues& t) -> void* {                                                  \
    static_assert(std::is_same_v<std::remove_cvref_t<decltype(t.member)>, type>); \
    return &t.member;                                                             \
  }
// The braces fill TuningEntry by position, so the order here must follow the order of its members.
// A number goes in the first of four default slots and the other three stay 0, unread. For
// example, "water.substeps" gets the default {2, 0, 0, 0}, the range 1 to 8 and a field that
// returns &t.water.substeps. Key and member are separate arguments and only the member's type is
// checked, so a key paired with another int member would still compile; keep the two names
// matching by hand.
#define TUNE_INT(key, member, when, def, lo, hi, help) \
  TuningEntry { key, K::Int, when, {def, 0, 0, 0}, lo, hi, help, TUNE_FIELD(member, int) }
// The default is a float literal held in a double, which is exact: 1.2f is kept as
// 1.2000000476837158, and Store's cast back to float gives the same bits as 1.2f. The member must
// be a float; an int or double member stops the build at the static_assert.
#define TUNE_FLOAT(key, member, when, def, lo, hi, help) \
  TuningEntry { key, K::Float, when, {def, 0, 0, 0}, lo, hi, help, TUNE_FIELD(member, float) }
// One low and one high bound serve all three components, so the range has to suit the smallest and
// the largest of them. razor.headBoxSize holds 1.1, 0.3 and 0.4 under the single range 0.01 to 5.
// When one axis needs a tighter limit than the others, this form cannot express it.
#define TUNE_VEC3(key, member, when, x, y, z, lo, hi, help) \
  TuningEntry { key, K::Vec3, when, {x, y, z, 0}, lo, hi, help, TUNE_FIELD(member, eng::Vec3) }
// Takes no range, since no component of a unit vector lies outside -1 to 1. The member is an
// ordinary eng::Vec3 and the numbers are kept as written: the light's default 0.3, -0.85, 0.42 has
// a length of about 0.994, and nothing in the table or in Store rescales it. The separate kind is
// what tells a direction from a plain Vec3 entry.
#define TUNE_DIRECTION(key, member, when, x, y, z, help) \
  TuningEntry { key, K::Direction, when, {x, y, z, 0}, -1, 1, help, TUNE_FIELD(member, eng::Vec3) }
// The four numbers are red, green, blue and alpha, each with the range 0 to 1, so a glow such as
// razor.foamEmission cannot be set brighter than 1 in a channel. Alpha has to be given every time:
// solid colours pass 1, the two emission colours pass 0, and shadows and veils use it for their
// strength, as look.legShadow does with 0.45.
#define TUNE_COLOR(key, member, when, r, g, b, a, help) \
  TuningEntry { key, K::Color, when, {r, g, b, a}, 0, 1, help, TUNE_FIELD(member, eng::Color) }

// Expands to seven entries joined by commas, with no comma after the last, so the place that uses
// it adds its own. The prefix must be a string literal, because the key is made by joining
// adjacent literals: "pieces." "long" ".xSize" becomes "pieces.long.xSize". By the separation's
// help text, "triple", with 12 rows, 3 strips and 0.34, has its gaps near rows 4.08 and 8.16;
// entries with one strip pass 0. In "long", 18 rows at a pitch of 0.18 from 0.5 put the last row
// at 0.5 + 17 * 0.18 = 3.56.
#define TUNE_LEG_FIELD(prefix, member, xs, zs, st, sep, dia, hp, sz)                           \
  TUNE_INT(prefix ".xSize", member.xSize, kNow, xs, 1, 24, "balls per row, across the leg"),   \
      TUNE_INT(prefix ".zSize", member.zSize, kNow, zs, 1, 60, "rows, along the leg"),         \
      TUNE_INT(prefix ".strips", member.strips, kNow, st, 1, 3,                                \
               "1: one strip; 2 or 3: strips with wide gaps between them"),                    \
      TUNE_FLOAT(prefix ".separation", member.separation, kNow, sep, 0, 1,                     \
                 "where the gaps fall, as a share of the rows (a third strip's at twice it)"), \
      TUNE_FLOAT(prefix ".diameter", member.diameter, kNow, dia, 0.05, 0.5,                    \
                 "cream ball diameter and row pitch"),                                         \
      TUNE_FLOAT(prefix ".hairProbability", member.hairProbability, kNow, hp, 0, 1,            \
                 "chance that a ball hides a hair"),                                           \
      TUNE_FLOAT(prefix ".startZ", member.startZ, kNow, sz, -1, 7,                             \
                 "first row, along the piece from its start")

// Three entries for one hazard slot. The suffix joins the prefix without a dot, giving
// "pieces.slider.hazard1Kind", "pieces.slider.hazard1Z" and "pieces.slider.hazard1X". An empty
// slot still has all three keys, with kind 0 and a place of 0, so a file can turn a hazard on
// without a new table row. The parameters must not be called x or z: the preprocessor would then
// replace those names inside member.x and member.z as well.
#define TUNE_PIECE_HAZARD(prefix, member, hk, hz, hx)                                           \
  TUNE_INT(prefix "Kind", member.kind, kNow, hk, 0, 3,                                          \
           "0: none; 1: a bump; 2: a bump sliding across the leg; 3: a plaster, never shaved"), \
      TUNE_FLOAT(prefix "Z", member.z, kNow, hz, -1, 9, "its place along the piece"),           \
      TUNE_FLOAT(prefix "X", member.x, kNow, hx, -0.8, 0.8, "its place across the leg")

// One catalogue entry: "pieces.<name>.*". Its template, field and hazards apply to the next piece
// built; its first day and weight are read as the level scene is built.
#define TUNE_PIECE(name, i, tmpl, xs, zs, st, sep, dia, hp, sz, k0, z0, x0, k1, z1, x1, day, w) \
  TUNE_INT("pieces." name ".template", pieces.entries[i].pieceTemplate, kNow, tmpl, 0, 1,       \
           "0: the leg with its appear event on the root; 1: relayed from its Model child"),    \
      TUNE_LEG_FIELD("pieces." name, pieces.entries[i].field, xs, zs, st, sep, dia, hp, sz),    \
      TUNE_PIECE_HAZARD("pieces." name ".hazard1", pieces.entries[i].hazards[0], k0, z0, x0),   \
      TUNE_PIECE_HAZARD("pieces." name ".hazard2", pieces.entries[i].hazards[1], k1, z1, x1),   \
      TUNE_INT("pieces." name ".firstDay", pieces.entries[i].firstDay, kBuild, day, 0, 100000,  \
               "the first day (level) it may be drawn on"),                                     \
      TUNE_INT("pieces." name ".weight", pieces.entries[i].weight, kBuild, w, 0, 1000,          \
               "its tickets in the draw among the entries open on the day (0: never drawn)")

// The order matters: the part of a key before its first dot picks its file, and the file names
// follow the table, so keep each group together. Names matter too: one-number keys ending in Min
// and Max, such as course.legSpacingMin and course.legSpacingMax (10 and 12), become a pair whose
// low end must not exceed the high one. Each TUNE_PIECE row makes 16 entries, and its index must
// be its own and lie inside pieces.entries. Its last two numbers are first day and weight: on day
// 3 the open weights are 1, 1, 1 and 2, so "slider" holds 2 of 5 tickets.
constexpr TuningEntry kTable[] = {
    // razor.json
    TUNE_FLOAT("razor.speed", razor.speed, kBuild, 10.f, 0.5, 60,
               "smoothing rate of the body's and the mesh's movement, per second"),
    TUNE_FLOAT("razor.rotationSpeed", razor.rotationSpeed, kBuild, 1.2f, 0.1, 30,
               "smoothing rate of the mesh's rotations; rate of the swing in water"),
    TUNE_FLOAT("razor.fillSpeed", razor.fillSpeed, kBuild, 1.6f, 0.1, 20,
               "how fast the head fills with foam while shaving, per second"),
    TUNE_FLOAT("razor.pressDelay", razor.pressDelay, kNow, 0.2f, 0, 2,
               "seconds from a press to the razor touching the leg"),
    TUNE_VEC3("razor.headBoxSize", razor.headBoxSize, kBuild, 1.1f, 0.3f, 0.4f, 0.01, 5,
              "solid box of the head that pushes the cream"),
    TUNE_VEC3("razor.triggerSize", razor.triggerSize, kBuild, 0.6f, 0.2f, 1.f, 0.01, 5,
              "trigger of the head that meets the cream, water and hazard volumes"),
    TUNE_FLOAT("razor.shimmerRate", razor.shimmerRate, kBuild, 45.f, 0, 500,
               "sparkles a second while the razor shaves"),
    TUNE_COLOR("razor.handleColor", razor.handleColor, kBuild, 0.96f, 0.36f, 0.62f, 1.f,
               "the razor's handle and grip rings"),
    TUNE_COLOR("razor.gripColor", razor.gripColor, kBuild, 0.55f, 0.2f, 0.75f, 1.f,
               "the razor's grip, neck and head caps"),
    TUNE_COLOR("razor.headColor", razor.headColor, kBuild, 0.93f, 0.93f, 0.97f, 1.f,
               "the razor's cartridge"),
    TUNE_COLOR("razor.bladeColor", razor.bladeColor, kBuild, 0.62f, 0.68f, 0.76f, 1.f,
               "the razor's blades"),
    TUNE_COLOR("razor.stripColor", razor.stripColor, kBuild, 0.45f, 0.9f, 0.78f, 1.f,
               "the aloe strip along the cartridge"),
    TUNE_COLOR("razor.foamColor", razor.foamColor, kBuild, 1.f, 1.f, 1.f, 1.f,
               "the foam gathering on the head"),
    TUNE_COLOR("razor.foamSubsurface", razor.foamSubsurface, kBuild, 0.55f, 0.7f, 1.f, 1.f,
               "tint of the light wrapping past the foam's terminator"),
    TUNE_COLOR("razor.foamEmission", razor.foamEmission, kBuild, 0.16f, 0.16f, 0.18f, 0.f,
               "glow of the foam, so it stays white in shade"),
    TUNE_COLOR("razor.collectedHairColor", razor.collectedHairColor, kBuild, 0.22f, 0.13f, 0.08f,
               1.f, "the hairs caught in the head"),
    TUNE_FLOAT("razor.shadowRadius", razor.shadowRadius, kBuild, 0.42f, 0.01, 5,
               "radius of the soft shadow round the head on the skin"),
    TUNE_FLOAT("razor.shadowStrength", razor.shadowStrength, kBuild, 0.55f, 0, 1,
               "how dark the head's shadow is"),
    TUNE_FLOAT("razor.shimmerLifetimeMin", razor.shimmerLifetimeMin, kBuild, 0.35f, 0.01, 10,
               "least seconds a sparkle lives"),
    TUNE_FLOAT("razor.shimmerLifetimeMax", razor.shimmerLifetimeMax, kBuild, 0.7f, 0.01, 10,
               "most seconds a sparkle lives"),
    TUNE_FLOAT("razor.shimmerSpeedMin", razor.shimmerSpeedMin, kBuild, 0.4f, 0, 20,
               "least speed of a sparkle"),
    TUNE_FLOAT("razor.shimmerSpeedMax", razor.shimmerSpeedMax, kBuild, 1.4f, 0, 20,
               "greatest speed of a sparkle"),
    TUNE_FLOAT("razor.shimmerSizeMin", razor.shimmerSizeMin, kBuild, 0.05f, 0.001, 2,
               "least size of a sparkle"),
    TUNE_FLOAT("razor.shimmerSizeMax", razor.shimmerSizeMax, kBuild, 0.11f, 0.001, 2,
               "greatest size of a sparkle"),
    TUNE_FLOAT("razor.shimmerRadius", razor.shimmerRadius, kBuild, 0.45f, 0, 3,
               "radius of the ball the sparkles leave from"),
    TUNE_COLOR("razor.shimmerColorA", razor.shimmerColorA, kBuild, 1.f, 1.f, 1.f, 1.f,
               "a sparkle, one end of its colours"),
    TUNE_COLOR("razor.shimmerColorB", razor.shimmerColorB, kBuild, 0.75f, 0.95f, 1.f, 1.f,
               "a sparkle, the other end of its colours"),

    // camera.json
    TUNE_VEC3("camera.levelOffset", camera.levelOffset, kBuild, 0.f, 4.6f, -4.2f, -50, 50,
              "level: the camera's place from the razor"),
    TUNE_FLOAT("camera.levelPitch", camera.levelPitch, kBuild, 38.f, -90, 90,
               "level: degrees the camera looks down"),
    TUNE_FLOAT("camera.levelFov", camera.levelFov, kBuild, 52.f, 10, 120,
               "level and final scene: vertical field of view in degrees"),
    TUNE_FLOAT("camera.levelFitAspect", camera.levelFitAspect, kBuild, 9.f / 16.f, 0.2, 3,
               "screen shape (width / height) the course is framed for; narrower widens the view"),
    TUNE_FLOAT("camera.levelWideAspect", camera.levelWideAspect, kBuild, 1.25f, 0.2, 4,
               "screen shape beyond which a wider screen narrows the view, so the course keeps "
               "its size"),
    TUNE_FLOAT("camera.levelWideFocus", camera.levelWideFocus, kBuild, 0.2f, 0, 1,
               "height on the screen (0 bottom, 1 top) that stays in place when a wide screen "
               "narrows the view"),
    TUNE_FLOAT("camera.levelFollowSpeed", camera.levelFollowSpeed, kBuild, 6.f, 0.1, 60,
               "level: rate at which the camera follows the razor, per second"),
    TUNE_VEC3("camera.shavingOffset", camera.shavingOffset, kBuild, 0.f, 3.3f, -3.5f, -50, 50,
              "shaving and bucket scenes: the camera's place from the razor"),
    TUNE_FLOAT("camera.shavingPitch", camera.shavingPitch, kBuild, 30.f, -90, 90,
               "shaving and bucket scenes: degrees the camera looks down"),
    TUNE_FLOAT("camera.shavingFov", camera.shavingFov, kBuild, 55.f, 10, 120,
               "shaving and bucket scenes: vertical field of view in degrees"),
    TUNE_FLOAT("camera.shavingFollowSpeed", camera.shavingFollowSpeed, kBuild, 6.f, 0.1, 60,
               "shaving and bucket scenes: rate at which the camera follows the razor"),
    TUNE_VEC3("camera.finalOffset", camera.finalOffset, kNow, 1.33f, 4.44f, 7.51f, -50, 50,
              "the camera's place from the final piece once the course is done"),
    TUNE_VEC3("camera.finalEuler", camera.finalEuler, kNow, 40.f, -27.4f, 0.f, -360, 360,
              "the camera's rotation over the final piece, Euler degrees"),
    TUNE_FLOAT("camera.finalMoveSeconds", camera.finalMoveSeconds, kNow, 1.5f, 0, 10,
               "seconds the camera takes to move onto the final piece"),
    TUNE_FLOAT("camera.finalTurnSeconds", camera.finalTurnSeconds, kNow, 2.f, 0, 10,
               "seconds the camera takes to turn onto the final piece"),

    // course.json
    TUNE_FLOAT("course.levelRazorStartZ", course.levelRazorStartZ, kBuild, -2.5f, -50, 50,
               "level: where the razor waits"),
    TUNE_FLOAT("course.levelCourseStartZ", course.levelCourseStartZ, kBuild, 1.f, -50, 50,
               "level: where the first piece stands"),
    TUNE_FLOAT("course.legSpacingMin", course.legSpacingMin, kNow, 10.f, 5, 50,
               "least distance from a leg piece to the next piece"),
    TUNE_FLOAT("course.legSpacingMax", course.legSpacingMax, kNow, 12.f, 5, 50,
               "greatest distance from a leg piece to the next piece"),
    TUNE_FLOAT("course.waterSpacingMin", course.waterSpacingMin, kNow, 5.f, 1, 50,
               "least distance from a water bucket to the next piece"),
    TUNE_FLOAT("course.waterSpacingMax", course.waterSpacingMax, kNow, 6.f, 1, 50,
               "greatest distance from a water bucket to the next piece"),
    TUNE_FLOAT("course.waterHeight", course.waterHeight, kNow, 0.3f, -5, 5,
               "height of a water bucket"),
    TUNE_FLOAT("course.waterBack", course.waterBack, kNow, 2.5f, -10, 10,
               "a water bucket stands this far before its place on the course"),
    TUNE_FLOAT("course.finalHeight", course.finalHeight, kNow, -2.84f, -3.8, -1.6,
               "height of the final piece (its trigger must stay in the razor's path)"),
    TUNE_FLOAT("course.bucketFillAbove", course.bucketFillAbove, kNow, 0.5f, 0, 1,
               "a bucket comes next once the head holds more foam than this (0..1)"),
    TUNE_INT("course.legsBeforeBucketAbove", course.legsBeforeBucketAbove, kNow, 3, 0, 20,
             "and more legs than this came since the last bucket"),
    TUNE_FLOAT("course.endingWait", course.endingWait, kNow, 0.5f, 0, 10,
               "seconds from the course's end to the camera's move onto the final piece"),
    TUNE_INT("course.initialMaxCount", course.initialMaxCount, kBuild, 2, 1, 20,
             "level: pieces laid before the level start sets the day's count"),
    TUNE_FLOAT("course.legDestroyerDistance", course.legDestroyerDistance, kBuild, 3.f, 0.5, 20,
               "level: the sweeper that removes passed pieces trails the razor by this much"),
    TUNE_FLOAT("course.shavingRazorStartZ", course.shavingRazorStartZ, kBuild, -2.5f, -50, 50,
               "shaving and bucket scenes: where the razor starts"),
    TUNE_FLOAT("course.shavingFirstPieceZ", course.shavingFirstPieceZ, kBuild, 1.f, -50, 50,
               "shaving and bucket scenes: where the first piece stands"),
    TUNE_FLOAT("course.shavingPieceSpacing", course.shavingPieceSpacing, kBuild, 11.f, 1, 50,
               "shaving and bucket scenes: distance between the pieces"),

    // legs.json
    TUNE_FLOAT("legs.sliderReach", legs.sliderReach, kNow, 0.6f, 0, 1.5,
               "how far a sliding hazard swings to each side of the razor's line"),
    TUNE_FLOAT("legs.sliderSeconds", legs.sliderSeconds, kNow, 2.4f, 0.2, 20,
               "seconds a sliding hazard takes to swing across the leg and back"),
    TUNE_COLOR("legs.sliderColor", legs.sliderColor, kStart, 1.f, 0.78f, 0.25f, 1.f,
               "the sliding hazard's puck"),
    TUNE_COLOR("legs.plasterColor", legs.plasterColor, kStart, 0.93f, 0.8f, 0.62f, 1.f,
               "a plaster's pad"),
    TUNE_COLOR("legs.plasterPadColor", legs.plasterPadColor, kStart, 1.f, 1.f, 1.f, 1.f,
               "the white centre of a plaster"),
    TUNE_COLOR("legs.hazardInkColor", legs.hazardInkColor, kStart, 0.16f, 0.08f, 0.14f, 1.f,
               "the dark rims and arrow tips that make the hazards read without colour"),
    TUNE_FLOAT("legs.shadowY", legs.shadowY, kBuild, -1.12f, -3, 1,
               "height of a leg piece's shadow, under the leg's middle"),
    TUNE_FLOAT("legs.shadowSpread", legs.shadowSpread, kStart, 1.6f, 0.8, 4,
               "how far a leg piece's shadow fades out, as a share of the leg's half-width"),
    TUNE_FLOAT("legs.finalShadowY", legs.finalShadowY, kBuild, -0.8f, -3, 1,
               "height of the final leg's shadow, under its stand"),
    TUNE_FLOAT("legs.finalShadowSpread", legs.finalShadowSpread, kStart, 1.35f, 0.8, 4,
               "how far the final leg's shadow fades out, as a share of its half-width (keep it on "
               "the towel)"),
    TUNE_FLOAT("legs.hairAppearSeconds", legs.hairAppearSeconds, kNow, 0.5f, 0.01, 5,
               "seconds a hair takes to grow in as its piece appears"),
    TUNE_FLOAT("legs.hairFollowRate", legs.hairFollowRate, kNow, 5.f, 0.1, 60,
               "rate at which a hair follows the leg's surface, per second"),
    TUNE_FLOAT("legs.hairFallSeconds", legs.hairFallSeconds, kNow, 1.f, 0.01, 5,
               "seconds a shaved hair takes to shrink away"),

    // look.json
    TUNE_DIRECTION("look.lightDirection", look.lightDirection, kNow, 0.3f, -0.85f, 0.42f,
                   "direction the sun light shines in (normalised)"),
    TUNE_COLOR("look.lightColor", look.lightColor, kNow, 1.f, 0.96f, 0.92f, 1.f,
               "colour of the sun light"),
    TUNE_COLOR("look.ambientSky", look.ambientSky, kNow, 0.66f, 0.6f, 0.72f, 1.f,
               "ambient light from above"),
    TUNE_COLOR("look.ambientGround", look.ambientGround, kNow, 0.42f, 0.32f, 0.36f, 1.f,
               "ambient light from below"),
    TUNE_COLOR("look.skyColor", look.skyColor, kBuild, 0.99f, 0.85f, 0.89f, 1.f,
               "background and top of the sky backdrop"),
    TUNE_COLOR("look.fogSimpleColor", look.fogSimpleColor, kBuild, 0.83f, 0.74f, 0.95f, 1.f,
               "colour of the plain fog band"),
    TUNE_FLOAT("look.fogDistance", look.fogDistance, kBuild, 90.f, 1, 500,
               "distance of the fog bands from the camera"),
    TUNE_FLOAT("look.backdropDistance", look.backdropDistance, kBuild, 160.f, 1, 1000,
               "distance of the sky backdrop from the camera (inside the far plane)"),
    TUNE_FLOAT("look.vignetteDistance", look.vignetteDistance, kBuild, 0.32f, 0.05, 10,
               "distance of the vignette from the camera (beyond the near plane)"),
    TUNE_COLOR("look.creamWhite", look.cream[0], kStart, 0.97f, 0.97f, 1.f, 1.f,
               "shaving cream, palette colour 1 of 4"),
    TUNE_COLOR("look.creamMint", look.cream[1], kStart, 0.86f, 1.f, 0.94f, 1.f,
               "shaving cream, palette colour 2 of 4"),
    TUNE_COLOR("look.creamPink", look.cream[2], kStart, 1.f, 0.9f, 0.95f, 1.f,
               "shaving cream, palette colour 3 of 4"),
    TUNE_COLOR("look.creamSky", look.cream[3], kStart, 0.88f, 0.94f, 1.f, 1.f,
               "shaving cream, palette colour 4 of 4"),
    TUNE_COLOR("look.skinTan", look.skin[0], kStart, 0.9f, 0.62f, 0.46f, 1.f,
               "skin, palette colour 1 of 6"),
    TUNE_COLOR("look.skinLight", look.skin[1], kStart, 0.98f, 0.78f, 0.66f, 1.f,
               "skin, palette colour 2 of 6"),
    TUNE_COLOR("look.skinBrown", look.skin[2], kStart, 0.66f, 0.44f, 0.31f, 1.f,
               "skin, palette colour 3 of 6"),
    TUNE_COLOR("look.skinDeep", look.skin[3], kStart, 0.45f, 0.29f, 0.2f, 1.f,
               "skin, palette colour 4 of 6"),
    TUNE_COLOR("look.skinOlive", look.skin[4], kStart, 0.8f, 0.6f, 0.42f, 1.f,
               "skin, palette colour 5 of 6"),
    TUNE_COLOR("look.skinRosy", look.skin[5], kStart, 0.96f, 0.7f, 0.62f, 1.f,
               "skin, palette colour 6 of 6"),
    TUNE_COLOR("look.nailsRed", look.nails[0], kStart, 0.85f, 0.08f, 0.15f, 1.f,
               "nail polish, palette colour 1 of 6"),
    TUNE_COLOR("look.nailsPink", look.nails[1], kStart, 1.f, 0.45f, 0.7f, 1.f,
               "nail polish, palette colour 2 of 6"),
    TUNE_COLOR("look.nailsViolet", look.nails[2], kStart, 0.55f, 0.25f, 0.85f, 1.f,
               "nail polish, palette colour 3 of 6"),
    TUNE_COLOR("look.nailsTeal", look.nails[3], kStart, 0.1f, 0.7f, 0.7f, 1.f,
               "nail polish, palette colour 4 of 6"),
    TUNE_COLOR("look.nailsCoral", look.nails[4], kStart, 1.f, 0.42f, 0.3f, 1.f,
               "nail polish, palette colour 5 of 6"),
    TUNE_COLOR("look.nailsGold", look.nails[5], kStart, 0.95f, 0.72f, 0.2f, 1.f,
               "nail polish, palette colour 6 of 6"),
    TUNE_COLOR("look.skinSubsurface", look.skinSubsurface, kStart, 1.f, 0.32f, 0.22f, 1.f,
               "warm tint of the light wrapping past the skin's terminator"),
    TUNE_COLOR("look.shorts", look.shorts, kStart, 0.2f, 0.32f, 0.62f, 1.f,
               "the shorts on the legs"),
    TUNE_COLOR("look.hair", look.hair, kStart, 0.06f, 0.04f, 0.03f, 1.f,
               "the hairs on the legs: near black, so they stand out on the darkest skin too"),
    TUNE_COLOR("look.hazard", look.hazard, kStart, 0.9f, 0.15f, 0.1f, 1.f,
               "the hazards on the legs"),
    TUNE_COLOR("look.legShadow", look.legShadow, kStart, 0.3f, 0.13f, 0.28f, 0.45f,
               "the legs' shadows (alpha: how dark)"),
    TUNE_COLOR("look.horizonColor", look.horizonColor, kStart, 1.f, 0.8f, 0.78f, 1.f,
               "bottom of the sky backdrop"),
    TUNE_COLOR("look.vignetteColor", look.vignetteColor, kStart, 0.35f, 0.1f, 0.3f, 0.22f,
               "the vignette round the screen's edges (alpha: how dark)"),
    TUNE_FLOAT("look.fogFadeSeconds", look.fogFadeSeconds, kNow, 1.f, 0.01, 10,
               "seconds the fog takes to turn rainbow and back"),

    // final.json
    TUNE_FLOAT("final.spatulaSpeed", final.spatulaSpeed, kBuild, 4.f, 0.1, 60,
               "rate at which the spatula follows the finger, per second"),
    TUNE_FLOAT("final.spatulaRotationSpeed", final.spatulaRotationSpeed, kBuild, 6.f, 0.1, 60,
               "rate at which the spatula turns, per second"),
    TUNE_FLOAT("final.pixelsToDistance", final.pixelsToDistance, kBuild, 0.012f, 0.0001, 1,
               "wax spread per pixel the finger moves"),
    TUNE_FLOAT("final.bendAngle", final.bendAngle, kBuild, 150.f, 0, 360,
               "degrees the peeling wax curls back over itself"),
    TUNE_FLOAT("final.bendLength", final.bendLength, kBuild, 0.45f, 0.01, 5,
               "length of the wax's curl as it peels"),
    TUNE_FLOAT("final.spatulaLeaveSeconds", final.spatulaLeaveSeconds, kNow, 1.f, 0.01, 10,
               "seconds the spatula takes to slide away once the wax is spread"),
    TUNE_COLOR("final.spatulaColor", final.spatulaColor, kStart, 0.76f, 0.53f, 0.31f, 1.f,
               "the spatula"),
    TUNE_COLOR("final.waxColor", final.waxColor, kStart, 0.93f, 0.56f, 0.2f, 1.f, "the wax strip"),
    TUNE_COLOR("final.waxEmission", final.waxEmission, kStart, 0.1f, 0.04f, 0.f, 0.f,
               "glow of the wax"),
    TUNE_COLOR("final.benchColor", final.benchColor, kStart, 0.55f, 0.33f, 0.68f, 1.f,
               "the bench under the final leg"),
    TUNE_COLOR("final.towelColor", final.towelColor, kStart, 0.98f, 0.95f, 0.97f, 1.f,
               "the towel on the bench"),
    TUNE_COLOR("final.sparkleColor", final.sparkleColor, kStart, 1.f, 0.95f, 0.7f, 1.f,
               "tint of the wax's sparkle material"),
    TUNE_FLOAT("final.sparkleRate", final.sparkleRate, kBuild, 70.f, 0, 500,
               "sparkles a second over the wax"),
    TUNE_FLOAT("final.sparkleRadius", final.sparkleRadius, kBuild, 0.55f, 0, 3,
               "radius of the ball the wax's sparkles leave from"),
    TUNE_FLOAT("final.sparkleLifetimeMin", final.sparkleLifetimeMin, kBuild, 0.4f, 0.01, 10,
               "least seconds a wax sparkle lives"),
    TUNE_FLOAT("final.sparkleLifetimeMax", final.sparkleLifetimeMax, kBuild, 0.8f, 0.01, 10,
               "most seconds a wax sparkle lives"),
    TUNE_FLOAT("final.sparkleSpeedMin", final.sparkleSpeedMin, kBuild, 0.2f, 0, 20,
               "least speed of a wax sparkle"),
    TUNE_FLOAT("final.sparkleSpeedMax", final.sparkleSpeedMax, kBuild, 0.8f, 0, 20,
               "greatest speed of a wax sparkle"),
    TUNE_FLOAT("final.sparkleSizeMin", final.sparkleSizeMin, kBuild, 0.06f, 0.001, 2,
               "least size of a wax sparkle"),
    TUNE_FLOAT("final.sparkleSizeMax", final.sparkleSizeMax, kBuild, 0.14f, 0.001, 2,
               "greatest size of a wax sparkle"),
    TUNE_COLOR("final.sparkleColorA", final.sparkleColorA, kBuild, 1.f, 1.f, 1.f, 1.f,
               "a wax sparkle, one end of its colours"),
    TUNE_COLOR("final.sparkleColorB", final.sparkleColorB, kBuild, 1.f, 0.85f, 0.4f, 1.f,
               "a wax sparkle, the other end of its colours"),

    // water.json
    TUNE_INT("water.substeps", water.substeps, kBuild, 2, 1, 8,
             "wave solver steps per fixed step (samples 0.1 apart at wave speed 6 need 2)"),
    TUNE_FLOAT("water.wallTop", water.wallTop, kBuild, 0.2f, -1, 0.6,
               "top of the bucket's walls, just under a lifted razor's head"),
    TUNE_FLOAT("water.splashSpeedMin", water.splashSpeedMin, kBuild, 1.5f, 0, 20,
               "least speed of the foam flying up where the razor breaks the surface"),
    TUNE_FLOAT("water.splashSpeedMax", water.splashSpeedMax, kBuild, 3.5f, 0, 20,
               "greatest speed of the splash's foam"),
    TUNE_FLOAT("water.splashLifetimeMin", water.splashLifetimeMin, kBuild, 0.45f, 0.01, 10,
               "least seconds a splash's fleck lives"),
    TUNE_FLOAT("water.splashLifetimeMax", water.splashLifetimeMax, kBuild, 0.9f, 0.01, 10,
               "most seconds a splash's fleck lives"),
    TUNE_FLOAT("water.wallThickness", water.wallThickness, kBuild, 0.2f, 0.02, 1,
               "thickness of the bucket's walls"),
    TUNE_FLOAT("water.wallBottom", water.wallBottom, kBuild, -1.7f, -5, -0.5,
               "bottom of the bucket's walls"),
    TUNE_COLOR("water.shellColor", water.shellColor, kStart, 0.4f, 0.74f, 0.9f, 1.f,
               "the bucket's walls"),
    TUNE_COLOR("water.rimColor", water.rimColor, kStart, 0.68f, 0.69f, 0.74f, 1.f,
               "the bucket's rolled rim (its lit crest reads near white)"),
    TUNE_COLOR("water.insideColor", water.insideColor, kStart, 0.2f, 0.5f, 0.72f, 1.f,
               "the bucket's floor"),
    TUNE_COLOR("water.bandColor", water.bandColor, kStart, 0.3f, 0.56f, 0.8f, 1.f,
               "the bucket's band"),
    TUNE_COLOR("water.waterColor", water.waterColor, kStart, 0.36f, 0.8f, 0.92f, 0.62f,
               "the water (alpha: how much shows through)"),
    TUNE_FLOAT("water.splashRadius", water.splashRadius, kBuild, 0.45f, 0, 3,
               "radius of the cone the splash's foam leaves from"),
    TUNE_FLOAT("water.splashAngle", water.splashAngle, kBuild, 40.f, 0, 90,
               "opening of the splash's cone, degrees"),
    TUNE_FLOAT("water.splashSizeMin", water.splashSizeMin, kBuild, 0.06f, 0.001, 2,
               "least size of a splash's fleck"),
    TUNE_FLOAT("water.splashSizeMax", water.splashSizeMax, kBuild, 0.16f, 0.001, 2,
               "greatest size of a splash's fleck"),
    TUNE_COLOR("water.splashColorA", water.splashColorA, kBuild, 1.f, 1.f, 1.f, 0.95f,
               "a splash's fleck, one end of its colours"),
    TUNE_COLOR("water.splashColorB", water.splashColorB, kBuild, 0.78f, 0.93f, 1.f, 0.85f,
               "a splash's fleck, the other end of its colours"),
    TUNE_FLOAT("water.splashGravity", water.splashGravity, kBuild, 0.7f, 0, 5,
               "share of gravity pulling a splash's flecks down"),
    TUNE_FLOAT("water.splashDrag", water.splashDrag, kBuild, 0.4f, 0, 10,
               "air drag slowing a splash's flecks"),

    // ui.json
    TUNE_COLOR("ui.inkColor", ui.inkColor, kBuild, 0.42f, 0.13f, 0.4f, 1.f,
               "text and icons on the start screen and the win panel"),
    TUNE_COLOR("ui.buttonColor", ui.buttonColor, kBuild, 0.96f, 0.36f, 0.62f, 1.f,
               "the tap-to-play button"),
    TUNE_COLOR("ui.ribbonColor", ui.ribbonColor, kBuild, 0.96f, 0.36f, 0.62f, 1.f,
               "the win panel's ribbon"),
    TUNE_COLOR("ui.goldColor", ui.goldColor, kBuild, 1.f, 0.8f, 0.16f, 1.f,
               "a won star on the win panel"),
    TUNE_COLOR("ui.socketColor", ui.socketColor, kBuild, 0.72f, 0.62f, 0.8f, 0.9f,
               "an empty star slot on the win panel"),
    TUNE_COLOR("ui.collectColor", ui.collectColor, kBuild, 0.3f, 0.8f, 0.45f, 1.f,
               "the win panel's collect button"),
    TUNE_FLOAT("ui.pulseGrow", ui.pulseGrow, kBuild, 1.08f, 1, 2,
               "the tap-to-play button grows to this scale as it pulses"),
    TUNE_FLOAT("ui.pulseGrowSeconds", ui.pulseGrowSeconds, kBuild, 0.35f, 0.01, 5,
               "seconds of each grow and shrink of the pulse"),
    TUNE_FLOAT("ui.pulseWaitSeconds", ui.pulseWaitSeconds, kBuild, 0.45f, 0, 5,
               "seconds between the pulses"),
    TUNE_COLOR("ui.wordColor", ui.wordColor, kBuild, 1.f, 1.f, 1.f, 1.f,
               "the words of the reactions and of the warning"),
    TUNE_COLOR("ui.wordShadowColor", ui.wordShadowColor, kBuild, 0.25f, 0.05f, 0.2f, 0.55f,
               "the drop shadow under a reaction's word"),
    TUNE_COLOR("ui.awesomeColor", ui.awesomeColor, kBuild, 1.f, 0.82f, 0.2f, 0.95f,
               "backdrop of the AWESOME! reaction"),
    TUNE_COLOR("ui.silkyColor", ui.silkyColor, kBuild, 0.45f, 0.9f, 0.75f, 0.95f,
               "backdrop of the SILKY! reaction"),
    TUNE_COLOR("ui.perfectColor", ui.perfectColor, kBuild, 1.f, 0.55f, 0.75f, 0.95f,
               "backdrop of the PERFECT! reaction"),
    TUNE_COLOR("ui.hairyColor", ui.hairyColor, kBuild, 0.45f, 0.42f, 0.6f, 0.92f,
               "backdrop of the HAIRY... reaction"),
    TUNE_COLOR("ui.oopsColor", ui.oopsColor, kBuild, 0.55f, 0.4f, 0.55f, 0.92f,
               "backdrop of the OOPS! reaction"),
    TUNE_COLOR("ui.missedColor", ui.missedColor, kBuild, 0.4f, 0.45f, 0.62f, 0.92f,
               "backdrop of the MISSED! reaction"),
    TUNE_COLOR("ui.warningColor", ui.warningColor, kBuild, 0.92f, 0.2f, 0.3f, 0.95f,
               "backdrop of the warning to lift over bumps"),
    TUNE_FLOAT("ui.starGrowSeconds", ui.starGrowSeconds, kBuild, 0.45f, 0.01, 5,
               "seconds a won star takes to grow into its slot"),
    TUNE_FLOAT("ui.betweenStarsSeconds", ui.betweenStarsSeconds, kBuild, 0.35f, 0, 5,
               "seconds between one won star and the next"),
    TUNE_FLOAT("ui.collectAppearSeconds", ui.collectAppearSeconds, kBuild, 0.45f, 0.01, 5,
               "seconds the collect button takes to appear"),
    TUNE_COLOR("ui.dimColor", ui.dimColor, kBuild, 0.22f, 0.06f, 0.26f, 0.55f,
               "the veil over the game behind the win panel"),
    TUNE_COLOR("ui.cardColor", ui.cardColor, kBuild, 1.f, 0.97f, 0.99f, 1.f,
               "the win panel's card"),
    TUNE_COLOR("ui.starBurstColor", ui.starBurstColor, kBuild, 1.f, 0.93f, 0.55f, 1.f,
               "the burst behind a won star"),
    TUNE_COLOR("ui.titleShadowColor", ui.titleShadowColor, kBuild, 0.3f, 0.05f, 0.2f, 0.45f,
               "the drop shadow under the win panel's title"),
    TUNE_FLOAT("ui.confettiSeconds", ui.confettiSeconds, kBuild, 1.f, 0.1, 10,
               "seconds the win confetti's bursts span"),
    TUNE_FLOAT("ui.confettiRadius", ui.confettiRadius, kBuild, 0.6f, 0, 3,
               "radius of the cone the confetti leaves from"),
    TUNE_FLOAT("ui.confettiAngle", ui.confettiAngle, kBuild, 35.f, 0, 90,
               "opening of the confetti's cone, degrees"),
    TUNE_FLOAT("ui.confettiSpeedMin", ui.confettiSpeedMin, kBuild, 4.f, 0, 30,
               "least speed of a confetti piece"),
    TUNE_FLOAT("ui.confettiSpeedMax", ui.confettiSpeedMax, kBuild, 7.f, 0, 30,
               "greatest speed of a confetti piece"),
    TUNE_FLOAT("ui.confettiLifetimeMin", ui.confettiLifetimeMin, kBuild, 1.4f, 0.01, 10,
               "least seconds a confetti piece lives"),
    TUNE_FLOAT("ui.confettiLifetimeMax", ui.confettiLifetimeMax, kBuild, 2.2f, 0.01, 10,
               "most seconds a confetti piece lives"),
    TUNE_FLOAT("ui.confettiSizeMin", ui.confettiSizeMin, kBuild, 0.08f, 0.001, 2,
               "least size of a confetti piece"),
    TUNE_FLOAT("ui.confettiSizeMax", ui.confettiSizeMax, kBuild, 0.16f, 0.001, 2,
               "greatest size of a confetti piece"),
    TUNE_COLOR("ui.confettiColorA", ui.confettiColorA, kBuild, 1.f, 0.4f, 0.7f, 1.f,
               "confetti, one end of its colours"),
    TUNE_COLOR("ui.confettiColorB", ui.confettiColorB, kBuild, 0.4f, 0.85f, 1.f, 1.f,
               "confetti, the other end of its colours"),
    TUNE_FLOAT("ui.confettiSpin", ui.confettiSpin, kBuild, 360.f, 0, 3600,
               "fastest spin of a confetti piece, degrees a second either way"),
    TUNE_FLOAT("ui.confettiGravity", ui.confettiGravity, kBuild, 0.5f, 0, 5,
               "share of gravity pulling the confetti down"),
    TUNE_FLOAT("ui.confettiDrag", ui.confettiDrag, kBuild, 0.6f, 0, 10,
               "air drag slowing the confetti"),
    TUNE_COLOR("ui.outlineColor", ui.outlineColor, kBuild, 1.f, 0.97f, 0.99f, 0.9f,
               "the outline round the start screen's level number and hint"),
    TUNE_FLOAT("ui.outlineWidth", ui.outlineWidth, kBuild, 0.07f, 0, 0.5,
               "width of that outline, as a share of the text's size"),
    TUNE_FLOAT("ui.toggleAlpha", ui.toggleAlpha, kBuild, 0.55f, 0, 1,
               "opacity of the sound and music buttons' ink-coloured discs"),
    TUNE_COLOR("ui.barColor", ui.barColor, kBuild, 1.f, 1.f, 1.f, 0.85f, "the start screen's bars"),
    TUNE_COLOR("ui.trailColor", ui.trailColor, kBuild, 1.f, 1.f, 1.f, 0.55f,
               "the trail the tutorial's hand draws"),
    TUNE_COLOR("ui.swipeColor", ui.swipeColor, kBuild, 0.42f, 0.13f, 0.4f, 0.88f,
               "the pill of the swipe-to-spread hint"),
    TUNE_FLOAT("ui.reactionGrowSeconds", ui.reactionGrowSeconds, kNow, 0.5f, 0.01, 5,
               "seconds a reaction or the warning takes to pop up"),
    TUNE_FLOAT("ui.reactionHoldSeconds", ui.reactionHoldSeconds, kNow, 1.f, 0, 10,
               "seconds a reaction or the warning stays"),
    TUNE_FLOAT("ui.reactionShrinkSeconds", ui.reactionShrinkSeconds, kNow, 0.5f, 0.01, 5,
               "seconds a reaction or the warning takes to go"),
    TUNE_FLOAT("ui.startShrinkSeconds", ui.startShrinkSeconds, kNow, 0.5f, 0.01, 5,
               "seconds the start screen's button and labels take to shrink away"),
    TUNE_FLOAT("ui.whiteFadeSeconds", ui.whiteFadeSeconds, kNow, 2.f, 0.01, 10,
               "seconds of the white flash a level opens with"),

    // pieces.json: the piece catalogue. The first three are the course of days 0 to 2; each of
    // the others brings something new on its day and then mixes in.
    TUNE_PIECE("long", 0, 0, 5, 18, 1, 0.f, 0.18f, 0.5f, 0.5f, 0, 0.f, 0.f, 0, 0.f, 0.f, 0, 1),
    TUNE_PIECE("strips", 1, 1, 5, 12, 2, 0.5f, 0.17f, 0.55f, 0.3f, 1, 3.2f, 0.f, 0, 0.f, 0.f, 0, 1),
    TUNE_PIECE("wide", 2, 0, 6, 12, 1, 0.f, 0.16f, 0.6f, 0.6f, 1, 5.1f, 0.f, 0, 0.f, 0.f, 0, 1),
    TUNE_PIECE("slider", 3, 0, 5, 18, 1, 0.f, 0.18f, 0.5f, 0.5f, 2, 3.4f, 0.f, 0, 0.f, 0.f, 3, 2),
    TUNE_PIECE("plaster", 4, 1, 6, 10, 1, 0.f, 0.16f, 0.6f, 0.6f, 3, 4.7f, 0.f, 0, 0.f, 0.f, 6, 2),
    TUNE_PIECE("triple", 5, 0, 6, 12, 3, 0.34f, 0.13f, 0.6f, 0.3f, 0, 0.f, 0.f, 0, 0.f, 0.f, 9, 2),
    TUNE_PIECE("hairy", 6, 1, 6, 20, 1, 0.f, 0.14f, 0.95f, 0.4f, 1, 6.2f, 0.f, 0, 0.f, 0.f, 15, 2),
    TUNE_PIECE("gauntlet", 7, 1, 5, 12, 2, 0.5f, 0.17f, 0.55f, 0.3f, 2, 3.2f, 0.f, 3, 6.55f, 0.f,
               24, 3),
    TUNE_PIECE("twinSliders", 8, 0, 5, 18, 1, 0.f, 0.18f, 0.6f, 0.5f, 2, 2.2f, 0.f, 2, 4.6f, 0.f,
               33, 3),

    // rules.json
    TUNE_INT("rules.threeStarsUpTo", rules.threeStarsUpTo, kNow, 2, 0, 100,
             "a won level earns three stars with at most this many negative reactions"),
    TUNE_INT("rules.twoStarsUpTo", rules.twoStarsUpTo, kNow, 5, 0, 100,
             "and two stars with at most this many (more: one star)"),
    TUNE_INT("rules.rewardCoins", rules.rewardCoins, kNow, 100, 0, 100000,
             "coins the win panel's collect pays, whatever the stars"),
};

#undef TUNE_PIECE
#undef TUNE_PIECE_HAZARD
#undef TUNE_LEG_FIELD
#undef TUNE_COLOR
#undef TUNE_DIRECTION
#undef TUNE_VEC3
#undef TUNE_FLOAT
#undef TUNE_INT
#undef TUNE_FIELD

// Makes the default values from the table alone, so a default is changed in its table row and
// nowhere else. It uses the same Store as any other writer, which means the defaults go through
// the same casts as values that come from elsewhere.
TuningValues BuildDefaults() {
  // The braces value-initialise the struct, so a member that no table row names still has a
  // settled value rather than leftover memory. Such a member would keep that value, since the loop
  // below reaches only members with a row.
  TuningValues t{};
  // Each row writes just the member its own field points at, so the order of the rows has no
  // effect as long as no two rows name the same member. If two did, the later row's default would
  // stand. The row for razor.pressDelay, for instance, passes {0.2f, 0, 0, 0} and Store uses only
  // the first number.
  for (const TuningEntry& e : kTable) e.Store(e.def, t);
  return t;
}

}  // namespace

// Tells how many of the four default slots, and how many numbers passed to Store, mean something
// for this kind. The count must agree with what Store reads in its matching case, and bytes()
// builds on it, so a new kind has to be added in all of these places together.
int TuningEntry::components() const {
  switch (kind) {
    // A single number either way. The int and float kinds differ in how Store casts the number and
    // in how bytes() sizes it, not in the count.
    case TuningKind::Int:
    case TuningKind::Float:
      return 1;
    // A direction is stored as an eng::Vec3 like any other vector, so both kinds have three parts
    // and the fourth default slot stays unused.
    case TuningKind::Vec3:
    case TuningKind::Direction:
      return 3;
    // Alpha counts as a part of its own, so the only kind that uses all four default slots is this
    // one.
    case TuningKind::Color:
      return 4;
  }
  // Reached only when kind holds a value outside the enumerators above. Leaving out a default
  // label lets a compiler warn when a new kind has no case here; this line still gives the
  // function a result on every path.
  return 1;
}

// bytes() works out the size of a vector or colour as a number of floats, which is true only while
// these types hold nothing else. With four-byte floats that means 12 and 16 bytes. If eng::Vec3
// were padded to 16 bytes for alignment, bytes() would still say 12, so the build stops here
// instead.
static_assert(sizeof(eng::Vec3) == 3 * sizeof(float) && sizeof(eng::Color) == 4 * sizeof(float));

// Writes this entry's value into its member of `out` and leaves the other members alone. The
// caller must pass at least components() readable numbers: one for Int and Float, three for Vec3
// and Direction, four for Color. The range is not looked at and there is no way to report a bad
// number, so values from a file have to be checked before they get here. `parts` may be the
// entry's own def, as when the defaults are built.
void TuningEntry::Store(const double* parts, TuningValues& out) const {
  // The address lies inside the struct that was passed in, not in the values in use, so one table
  // serves the defaults, a set still being filled and the live values. It comes back without a
  // type; the casts below are valid because each macro ties its kind to the member's type at
  // compile time.
  void* at = field(out);
  // Rounds to the nearest float, so 0.1 is stored as about 0.1000000015. A number too large for a
  // float would make this cast undefined, which is one reason for checking the range first: the
  // highest upper limit on a float entry in the table is 3600, far inside what a float holds.
  const auto f = [&](int i) { return static_cast<float>(parts[i]); };
  // The kind alone decides how the untyped address is used, and a kind with no case here would
  // leave the member untouched without any sign of it.
  switch (kind) {
    // The cast drops a fraction instead of rounding, so 2.9 would be stored as 2; pass whole
    // numbers. A double holds every 32-bit int exactly, so going through one loses nothing, and
    // the largest limit on an int entry, 100000, fits easily.
    case TuningKind::Int:
      *static_cast<int*>(at) = static_cast<int>(parts[0]);
      break;
    // Only the first number is read. The default slots after it are zeros that merely fill the
    // array.
    case TuningKind::Float:
      *static_cast<float*>(at) = f(0);
      break;
    // Both kinds copy their three numbers unchanged. A direction is not brought to length 1 here,
    // so what is read back from the struct is exactly what was given, apart from the rounding to
    // float.
    case TuningKind::Vec3:
    case TuningKind::Direction:
      *static_cast<eng::Vec3*>(at) = eng::Vec3(f(0), f(1), f(2));
      break;
    // Reads all four numbers, so a caller with only red, green and blue has to supply an alpha
    // too, or f(3) would read past the end of its array.
    case TuningKind::Color:
      *static_cast<eng::Color*>(at) = eng::Color(f(0), f(1), f(2), f(3));
      break;
  }
}

// The size of the member that field() points at, for code that handles a value as raw memory
// without caring about its kind. Both must be used on the same entry, since the address alone says
// nothing about how far the value reaches.
size_t TuningEntry::bytes() const {
  // An int has its own branch so that its size comes from int itself and not from an assumption
  // that int and float are equally large. The other kinds are rows of floats: with four-byte
  // floats, Float gives 4, Vec3 and Direction 12, and Color 16.
  return kind == TuningKind::Int ? sizeof(int) : sizeof(float) * components();
}

// Returns a view, not a copy. The array behind it is a compile-time constant with static lifetime,
// so the span and pointers to its entries stay valid for the whole run, and it can be read even
// while other globals are being initialised. The length comes from the array's type, so adding a
// row needs no count to be updated.
std::span<const TuningEntry> TuningTable() { return kTable; }

// Gives the same object on every call, so callers can hold the reference. It is const and separate
// from the values in use, which leaves it usable as a starting point or for comparison after any
// number of changes to those.
const TuningValues& DefaultTuning() {
  // Built on the first call, not at a fixed point during start-up, so another global's initialiser
  // can call this without depending on the order of source files. The language makes sure that it
  // is built once even if two threads arrive together.
  static const TuningValues defaults = BuildDefaults();
  return defaults;
}

// The one set of values in use, handed out for writing; Tuning() shows the same object for
// reading. The returned reference lets a caller change any member directly, past the ranges in the
// table, so a new value should be checked first. The language guards only the first-call set-up:
// later reads and writes take no lock, so a write must not overlap a read on another thread.
TuningValues& MutableTuning() {
  // Starts as a full copy of the defaults, so the game has usable values before any file is read,
  // or when there is none. Being a copy, it can change without altering what DefaultTuning()
  // returns.
  static TuningValues current = DefaultTuning();
  return current;
}

// A read-only view of the live object, not a snapshot. Code that keeps this reference sees later
// writes made through MutableTuning(), while code that copies a value out keeps the old one until
// it reads again. That difference is what the tags in the table describe: an entry marked kNow has
// to be read from here at each use, and one marked kBuild may be copied while the scene is set up.
const TuningValues& Tuning() { return MutableTuning(); }

}  // namespace game
