#include "game/scenes/leg_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace game {

using eng::Vec2;
using eng::Vec3;

namespace {

constexpr float kPi = 3.14159265358979f;

// One station along the leg: local z, half-width, half-height and the height of the top.
struct Station {
  float z, halfWidth, halfHeight, top;
};
constexpr Station kStations[] = {
    {-1.0f, 1.15f, 0.55f, 0.02f}, {0.5f, 1.12f, 0.54f, 0.03f}, {2.0f, 1.05f, 0.5f, 0.02f},
    {3.1f, 0.95f, 0.44f, 0.03f},  {3.5f, 0.92f, 0.44f, 0.04f}, {3.9f, 0.95f, 0.45f, 0.01f},
    {5.0f, 0.95f, 0.46f, -0.01f}, {6.4f, 0.8f, 0.38f, -0.04f}, {kLegAnkleZ, 0.62f, 0.3f, -0.06f},
};

Station Sample(float z) {
  const int n = static_cast<int>(std::size(kStations));
  if (z <= kStations[0].z) return kStations[0];
  for (int i = 0; i + 1 < n; ++i) {
    const Station& a = kStations[i];
    const Station& b = kStations[i + 1];
    if (z <= b.z) {
      // Smoothstep between stations: the outline has no kinks at the stations.
      float t = (z - a.z) / (b.z - a.z);
      t = t * t * (3.f - 2.f * t);
      return {z, a.halfWidth + (b.halfWidth - a.halfWidth) * t,
              a.halfHeight + (b.halfHeight - a.halfHeight) * t, a.top + (b.top - a.top) * t};
    }
  }
  return kStations[n - 1];
}

struct Builder {
  std::vector<Vec3> v;
  std::vector<Vec2> uv;
  std::vector<uint32_t> sub[3];

