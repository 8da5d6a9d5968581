/*
 * Pins down who shares and who copies in the material code. Materials are shared by pointer
 * between renderers, while the list of a renderer's slots and its property block are handed over
 * as copies, so an edit to either counts only once it is set again. Properties are reached by name
 * or by the integer id made from the name. The texture tests need no scene and cover pixels that
 * are painted lazily, with the version number telling when the content has changed since creation.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"

namespace eng {
namespace {

class MaterialTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.SetScene(std::make_unique<Scene>("t")); }
  // The object is made in the active scene and the returned pointer does not own it, so it must
  // not outlive the fixture's engine.
  MeshRenderer* NewRenderer(const char* name) {
    return engine.activeScene()->CreateObject(name)->AddComponent<MeshRenderer>();
  }
  Engine engine;
};

TEST_F(MaterialTest, ColourOfASharedMaterialIsSeenByEveryRenderer) {
  auto fog = Material::Create(ShaderKind::Water, "fog");
  MeshRenderer* a = NewRenderer("a");
  MeshRenderer* b = NewRenderer("b");
  // One renderer gets the material through the single setter and the other through the list. The
  // colour is set only afterwards, so both can see it only by holding the same object.
  a->SetSharedMaterial(fog);
  b->SetMaterials({fog});
  fog->SetColor("_FogColor", Color(0.7f, 0.7f, 0.7f, 0.25f));
  EXPECT_EQ(a->sharedMaterial()->GetColor("_FogColor"), Color(0.7f, 0.7f, 0.7f, 0.25f));
  EXPECT_EQ(b->sharedMaterials()[0]->GetColor(Shader::PropertyToID("_FogColor")),
            Color(0.7f, 0.7f, 0.7f, 0.25f));
}

TEST_F(MaterialTest, ReplacingOneSlotLeavesTheOthers) {
  auto skin = Material::Create(ShaderKind::Lit, "skin");
  auto middle = Material::Create(ShaderKind::Lit, "middle");
  auto nails = Material::Create(ShaderKind::Lit, "nails");
  auto newSkin = Material::Create(ShaderKind::Lit, "newSkin");
  auto newNails = Material::Create(ShaderKind::Lit, "newNails");
  MeshRenderer* leg = NewRenderer("leg");
  leg->SetMaterials({skin, middle, nails});
  struct Case {
    size_t slot;
    std::shared_ptr<Material> with;
  };
  // The list is fetched afresh on each pass, so the second pass, for slot 0, carries along the new
  // nails put in slot 2 by the first. A list fetched once before the loop would put the old nails
  // back.
  for (const Case& c : {Case{2, newNails}, Case{0, newSkin}}) {
    auto list = leg->materials();  // a copy: changing it does nothing until it is given back
    list[c.slot] = c.with;
    EXPECT_NE(leg->sharedMaterials()[c.slot], c.with);
    leg->SetMaterials(list);
  }
  ASSERT_EQ(leg->sharedMaterials().size(), 3u);
  EXPECT_EQ(leg->sharedMaterials()[0], newSkin);
  EXPECT_EQ(leg->sharedMaterials()[1], middle);
  EXPECT_EQ(leg->sharedMaterials()[2], newNails);
  EXPECT_EQ(leg->sharedMaterial(), newSkin);
}

TEST_F(MaterialTest, PropertiesByNameAndIdAgreeAndAbsentOnesReadAsDefaults) {
  Material m(ShaderKind::Lit, "lit");
  const int id = Shader::PropertyToID("_Smoothness");
  EXPECT_EQ(Shader::PropertyToID("_Smoothness"), id);
  // One extra letter must give another id, or two properties would share a value.
  EXPECT_NE(Shader::PropertyToID("_Smoothnesss"), id);
  EXPECT_EQ(Shader::PropertyName(id), "_Smoothness");
  m.SetFloat("_Smoothness", 0.1f);
  EXPECT_FLOAT_EQ(m.GetFloat(id), 0.1f);
  EXPECT_EQ(m.color(), Color(1.f));  // unset main colour: white
  EXPECT_FALSE(m.HasProperty("_Color"));
  EXPECT_FLOAT_EQ(m.GetFloat("_Missing"), 0.f);
  m.SetInt("_Count", 3);
  // A material converts an integer when it is read as a float; the property block further down
  // does not.
  EXPECT_FLOAT_EQ(m.GetFloat("_Count"), 3.f);
}

TEST_F(MaterialTest, PropertyBlockByIdentifierAppliedClearedAndRemoved) {
  static const int kNum = Shader::PropertyToID("_NumParticles");
  static const int kPos = Shader::PropertyToID("_ParticlesPos");
  static const int kSize = Shader::PropertyToID("_ParticlesSize");
  MeshRenderer* r = NewRenderer("cream");
  r->SetSharedMaterial(Material::Create(ShaderKind::Lit));
  EXPECT_FALSE(r->HasPropertyBlock());

  MaterialPropertyBlock block;
  std::vector<Vec4> pos(256, Vec4(0.f));
  std::vector<float> size(256, 0.f);
  // Only entry 1 differs from the fill value, so reading it back shows that the contents arrived
  // in place and not just an array of the right length.
  pos[1] = Vec4(1, 2, 3, 0);
  size[1] = 0.5f;
  block.SetVectorArray(kPos, pos);
  block.SetFloatArray(kSize, size);
  block.SetInt(kNum, 2);
  r->SetPropertyBlock(block);

  // The renderer holds its own copy: later changes to the caller's block are not seen until the
  // block is applied again.
  block.SetInt(kNum, 7);
  const MaterialPropertyBlock* applied = r->propertyBlock();
  ASSERT_NE(applied, nullptr);
  EXPECT_EQ(applied->GetInt(kNum), 2);
  ASSERT_EQ(applied->GetVectorArray(kPos).size(), 256u);
  EXPECT_EQ(applied->GetVectorArray(kPos)[1], Vec4(1, 2, 3, 0));
  EXPECT_FLOAT_EQ(applied->GetFloatArray(kSize)[1], 0.5f);

  // Re-applying reuses the renderer's storage.
  const Vec4* storage = applied->GetVectorArray(kPos).data();
  // The array length is unchanged at 256, so the data must stay at the same address, while the
  // count moving from 2 to 7 proves that the new values were taken.
  r->SetPropertyBlock(block);
  EXPECT_EQ(r->propertyBlock()->GetVectorArray(kPos).data(), storage);
  EXPECT_EQ(r->propertyBlock()->GetInt(kNum), 7);

  // The material's own values are untouched by the block.
  EXPECT_FALSE(r->sharedMaterial()->HasProperty(kNum));

  MaterialPropertyBlock out;
  r->GetPropertyBlock(out);
  EXPECT_EQ(out.GetInt(kNum), 7);
  block.Clear();
  EXPECT_TRUE(block.isEmpty());
  // Starts as true so that the false checked below can only have been written by the call.
  bool found = true;
  EXPECT_EQ(block.GetInt(kNum, &found), 0);
  EXPECT_FALSE(found);

  r->RemovePropertyBlock();
  EXPECT_FALSE(r->HasPropertyBlock());
  EXPECT_EQ(r->propertyBlock(), nullptr);
  // The block still holds the 7 read earlier, so finding it empty shows that a renderer without a
  // block clears the destination instead of leaving it alone.
  r->GetPropertyBlock(out);
  EXPECT_TRUE(out.isEmpty());
}

TEST_F(MaterialTest, ChangingAPropertysTypeReplacesIt) {
  MaterialPropertyBlock b;
  const int id = Shader::PropertyToID("_X");
  b.SetFloat(id, 2.f);
  // The integer takes over the id: the float reads as not found, and one entry remains, not one
  // per type.
  b.SetInt(id, 3);
  bool found = true;
  EXPECT_FLOAT_EQ(b.GetFloat(id, &found), 0.f);
  EXPECT_FALSE(found);
  EXPECT_EQ(b.GetInt(id), 3);
  EXPECT_EQ(b.properties().properties().size(), 1u);
}

// A texture with a painter is painted once, when its pixels are first read or written, and the
// painting is not a change of version (nothing uploads it twice).
TEST(TextureTest, APainterRunsOnceOnFirstUseOfThePixels) {
  // The painter writes through the same SetPixel that sets off the painting, so a count of 1 also
  // shows that it does not start itself again. Asking for the version or width leaves the count at
  // 0.
  int runs = 0;
  Texture2D t(4, 2, Color(0.f), [&](Texture2D& self) {
    ++runs;
    self.SetPixel(1, 1, Color(1, 0, 0, 1));
  });
  const uint64_t made = t.version();
  EXPECT_EQ(t.width(), 4);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(t.GetPixel(1, 1), Color(1, 0, 0, 1));
  EXPECT_EQ(t.GetPixel(0, 0), Color(0.f));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(t.version(), made);
  t.SetPixel(0, 0, Color(1.f));
  EXPECT_EQ(runs, 1);
  EXPECT_GT(t.version(), made);

  // A write before any read lands on the painted picture, not under it.
  Texture2D u(2, 2, Color(0.f), [](Texture2D& self) { self.SetPixel(0, 0, Color(0, 0, 1, 1)); });
  // Were the painter to run after this write, its blue would replace the green.
  u.SetPixel(0, 0, Color(0, 1, 0, 1));
  EXPECT_EQ(u.GetPixel(0, 0), Color(0, 1, 0, 1));
  Texture2D w(2, 2, Color(0.f), [](Texture2D& self) { self.SetPixel(1, 0, Color(1.f)); });
  // Raw access must trigger the painter too. With four bytes per pixel, index 4 * 1 + 3 = 7 is the
  // alpha of pixel (1, 0), which goes from the fill's 0 to 255.
  EXPECT_EQ(w.pixels()[4 * 1 + 3], 255);
}

}  // namespace
}  // namespace eng
