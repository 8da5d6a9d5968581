// The game's tunable values as data: one process-wide set, read by the scene builders and by the
// few components that read a value while playing. The built-in table (tuning_table.cpp) gives every
// value its key, default, allowed range, help and whether it applies at once or on the next scene
// build; the shipped files under game/tuning/ hold the same values for a designer to edit
// (tuning_files.h reads, checks and writes them). Depends on platform/core (vectors and colours).
#pragma once

#include <cstddef>
#include <span>

#include "platform/core/math.h"

namespace game {

struct LegFieldTuning {
  int xSize, zSize, strips;
  float separation, diameter, hairProbability;
  float startZ;  // first row, in the piece's frame
};

// A hazard of a piece catalogue entry: its kind (a HazardKind number, 0: none) and its place on
// the leg, along it from the piece's start and across it from the razor's line.
struct PieceHazardTuning {
  int kind;
  float z, x;
};
inline constexpr int kPieceHazards = 2;

// How a catalogue entry's piece is built: the leg with its appear event keyed on the root, or on
// the Model child and relayed by its LegAnimatorHelper.
enum class PieceTemplate : int { Leg = 0, LegRelayed = 1 };

// One entry of the piece catalogue ("pieces.<name>.*"): the template, its cream field, its
// hazards, the first day it may be drawn and its weight in the draw (0: never drawn).
struct PieceTuning {
  int pieceTemplate;  // a PieceTemplate
  LegFieldTuning field;
  PieceHazardTuning hazards[kPieceHazards];
  int firstDay, weight;
};
inline constexpr int kPieceEntries = 9;

// Every field is set from the built-in table; nothing here has a default of its own.
struct TuningValues {
  struct Razor {
    float speed, rotationSpeed, fillSpeed, pressDelay;
    eng::Vec3 headBoxSize, triggerSize;
    float shimmerRate;
    eng::Color handleColor, gripColor, headColor, bladeColor, stripColor;
    eng::Color foamColor, foamSubsurface, foamEmission, collectedHairColor;
    float shadowRadius, shadowStrength;
    float shimmerLifetimeMin, shimmerLifetimeMax, shimmerSpeedMin, shimmerSpeedMax;
    float shimmerSizeMin, shimmerSizeMax, shimmerRadius;
    eng::Color shimmerColorA, shimmerColorB;
  } razor;
  struct Camera {
    eng::Vec3 levelOffset;
    float levelPitch, levelFov, levelFitAspect, levelWideAspect, levelWideFocus, levelFollowSpeed;
    eng::Vec3 shavingOffset;
    float shavingPitch, shavingFov, shavingFollowSpeed;
    eng::Vec3 finalOffset, finalEuler;
    float finalMoveSeconds, finalTurnSeconds;
  } camera;
  struct Course {
    float levelRazorStartZ, levelCourseStartZ;
    float legSpacingMin, legSpacingMax, waterSpacingMin, waterSpacingMax;
    float waterHeight, waterBack, finalHeight;
    float bucketFillAbove;
    int legsBeforeBucketAbove;
    float endingWait;
    int initialMaxCount;
    float legDestroyerDistance;
    float shavingRazorStartZ, shavingFirstPieceZ, shavingPieceSpacing;
  } course;
  struct Legs {
    float sliderReach, sliderSeconds;
    eng::Color sliderColor, plasterColor, plasterPadColor, hazardInkColor;
    float shadowY, shadowSpread, finalShadowY, finalShadowSpread;
    float hairAppearSeconds, hairFollowRate, hairFallSeconds;
  } legs;
  struct Look {
    eng::Vec3 lightDirection;  // normalised when applied
    eng::Color lightColor, ambientSky, ambientGround;
    eng::Color skyColor, fogSimpleColor;
    float fogDistance, backdropDistance, vignetteDistance;
    // The shared materials, palettes in the order the pieces pick from them.
    eng::Color cream[4], skin[6], nails[6];
    eng::Color skinSubsurface, shorts, hair, hazard, legShadow;
    eng::Color horizonColor, vignetteColor;
    float fogFadeSeconds;
  } look;
  struct Final {
    float spatulaSpeed, spatulaRotationSpeed, pixelsToDistance;
    float bendAngle, bendLength, spatulaLeaveSeconds;
    eng::Color spatulaColor, waxColor, waxEmission, benchColor, towelColor, sparkleColor;
    float sparkleRate, sparkleRadius, sparkleLifetimeMin, sparkleLifetimeMax;
    float sparkleSpeedMin, sparkleSpeedMax, sparkleSizeMin, sparkleSizeMax;
    eng::Color sparkleColorA, sparkleColorB;
  } final;
  struct Water {
    int substeps;
    float wallTop;
    float splashSpeedMin, splashSpeedMax, splashLifetimeMin, splashLifetimeMax;
    float wallThickness, wallBottom;
    eng::Color shellColor, rimColor, insideColor, bandColor, waterColor;
    float splashRadius, splashAngle, splashSizeMin, splashSizeMax;
    eng::Color splashColorA, splashColorB;
    float splashGravity, splashDrag;
  } water;
  struct Ui {
    eng::Color inkColor, buttonColor, ribbonColor, goldColor, socketColor, collectColor;
    float pulseGrow, pulseGrowSeconds, pulseWaitSeconds;
    eng::Color wordColor, wordShadowColor;
    eng::Color awesomeColor, silkyColor, perfectColor, hairyColor, oopsColor, missedColor;
    eng::Color warningColor;
    float starGrowSeconds, betweenStarsSeconds, collectAppearSeconds;
    eng::Color dimColor, cardColor, starBurstColor, titleShadowColor;
    float confettiSeconds, confettiRadius, confettiAngle, confettiSpeedMin, confettiSpeedMax;
    float confettiLifetimeMin, confettiLifetimeMax, confettiSizeMin, confettiSizeMax;
    eng::Color confettiColorA, confettiColorB;
    float confettiSpin, confettiGravity, confettiDrag;
    eng::Color outlineColor;
    float outlineWidth, toggleAlpha;
    eng::Color barColor, trailColor, swipeColor;
    float reactionGrowSeconds, reactionHoldSeconds, reactionShrinkSeconds;
    float startShrinkSeconds, whiteFadeSeconds;
  } ui;
  struct Pieces {
    PieceTuning entries[kPieceEntries];  // in the table's order (PieceNames())
  } pieces;
  struct Rules {
    int threeStarsUpTo, twoStarsUpTo;  // negative reactions
    int rewardCoins;
  } rules;
};

// The values in use: the built-in defaults until a tuning folder is loaded (TuningWatch).
const TuningValues& Tuning();
// For the loader and for tests that set a value directly.
TuningValues& MutableTuning();

enum class TuningKind { Int, Float, Vec3, Direction, Color };
// When a changed value shows: when used (read while playing: the next press, piece or frame; the
// light is re-applied at once), on the next scene build, or on the next start (materials and meshes
// that every scene shares are made once per process).
enum class TuningApplies { AtOnce, NextScene, NextStart };

struct TuningEntry {
  const char* key;  // "<file>.<name>": the part before the first dot names the file
  TuningKind kind;
  TuningApplies applies;
  double def[4];    // the components of the default (one for Int and Float)
  double min, max;  // per component
  const char* help;
  void* (*field)(TuningValues&);  // where the value goes

  int components() const;
  size_t bytes() const;  // of the field it fills
  // Writes `parts` (components()) into the field of `out`.
  void Store(const double* parts, TuningValues& out) const;
};

// The built-in table, in file order.
std::span<const TuningEntry> TuningTable();
// The built-in defaults.
const TuningValues& DefaultTuning();

}  // namespace game