  uint32_t Add(Vec3 p, Vec2 t) {
    v.push_back(p);
    uv.push_back(t);
    return static_cast<uint32_t>(v.size() - 1);
  }
  // A triangle facing away from `inside`.
  void Tri(int s, uint32_t a, uint32_t b, uint32_t c, Vec3 inside) {
    Vec3 f = glm::cross(v[b] - v[a], v[c] - v[a]);
    Vec3 mid = (v[a] + v[b] + v[c]) / 3.f;
    if (glm::dot(f, mid - inside) < 0.f) std::swap(b, c);
    sub[s].insert(sub[s].end(), {a, b, c});
  }
};

// A ring of `seg` vertices round `centre` in the plane of u and w, with radii ru and rw.
uint32_t Ring(Builder& b, Vec3 centre, Vec3 u, Vec3 w, float ru, float rw, int seg, float vCoord) {
  const uint32_t first = static_cast<uint32_t>(b.v.size());
  for (int j = 0; j < seg; ++j) {
    const float th = 2.f * kPi * static_cast<float>(j) / static_cast<float>(seg);
    b.Add(centre + u * (ru * std::cos(th)) + w * (rw * std::sin(th)),
          Vec2(static_cast<float>(j) / static_cast<float>(seg), vCoord));
  }
  return first;
}

// A leg's cross-section at z: the upper half is the station's ellipse (the cream, the hairs and the
// wax rest on it), the lower half swells into the calf behind the shin and flattens a little
// toward the sides, so the silhouette has a calf and a knee rather than a cone's straight edge.
uint32_t LegSection(Builder& b, Vec3 centre, const Station& st, int seg, float vCoord) {
  const uint32_t first = static_cast<uint32_t>(b.v.size());
  // The calf: fullest a little past the knee, gone by the thigh and the ankle.
  const float calfZ = (centre.z - 4.9f) / 1.5f;
  const float calf = 0.22f * std::exp(-calfZ * calfZ);
  // The back of the knee is hollow, between thigh and calf.
  const float kneeZ = (centre.z - 3.5f) / 0.45f;
  const float hollow = 0.06f * std::exp(-kneeZ * kneeZ);
  for (int j = 0; j < seg; ++j) {
    const float th = 2.f * kPi * static_cast<float>(j) / static_cast<float>(seg);
    const float c = std::cos(th), sn = std::sin(th);
    float ru = st.halfWidth, rw = st.halfHeight;
    if (sn < 0.f) {
      const float down = -sn;  // 0 at the sides, 1 straight below
      rw *= 1.f + (calf - hollow) * down * down * 1.4f;
      ru *= 1.f + calf * 0.35f * std::sqrt(down) - 0.04f * down;
    }
    b.Add(centre + Vec3(ru * c, rw * sn, 0.f),
          Vec2(static_cast<float>(j) / static_cast<float>(seg), vCoord));
  }
  return first;
}

// Joins two rings of `seg` vertices into a band, facing away from the centres.
void Band(Builder& b, int s, uint32_t r0, uint32_t r1, int seg, Vec3 c0, Vec3 c1) {
  const Vec3 inside = (c0 + c1) * 0.5f;
  for (int j = 0; j < seg; ++j) {
    const uint32_t j1 = static_cast<uint32_t>((j + 1) % seg);
    const uint32_t jj = static_cast<uint32_t>(j);
    b.Tri(s, r0 + jj, r0 + j1, r1 + jj, inside);
    b.Tri(s, r0 + j1, r1 + j1, r1 + jj, inside);
  }
}

// Closes a ring with a fan round its centre, facing along `outward`.
void Cap(Builder& b, int s, uint32_t ring, int seg, Vec3 centre, Vec3 outward) {
  const uint32_t c = b.Add(centre, Vec2(0.5f, 0.5f));
  for (int j = 0; j < seg; ++j) {
    const uint32_t a = ring + static_cast<uint32_t>(j);
    const uint32_t d = ring + static_cast<uint32_t>((j + 1) % seg);
    b.Tri(s, c, a, d, centre - outward);
  }
}

void Ellipsoid(Builder& b, int s, Vec3 centre, Vec3 radii, int seg, int rings) {
  const uint32_t top = b.Add(centre + Vec3(0, radii.y, 0), Vec2(0.5f, 1.f));
  uint32_t prev = 0;
  for (int i = 1; i < rings; ++i) {
    const float phi = kPi * static_cast<float>(i) / static_cast<float>(rings);
    const Vec3 c = centre + Vec3(0, radii.y * std::cos(phi), 0);
    const uint32_t r = Ring(b, c, Vec3(1, 0, 0), Vec3(0, 0, 1), radii.x * std::sin(phi),
                            radii.z * std::sin(phi), seg, 1.f - static_cast<float>(i) / rings);
    if (i == 1) {
      for (int j = 0; j < seg; ++j)
        b.Tri(s, top, r + static_cast<uint32_t>(j), r + static_cast<uint32_t>((j + 1) % seg),
              centre);
    } else {
      Band(b, s, prev, r, seg, centre, centre);
    }
    prev = r;
  }
  const uint32_t bottom = b.Add(centre - Vec3(0, radii.y, 0), Vec2(0.5f, 0.f));
  for (int j = 0; j < seg; ++j)
    b.Tri(s, bottom, prev + static_cast<uint32_t>(j), prev + static_cast<uint32_t>((j + 1) % seg),
          centre);
}

// A toe from `base` along `dir`: rings narrowing into a round tip, its nail on the side facing
// `nailSide`, near the tip (sub-mesh 2).
void Toe(Builder& b, Vec3 base, Vec3 dir, Vec3 nailSide, float r, float length) {
  constexpr int kSeg = 12, kRings = 7;
  const Vec3 across = glm::normalize(glm::cross(dir, nailSide));
  std::vector<uint32_t> rings;
  std::vector<Vec3> centres;
  for (int i = 0; i <= kRings; ++i) {
    const float t = static_cast<float>(i) / kRings;
    // Straight to 60% of the length, then a quarter circle into the tip.
    const float along = t * length;
    const float tipStart = length - r;
    float radius = r;
    if (along > tipStart) {
      const float q = std::min((along - tipStart) / r, 0.999f);
      radius = r * std::sqrt(1.f - q * q);
    }
    // A little fuller at the base, where the toe joins the foot.
    radius *= 1.f + 0.18f * (1.f - std::min(t * 3.f, 1.f));
    const Vec3 c = base + dir * along;
    centres.push_back(c);
    // Toes are wider than thick.
    rings.push_back(Ring(b, c, across, nailSide, radius * 1.08f, radius * 0.9f, kSeg, t));
  }
  for (size_t i = 0; i + 1 < rings.size(); ++i)
    Band(b, 0, rings[i], rings[i + 1], kSeg, centres[i], centres[i + 1]);
  Cap(b, 0, rings.back(), kSeg, base + dir * length, dir);
  // The nail: a thin shell over the top of the last third.
  const Vec3 nc = base + dir * (length - r * 1.1f) + nailSide * (r * 0.86f);
  const uint32_t top = b.Add(nc + nailSide * (r * 0.2f), Vec2(0.5f, 0.5f));
  constexpr int kNailSeg = 12;
  const uint32_t rim = Ring(b, nc, across, dir, r * 0.72f, r * 0.78f, kNailSeg, 0.f);
  for (int j = 0; j < kNailSeg; ++j)
    b.Tri(2, top, rim + static_cast<uint32_t>(j), rim + static_cast<uint32_t>((j + 1) % kNailSeg),
          nc - nailSide);
}

}  // namespace

