// Registered shader kinds and render passes as plain data: no window, no GL.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/render/material.h"
#include "platform/render/render_pass.h"
#include "platform/render/render_system.h"
#include "tests/support/expect_assert.h"

namespace eng {
namespace {

// The braces fill the description by position, so the order here must match the members of
// ShaderKindDesc: name, a second string left empty, fragment source, blending.
ShaderKindDesc Desc(std::string name, std::string fragment, bool transparent = false) {
  return {std::move(name), "", std::move(fragment), transparent};
}

TEST(ShaderKindTest, RegisteringGivesOneKindPerNameWithItsNameAndBlending) {
  const auto glow = RegisterShaderKind(Desc("KindTestGlow", "void main() {}", true));
  ASSERT_TRUE(glow);
  EXPECT_GE(static_cast<int>(*glow), kFirstCustomShaderKind);
  // The same name with the same source and blending is not a clash: it gives back the kind already
  // made, so code may register twice.
  EXPECT_EQ(RegisterShaderKind(Desc("KindTestGlow", "void main() {}", true)), glow);
  const auto solid = RegisterShaderKind(Desc("KindTestSolid", "void main() {}"));
  ASSERT_TRUE(solid);
  EXPECT_NE(*solid, *glow);
  EXPECT_STREQ(ShaderKindName(*glow), "KindTestGlow");
  EXPECT_TRUE(IsTransparent(*glow));
  EXPECT_FALSE(IsTransparent(*solid));
  ASSERT_NE(FindShaderKind(*solid), nullptr);
  EXPECT_EQ(FindShaderKind(*solid)->fragmentSource, "void main() {}");
  // Built-in and unknown kinds have no description.
  EXPECT_EQ(FindShaderKind(ShaderKind::Lit), nullptr);
  EXPECT_STREQ(ShaderKindName(ShaderKind::Lit), "Lit");
  // The highest number below the limit stands in for an unregistered kind, which holds as long as
  // this process registers too few kinds to reach it.
  EXPECT_STREQ(ShaderKindName(static_cast<ShaderKind>(kShaderKindLimit - 1)), "?");
  EXPECT_FALSE(IsCustomShaderKind(static_cast<ShaderKind>(kShaderKindLimit - 1)));
  // A material of a registered kind reads the usual defaults.
  Material m(*solid, "m");
  EXPECT_EQ(m.color(), Color(1.f));
}

TEST(ShaderKindTest, BadOrClashingRegistrationsAreRefusedWithTheReason) {
  ASSERT_TRUE(RegisterShaderKind(Desc("KindTestClash", "void main() {}")));
  struct Case {
    const char* what;
    ShaderKindDesc desc;
    const char* logged;
  };
  const Case cases[] = {
      {"empty name", Desc("", "void main() {}"), "a name and a fragment source"},
      {"empty fragment", Desc("KindTestEmpty", ""), "a name and a fragment source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    EXPECT_FALSE(RegisterShaderKind(c.desc));
    EXPECT_TRUE(log.Contains(c.logged, LogLevel::Error));
  }
  // The same name with other sources or blending: two callers disagree on one kind, a mistake of
  // the calling code.
  EXPECT_ENG_ASSERT(EXPECT_FALSE(RegisterShaderKind(Desc("KindTestClash", "void main() { }"))),
                    "registered already, differently");
  EXPECT_ENG_ASSERT(EXPECT_FALSE(RegisterShaderKind(Desc("KindTestClash", "void main() {}", true))),
                    "registered already, differently");
}

// Claims a single kind and counts its Draw calls, so a test can show that none came.
class CountingPass : public RenderPass {
 public:
  explicit CountingPass(ShaderKind k) : kind_(k) {}
  // The span points at the member itself, so it is valid only as long as the pass lives.
  std::span<const ShaderKind> kinds() const override { return {&kind_, 1}; }
  void Draw(const RenderPassContext&, std::span<const RenderPassItem>) override { ++draws; }
  int draws = 0;

 private:
  ShaderKind kind_;
};
class OtherPass : public CountingPass {
  using CountingPass::CountingPass;
};

// Headless, passes are kept (for a context that may come) and found by type; a second claim on
// a kind is refused; nothing is drawn.
TEST(ShaderKindTest, PassesAreHeldHeadlessFoundByTypeAndClaimsDoNotOverlap) {
  const ShaderKind a = *RegisterShaderKind(Desc("KindTestPassA", "void main() {}"));
  const ShaderKind b = *RegisterShaderKind(Desc("KindTestPassB", "void main() {}"));
  Engine engine;
  auto& rs = engine.System<RenderSystem>();
  EXPECT_EQ(rs.FindPass<CountingPass>(), nullptr);
  RenderPass* first = rs.AddPass(std::make_unique<CountingPass>(a));
  ASSERT_NE(first, nullptr);
  {
    LogCapture log;
    EXPECT_EQ(rs.AddPass(std::make_unique<OtherPass>(a)), nullptr);
    EXPECT_TRUE(log.Contains("claimed by another pass", LogLevel::Error));
  }
  RenderPass* second = rs.AddPass(std::make_unique<OtherPass>(b));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(rs.FindPass<CountingPass>(), first);  // the first of that type (or derived)
  EXPECT_EQ(rs.FindPass<OtherPass>(), second);
  EXPECT_EQ(rs.AddPass(nullptr), nullptr);
  {
    LogCapture log;
    EXPECT_EQ(rs.AddPass(std::make_unique<CountingPass>(static_cast<ShaderKind>(-1))), nullptr);
    EXPECT_TRUE(log.Contains("unknown shader kind", LogLevel::Error));
  }
  {
    // The kinds run up to kShaderKindLimit, which is past the last one.
    LogCapture log;
    EXPECT_EQ(rs.AddPass(std::make_unique<CountingPass>(static_cast<ShaderKind>(kShaderKindLimit))),
              nullptr);
    EXPECT_TRUE(
        log.Contains("unknown shader kind " + std::to_string(kShaderKindLimit), LogLevel::Error));
    EXPECT_NE(
        rs.AddPass(std::make_unique<CountingPass>(static_cast<ShaderKind>(kShaderKindLimit - 1))),
        nullptr);
  }
  engine.SetScene(std::make_unique<Scene>("headless"));
  engine.Frame(1.f / 60.f);
  EXPECT_EQ(static_cast<CountingPass*>(first)->draws, 0);
}

}  // namespace
}  // namespace eng
