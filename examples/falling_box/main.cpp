// A crate dropped onto a table, with the engine alone: a window, lit meshes, a rigid body on
// Bullet, a tween and a UI label. It exits after --frames N (default 240, at 60 frames a second
// of game time), optionally writing the last frame to --screenshot FILE.png, and returns 0 only
// when the crate came to rest on the table.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/primitives.h"
#include "platform/render/render_settings.h"
#include "platform/render/screen_capture.h"
#include "platform/render/window.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

using eng::Color;
using eng::Vec2;
using eng::Vec3;

namespace {

constexpr float kTableTop = 0.5f;
constexpr float kCrate = 0.6f;  // edge length

eng::GameObject* Solid(eng::Scene& s, const char* name, Vec3 at, Vec3 size, Color color) {
  eng::GameObject* go = s.CreateObject(name);
  go->transform().SetPosition(at);
  go->AddComponent<eng::MeshFilter>(eng::Primitives::Box(size));
  go->AddComponent<eng::MeshRenderer>(eng::Material::Create(eng::ShaderKind::Lit, name, color));
  go->AddComponent<eng::BoxCollider>()->SetSize(size);
  return go;
}

// Says on screen whether the crate still moves.
struct RestLabel : eng::Component {
  eng::Ref<eng::Rigidbody> body;
  eng::Ref<eng::Text> text;
  void Update() {
    if (body && text && glm::length(body->velocity()) < 0.01f &&
        body->position().y < kTableTop + kCrate)
      text->text = "at rest on the table";
  }
};

void BuildScene(eng::Scene& s) {
  eng::GameObject* cam = s.CreateObject("Camera");
  auto* camera = cam->AddComponent<eng::Camera>();
  camera->fieldOfView = 45.f;
  camera->backgroundColor = Color(0.55f, 0.68f, 0.8f, 1.f);
  cam->transform().SetPosition(Vec3(2.2f, 2.6f, -4.2f));
  cam->transform().SetRotation(eng::LookRotation(Vec3(0, 0.7f, 0) - Vec3(2.2f, 2.6f, -4.2f)));
  eng::RenderSettings::Get().lightDirection = glm::normalize(Vec3(-0.5f, -0.8f, 0.4f));

  Solid(s, "Floor", Vec3(0, -0.05f, 0), Vec3(30, 0.1f, 30), Color(0.45f, 0.52f, 0.42f, 1));
  Solid(s, "Table", Vec3(0, kTableTop / 2, 0), Vec3(2, kTableTop, 1.4f),
        Color(0.62f, 0.42f, 0.22f, 1));
  eng::GameObject* crate =
      Solid(s, "Crate", Vec3(0.1f, 3.f, 0), Vec3(kCrate), Color(0.9f, 0.3f, 0.25f, 1));
  crate->transform().SetRotation(eng::Euler(25, 40, 15));
  auto* body = crate->AddComponent<eng::Rigidbody>();

  // A ball that bobs beside the table, for ever.
  eng::GameObject* ball = s.CreateObject("Ball");
  ball->transform().SetPosition(Vec3(-1.6f, 0.3f, 0.4f));
  ball->transform().SetLocalScale(Vec3(0.5f));
  ball->AddComponent<eng::MeshFilter>(eng::Primitives::Sphere());
  ball->AddComponent<eng::MeshRenderer>(
      eng::Material::Create(eng::ShaderKind::Lit, "Ball", Color(0.25f, 0.45f, 0.95f, 1)));
  eng::DOMove(ball->transform(), Vec3(-1.6f, 1.2f, 0.4f), 0.8f)
      .SetEase(eng::Ease::InOutSine)
      .SetLoops(-1, eng::LoopType::Yoyo);

  eng::GameObject* ui = s.CreateObject("Canvas");
  ui->AddComponent<eng::Canvas>()->referenceResolution = Vec2(800.f, 600.f);
  eng::RectTransform* rt = eng::CreateUiObject(s, "Label", &ui->transform(), Vec2(760.f, 60.f));
  rt->SetAnchors(Vec2(0.5f, 1.f), Vec2(0.5f, 1.f));
  rt->SetAnchoredPosition(Vec2(0.f, -50.f));
  auto* label = crate->AddComponent<RestLabel>();
  label->body = body;
  label->text = rt->gameObject().AddComponent<eng::Text>("falling...", 40.f, Color(1.f));
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 240;
  std::string screenshot;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) {
      screenshot = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--frames N] [--screenshot FILE.png]\n", argv[0]);
      return 2;
    }
  }
  if (frames < 1) {
    std::fprintf(stderr, "--frames needs a positive count\n");
    return 2;
  }

  eng::WindowOptions options;
  options.width = 800;
  options.height = 600;
  options.title = "Falling box";
  auto window = eng::Window::Open(options);
  if (!window) return 1;  // the reason is logged
  eng::Engine engine;     // destroyed before the window: GL objects go while the context lives
  window->Attach(engine);
  engine.RegisterScene("falling_box", BuildScene);
  eng::Scene& scene = engine.LoadScene("falling_box");
  eng::Ref<eng::Rigidbody> crate = scene.Find("Crate")->GetComponent<eng::Rigidbody>();

  for (int f = 0; f < frames && !window->shouldClose(); ++f) {
    if (!screenshot.empty() && f == frames - 1) eng::ScreenCapture::CaptureToFile(screenshot);
    engine.Frame(1.f / 60.f);
  }

  // At rest on the table: standing on a face, inside its top, not moving.
  const Vec3 p = crate->position();
  const bool onTable = std::abs(p.y - (kTableTop + kCrate / 2)) < 0.02f && std::abs(p.x) < 1.f &&
                       std::abs(p.z) < 0.7f && glm::length(crate->velocity()) < 0.01f;
  std::printf("crate at (%.3f, %.3f, %.3f): %s\n", p.x, p.y, p.z,
              onTable ? "at rest on the table" : "NOT at rest on the table");
  return onTable ? 0 : 1;
}