float LegTopY(float z) { return Sample(z).top; }
float LegHalfWidth(float z) { return Sample(z).halfWidth; }

std::shared_ptr<eng::Mesh> MakeLegMesh() {
  Builder b;
  constexpr int kSeg = 28;
  const Vec3 across(1, 0, 0);

  // Thigh to ankle: elliptic sections along +Z.
  std::vector<Vec3> centres;
  std::vector<uint32_t> rings;
  const int kSteps = 44;
  for (int i = 0; i <= kSteps; ++i) {
    const float z = kLegStartZ + (kLegAnkleZ - kLegStartZ) * static_cast<float>(i) / kSteps;
    const Station st = Sample(z);
    const Vec3 c(0.f, st.top - st.halfHeight, z);
    centres.push_back(c);
    rings.push_back(LegSection(b, c, st, kSeg, static_cast<float>(i) / kSteps));
  }
  // The foot: the tube bends up from the ankle and stands on its heel, sole toward +Z.
  const Station ankle = Sample(kLegAnkleZ);
  const Vec3 ankleC = centres.back();
  const int kFootSteps = 10;
  Vec3 toeTip{0.f};
  float toeHalfWidth = 0.f;
  for (int i = 1; i <= kFootSteps; ++i) {
    const float t = static_cast<float>(i) / kFootSteps;
    const float ang = t * kPi * 0.5f;  // tangent turns from +Z to +Y
    const float bendR = 0.45f;
    const Vec3 c = ankleC + Vec3(0.f, bendR * (1.f - std::cos(ang)) + t * t * 0.55f,
                                 bendR * std::sin(ang) + t * 0.05f);
    const Vec3 tangent = glm::normalize(Vec3(0.f, std::sin(ang), std::cos(ang)));
    // The section's second axis: up along the shin, turning to -Z (the top of the foot).
    const Vec3 w = glm::normalize(glm::cross(tangent, across));
    // Narrow over the instep, widest across the ball of the foot; thinner toward the toes.
    const float ball = std::exp(-((t - 0.85f) * (t - 0.85f)) / 0.03f);
    const float halfW =
        ankle.halfWidth + (0.5f - ankle.halfWidth) * std::min(t * 1.6f, 1.f) + 0.12f * ball;
    const float halfT = ankle.halfHeight + (0.17f - ankle.halfHeight) * t;
    // The arch: the sole (away from w) draws in along the middle of the foot.
    const float arch = 1.f - 0.28f * std::sin(std::clamp((t - 0.25f) / 0.6f, 0.f, 1.f) * kPi);
    const uint32_t first = static_cast<uint32_t>(b.v.size());
    for (int j = 0; j < kSeg; ++j) {
      const float th = 2.f * kPi * static_cast<float>(j) / static_cast<float>(kSeg);
      const float sn = std::sin(th);
      const float rw = halfT * (sn < 0.f ? arch : 1.f);
      b.Add(c + across * (halfW * std::cos(th)) + w * (rw * sn),
            Vec2(static_cast<float>(j) / static_cast<float>(kSeg), 1.f + t));
    }
    centres.push_back(c);
    rings.push_back(first);
    toeTip = c;
    toeHalfWidth = halfW;
  }
  for (size_t i = 0; i + 1 < rings.size(); ++i)
    Band(b, 0, rings[i], rings[i + 1], kSeg, centres[i], centres[i + 1]);
  Cap(b, 0, rings.front(), kSeg, centres.front(), Vec3(0, 0, -1));
  Cap(b, 0, rings.back(), kSeg, centres.back(), Vec3(0, 1, 0));

  // The heel: a round pad behind the ankle's bend, under the foot.
  Ellipsoid(b, 0, ankleC + Vec3(0.f, -0.08f, 0.38f), Vec3(0.5f, 0.3f, 0.32f), 16, 10);

  // Five toes along the top of the foot, big toe first, each with its nail facing the thigh (-Z)
  // and up, where the camera behind the razor sees it. They fan out a little and shorten.
  const float toeR[5] = {0.125f, 0.092f, 0.085f, 0.078f, 0.07f};
  const float toeL[5] = {0.36f, 0.3f, 0.27f, 0.24f, 0.2f};
  const float toeDrop[5] = {0.f, 0.03f, 0.06f, 0.09f, 0.13f};
  float x = -toeHalfWidth + 0.05f;
  for (int k = 0; k < 5; ++k) {
    const float r = toeR[k];
    x += r * 1.08f;
    const float fan = 0.09f * (static_cast<float>(k) - 1.5f);
    const Vec3 dir = glm::normalize(Vec3(fan, 1.f, 0.08f));
    const Vec3 base = toeTip + Vec3(x, -0.12f - toeDrop[k], -0.03f);
    Toe(b, base, dir, Vec3(0.f, 0.f, -1.f), r, toeL[k] + 0.12f);
    x += r * 1.08f + 0.01f;
  }

  // Shorts: a cuff round the top of the thigh.
  {
    const Station st = Sample(kLegStartZ);
    const float grow = 0.03f;
    const Vec3 c0(0.f, st.top - st.halfHeight, kLegStartZ - 0.05f);
    const Vec3 c1(0.f, st.top - st.halfHeight, kLegStartZ + 0.45f);
    const uint32_t r0 =
        Ring(b, c0, across, Vec3(0, 1, 0), st.halfWidth + grow, st.halfHeight + grow, kSeg, 0.f);
    const uint32_t r1 =
        Ring(b, c1, across, Vec3(0, 1, 0), st.halfWidth + grow, st.halfHeight + grow, kSeg, 1.f);
    Band(b, 1, r0, r1, kSeg, c0, c1);
    Cap(b, 1, r0, kSeg, c0, Vec3(0, 0, -1));
    const uint32_t r2 = Ring(b, c1, across, Vec3(0, 1, 0), st.halfWidth + 0.005f,
                             st.halfHeight + 0.005f, kSeg, 1.f);
    Band(b, 1, r1, r2, kSeg, c1 + Vec3(0, 0, -0.5f), c1 + Vec3(0, 0, -0.5f));
  }

  auto mesh = std::make_shared<eng::Mesh>("Leg");
  mesh->closed = true;  // capped at the cuff and rounded off at the toes
  mesh->SetVertices(b.v);
  mesh->SetUVs(b.uv);
  mesh->SetSubMeshCount(3);
  for (int s = 0; s < 3; ++s) mesh->SetTriangles(b.sub[s], s);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

std::shared_ptr<eng::Mesh> MakeLegShadowMesh(float spread) {
  // The footprint: the shin's outline to the ankle, then the heel's width; from the shorts' cuff
  // to the back of the heel.
  const auto halfWidth = [](float z) { return z < kLegAnkleZ ? LegHalfWidth(z) : 0.62f; };
  constexpr float kFrom = kLegStartZ - 0.05f, kTo = 8.4f;
  // Fully dark a little inside the outline (hidden under the leg anyway), fading out past it,
  // and rounded off over `kEnd` beyond either end.
  constexpr float kCore = 0.75f, kEnd = 0.9f, kEndInset = 0.3f;
  spread = std::max(spread, kCore + 0.05f);
  // Columns out from the middle, as fractions of the half-width: through the core, then evenly
  // over the fade, dense enough that the rounded ends stay round once uv.y is interpolated.
  constexpr int kFadeColumns = 5;
  std::array<float, 3 + kFadeColumns> columns{0.f, 0.4f, kCore};
  for (int c = 1; c <= kFadeColumns; ++c)
    columns[static_cast<size_t>(2 + c)] =
        kCore + (spread - kCore) * static_cast<float>(c) / kFadeColumns;
  constexpr int kSide = 2 + kFadeColumns, kCols = 2 * kSide + 1;
  constexpr int kRows = 44;
  const float z0 = kFrom + kEndInset - kEnd, z1 = kTo - kEndInset + kEnd;
  std::vector<Vec3> v;
  std::vector<Vec2> uv;
  std::vector<uint32_t> tris;
  for (int i = 0; i <= kRows; ++i) {
    const float z = z0 + (z1 - z0) * static_cast<float>(i) / kRows;
    const float w = halfWidth(std::clamp(z, kFrom, kTo));
    const float along = std::max({kFrom + kEndInset - z, z - (kTo - kEndInset), 0.f}) / kEnd;
    for (int j = 0; j < kCols; ++j) {
      const float f = columns[static_cast<size_t>(std::abs(j - kSide))];
      const float across = std::clamp((f - kCore) / (spread - kCore), 0.f, 1.f);
      v.emplace_back((j < kSide ? -f : f) * w, 0.f, z);
      uv.emplace_back(static_cast<float>(j) / static_cast<float>(kCols - 1),
                      std::min(1.f, std::sqrt(across * across + along * along)));
    }
  }
  for (int i = 0; i < kRows; ++i)
    for (int j = 0; j + 1 < kCols; ++j) {
      const auto a = static_cast<uint32_t>(i * kCols + j), b = a + static_cast<uint32_t>(kCols);
      tris.insert(tris.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  auto mesh = std::make_shared<eng::Mesh>("LegShadow");
  mesh->SetVertices(v);
  mesh->SetNormals(std::vector<Vec3>(v.size(), Vec3(0.f, 1.f, 0.f)));
  mesh->SetUVs(uv);
  mesh->SetTriangles(tris);
  mesh->RecalculateBounds();
  return mesh;
}

std::shared_ptr<eng::Mesh> MakeHairMesh() {
  Builder b;
  constexpr int kSeg = 6;
  constexpr int kSteps = 5;
  std::vector<uint32_t> rings;
  std::vector<Vec3> centres;
  for (int i = 0; i <= kSteps; ++i) {
    const float t = static_cast<float>(i) / kSteps;
    // Taller than the cream's blanket (about 0.15 at the hairs' scale), with a slight curl.
    const Vec3 c(0.f, 1.8f * t, 0.3f * t * t);
    centres.push_back(c);
    const float r = 0.32f * (1.f - 0.8f * t);
    rings.push_back(Ring(b, c, Vec3(1, 0, 0), Vec3(0, 0, 1), r, r, kSeg, t));
  }
  for (size_t i = 0; i + 1 < rings.size(); ++i)
    Band(b, 0, rings[i], rings[i + 1], kSeg, centres[i], centres[i + 1]);
  Cap(b, 0, rings.back(), kSeg, centres.back(), Vec3(0, 1, 0));
  auto mesh = std::make_shared<eng::Mesh>("Hair");
  mesh->closed = true;  // capped at the tip; its open root sits inside the leg
  mesh->SetVertices(b.v);
  mesh->SetUVs(b.uv);
  mesh->SetTriangles(b.sub[0]);
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace game
