// One frame of the UI's own work, headless: layout of every canvas element and the overlay's
// triangles (what the GL pass uploads), for a screen of about the game's size; and the same with
// outlined labels.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace eng {
namespace {

void UiFrames(benchmark::State& state, float outline) {
  const int panels = static_cast<int>(state.range(0));
  Engine engine;
  Scene& s = engine.SetScene(std::make_unique<Scene>("bench"));
  Transform* root = &s.CreateObject("Canvas")->AddComponent<Canvas>()->transform();
  for (int i = 0; i < panels; ++i) {
    RectTransform* p = CreateUiObject(s, "panel", root, Vec2(300, 120));
    p->SetAnchoredPosition(Vec2(static_cast<float>(i % 3) * 320 - 320, i * 10.f));
    p->gameObject().AddComponent<Image>(Sprites::RoundedRect(150, 60, 20));
    p->gameObject().AddComponent<Button>();
    RectTransform* label = CreateUiObject(s, "label", &p->transform(), Vec2(300, 120));
    auto* text = label->gameObject().AddComponent<Text>("LEVEL " + std::to_string(i), 60.f);
    text->outlineWidth = outline;
  }
  UiSystem& ui = engine.System<UiSystem>();
  size_t vertices = 0;
  for (auto _ : state) {
    ui.Layout();
    vertices = ui.BuildGeometry().vertices().size();
    benchmark::DoNotOptimize(vertices);
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}
void BM_UiLayoutAndGeometry(benchmark::State& state) { UiFrames(state, 0.f); }
BENCHMARK(BM_UiLayoutAndGeometry)->Arg(10)->Arg(100);

// The same with every label outlined as wide as the start screen's level number (16 copies).
void BM_UiOutlinedTextGeometry(benchmark::State& state) { UiFrames(state, 8.f); }
BENCHMARK(BM_UiOutlinedTextGeometry)->Arg(10)->Arg(100);

}  // namespace
}  // namespace eng
