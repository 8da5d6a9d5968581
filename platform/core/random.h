// One seedable generator for every random draw of the game (xoshiro128**, fixed algorithm so a
// seed gives the same draws on every machine).
#pragma once

#include <cstdint>

namespace eng {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // Uniform integer in [min, max), max excluded; min when max <= min.
  int Range(int min, int max);
  // Uniform float in [min, max], both ends included.
  float Range(float min, float max);
  // Uniform float in [0, 1], both ends included.
  float Value();

  // The process-wide generator that game code draws from (seeded by --seed).
  static Random& Global();

 private:
  uint32_t s_[4];
};

}  // namespace eng
