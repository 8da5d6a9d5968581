// The browser front end: the page's frame callback drives the same GameApp the desktop loop does.
// It reads the options from the page address, mounts the data directory on IndexedDB (emscripten's
// IDBFS) and starts the game once the saved files are back, sizes the canvas to the page at the
// device pixel ratio, pauses the game while the page is hidden, copies the data directory back to
// IndexedDB after every save, prints analytics lines to the console, and keeps a small state
// object (window.shaveRun) up to date for the page and its tests.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/game_app.h"
#include "app/options.h"
#include "app/url_options.h"
#include "game/level/save_data.h"
#include "game/level/ui_manager.h"
#include "game/shaving/razor.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/screen.h"
#include "platform/io/analytics.h"
#include "platform/io/input.h"
#include "platform/io/storage.h"
#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

constexpr const char* kDataDir = "/data";
constexpr const char* kFontFile = "/fonts/DejaVuSans-Bold.ttf";  // bundled by the link step

// The page-side halves, in JavaScript (clang-format would break its operators).
// clang-format off

// The page's state object, made before anything else publishes to it.
EM_JS(void, WebInitState, (), {
  var s = window.shaveRun || {};
  s.state = "starting";
  s.frame = 0;
  s.time = 0;
  s.day = -1;
  s.coins = -1;
  s.levelText = "";
  s.coinsText = "";
  s.startScreen = false;
  s.playing = false;
  s.playButton = null;
  s.razorDown = false;
  s.pointerDown = false;
  s.lastEvent = null;
  s.events = [];
  s.errors = [];
  s.storage = "pending";
  s.syncs = 0;
  s.syncing = false;
  s.ui = [];
  // The visible buttons and texts of the active scene, measured now (for tests and hosting
  // pages): [{kind, name, x, y, width, height, em}] in CSS pixels from the top-left corner.
  s.measureUi = function() {
    _shaverun_measure_ui();
    return s.ui;
  };
  window.shaveRun = s;
});

// The safe-area insets the page reports (env(safe-area-inset-*), read from a probe element's
// padding), in CSS pixels: left, top, right, bottom into `out`.
EM_JS(void, WebSafeInsets, (float* out), {
  var probe = document.getElementById("safe-area");
  var values = [0, 0, 0, 0];
  if (probe) {
    var style = getComputedStyle(probe);
    values = [style.paddingLeft, style.paddingTop, style.paddingRight, style.paddingBottom]
      .map(function(v) { return parseFloat(v) || 0; });
  }
  for (var i = 0; i < 4; i++) HEAPF32[(out >> 2) + i] = values[i];
});

EM_JS(void, WebPublishUi, (const char* json), {
  window.shaveRun.ui = JSON.parse(UTF8ToString(json));
});

EM_JS(char*, WebQuery, (), {
  var q = window.location.search || "";
  var n = lengthBytesUTF8(q) + 1;
  var p = _malloc(n);
  stringToUTF8(q, p, n);
  return p;
});

// Mounts IndexedDB at `dir` and reads it back; shaverun_storage_ready(1) when the saved files are
// in place, (0) when there is no IndexedDB to use (private mode, blocked storage): the game then
// plays from memory, and that is said once on the console.
EM_JS(void, WebMountStorage, (const char* dir), {
  var path = UTF8ToString(dir);
  var s = window.shaveRun;
  function done(err) {
    s.storage = err ? "unavailable" : "ready";
    if (err) console.error("storage unavailable (" + err + "): progress is kept in memory only");
    _shaverun_storage_ready(err ? 0 : 1);
  }
  try {
    FS.mkdirTree(path);
    if (typeof indexedDB === "undefined" || !indexedDB) throw new Error("no IndexedDB");
    FS.mount(IDBFS, {}, path);
  } catch (e) {
    done(e && e.message ? e.message : String(e));
    return;
  }
  FS.syncfs(true, function(err) { done(err ? (err.message || String(err)) : null); });
});

// Copies the data directory to IndexedDB. One copy runs at a time; a save made meanwhile asks
// for one more copy when it ends, so the last save is always the one stored. A failure (quota)
// is said once and play goes on.
EM_JS(void, WebSyncStorage, (), {
  var s = window.shaveRun;
  if (s.storage !== "ready") return;
  if (s.syncing) {
    s.syncAgain = true;
    return;
  }
  s.syncing = true;
  function done(err) {
    if (err && !s.syncFailed) {
      s.syncFailed = true;
      console.error("cannot store progress (" + (err.message || err) + "): kept in memory only");
    }
    if (s.syncAgain) {
      s.syncAgain = false;
      FS.syncfs(false, done);
      return;
    }
    s.syncing = false;
    s.syncs++;
  }
  FS.syncfs(false, done);
});

// Resizes the canvas's drawing buffer through emscripten's browser layer, which also tells GLFW
// (its window and framebuffer sizes follow the canvas).
EM_JS(void, WebSetCanvasSize, (int w, int h), { Browser.setCanvasSize(w, h); });

EM_JS(void, WebPublishFrame, (int frame, double time, int day, int coins), {
  var s = window.shaveRun;
  s.frame = frame;
  s.time = time;
  s.day = day;
  s.coins = coins;
});

// Where the start screen's play button is, in CSS pixels from the top-left corner, whether the
// razor has been switched on (a level is being played), whether it is pressed onto the leg, and
// whether the game sees the pointer held.
EM_JS(void, WebPublishPlay, (int playing, double x, double y, int razorDown, int pointerDown), {
  var s = window.shaveRun;
  s.playing = !!playing;
  s.razorDown = !!razorDown;
  s.pointerDown = !!pointerDown;
  if (!s.playButton) s.playButton = {};
  s.playButton.x = x;
  s.playButton.y = y;
});

EM_JS(void, WebPublishTexts, (const char* level, const char* coins, int startScreen), {
  var s = window.shaveRun;
  s.levelText = UTF8ToString(level);
  s.coinsText = UTF8ToString(coins);
  s.startScreen = !!startScreen;
});

EM_JS(void, WebPublishEvent, (const char* json), {
  var s = window.shaveRun;
  var e = JSON.parse(UTF8ToString(json));
  s.lastEvent = e;
  s.events.push(e);
});

EM_JS(void, WebPublishState, (const char* state, const char* error), {
  var s = window.shaveRun;
  s.state = UTF8ToString(state);
  var text = UTF8ToString(error);
  if (text) {
    s.errors.push(text);
    if (window.shaveRunPage) window.shaveRunPage.showMessage(text);
  }
});

// clang-format on

struct WebApp {
  app::Options options;
  app::GameApp game;
  eng::AnalyticsCapture analytics{false};  // still written to the data directory
  bool storageDone = false;
  bool started = false;
  bool hidden = false;
  int canvasWidth = 0, canvasHeight = 0;
  std::string levelText, coinsText;
  bool startScreen = false;
};

WebApp* g_app = nullptr;

void OnSaved(const std::string&) { WebSyncStorage(); }

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (!g_app) return EM_FALSE;
  const bool hidden = e->hidden != 0;
  // A hidden page pauses the game (sound and game time stop, a held finger is let go). Coming
  // back, the time the page was away is not game time: browsers stop calling Tick meanwhile, so
  // the clock may still read the last frame before hiding.
  if (g_app->hidden && !hidden) g_app->game.RestartClock();
  g_app->hidden = hidden;
  g_app->game.SetPaused(hidden);
  return EM_FALSE;
}

// The canvas's CSS size at the device pixel ratio, so that phones draw at their full resolution;
// false when the page has not laid it out.
bool CanvasPixels(int& w, int& h) {
  double cssW = 0, cssH = 0;
  if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS)
    return false;
  const double dpr = emscripten_get_device_pixel_ratio();
  w = static_cast<int>(std::lround(cssW * dpr));
  h = static_cast<int>(std::lround(cssH * dpr));
  return w > 0 && h > 0;
}

// The UI measures its minimum sizes in CSS pixels and keeps clear of the page's safe-area
// insets; both are read again whenever the canvas changes size (a rotation moves the insets).
void ReadScreenMetrics() {
  const double dpr = emscripten_get_device_pixel_ratio();
  eng::Screen::SetPointScale(static_cast<float>(dpr));
  float in[4] = {};
  WebSafeInsets(in);
  const float k = static_cast<float>(dpr);
  eng::Screen::SetSafeInsets({in[0] * k, in[1] * k, in[2] * k, in[3] * k});
}

void FitCanvas(WebApp& a) {
  int w = 0, h = 0;
  if (!CanvasPixels(w, h) || (w == a.canvasWidth && h == a.canvasHeight)) return;
  a.canvasWidth = w;
  a.canvasHeight = h;
  ReadScreenMetrics();
  WebSetCanvasSize(w, h);
}

void Publish(WebApp& a) {
  eng::Engine* engine = a.game.engine();
  if (!engine) return;
  for (const eng::AnalyticsEvent& e : a.analytics.events()) {
    const std::string line = eng::Analytics::ToJson(e);
    std::printf("%s\n", line.c_str());
    WebPublishEvent(line.c_str());
  }
  a.analytics.Clear();
  const game::PlayerData& data = game::SaveData::data;
  WebPublishFrame(engine->clock().frameCount, engine->clock().time, data.currentDay, data.coins);
  // The start screen's texts, republished when they change.
  eng::Scene* scene = engine->activeScene();
  auto* ui = scene ? scene->FindObjectOfType<game::UIManager>(true) : nullptr;
  if (!ui) return;
  if (eng::Button* play = ui->tapToPlayBtn.get()) {
    if (auto* rect = play->gameObject().GetComponent<eng::RectTransform>()) {
      eng::Vec3 corners[4];
      rect->GetWorldCorners(corners);
      const eng::Vec3 centre = (corners[0] + corners[2]) * 0.5f;
      const double dpr = emscripten_get_device_pixel_ratio();
      const auto* razor = scene->FindObjectOfType<game::Razor>(true);
      WebPublishPlay(razor && razor->active ? 1 : 0, centre.x / dpr,
                     (a.canvasHeight - centre.y) / dpr, razor && razor->down ? 1 : 0,
                     eng::Input::GetMouseButton(0) ? 1 : 0);
    }
  }
  eng::Text* level = ui->levelText.get();
  eng::Text* coins = ui->coinsText.get();
  const bool shown = level && level->gameObject().activeInHierarchy();
  const std::string& levelNow = level ? level->text : a.levelText;
  const std::string& coinsNow = coins ? coins->text : a.coinsText;
  if (levelNow == a.levelText && coinsNow == a.coinsText && shown == a.startScreen) return;
  a.levelText = levelNow;
  a.coinsText = coinsNow;
  a.startScreen = shown;
  WebPublishTexts(a.levelText.c_str(), a.coinsText.c_str(), shown ? 1 : 0);
}

void Tick() {
  WebApp& a = *g_app;
  if (!a.started) {
    if (!a.storageDone) return;  // the saved files are still on their way back
    a.started = true;
    // The window (and the screen the scene is laid out for) starts at the page's size.
    ReadScreenMetrics();
    if (CanvasPixels(a.options.windowWidth, a.options.windowHeight))
      a.options.windowSizeGiven = true;
    if (auto code = a.game.Start(a.options)) {
      emscripten_cancel_main_loop();
      const std::string why = *code == 2 ? "unknown scene '" + a.options.sceneName + "'"
                                         : std::string("no WebGL 2 context");
      WebPublishState("failed", ("The game cannot start: " + why + ".").c_str());
      return;
    }
    a.game.SetPaused(a.hidden);
    WebPublishState("running", "");
  }
  FitCanvas(a);
  const bool more = a.game.Frame();
  Publish(a);
  if (!more) {
    emscripten_cancel_main_loop();
    WebPublishState("finished", "");
  }
}

}  // namespace

// Measures every visible button and text of the active scene into window.shaveRun.ui.
extern "C" EMSCRIPTEN_KEEPALIVE void shaverun_measure_ui() {
  eng::Engine* engine = g_app ? g_app->game.engine() : nullptr;
  eng::Scene* scene = engine ? engine->activeScene() : nullptr;
  std::string json = "[";
  if (scene) {
    const double dpr = emscripten_get_device_pixel_ratio();
    const double h = g_app->canvasHeight;
    auto add = [&](const char* kind, eng::Component& c, double em) {
      auto* rt = c.gameObject().GetComponent<eng::RectTransform>();
      if (!rt || !c.gameObject().activeInHierarchy()) return;
      const eng::Vec3 s = c.transform().lossyScale();
      if (!(s.x > 0.f) || !(s.y > 0.f)) return;  // shrunk away
      eng::Vec3 k[4];
      rt->GetWorldCorners(k);
      const double x0 = std::min(k[0].x, k[2].x), x1 = std::max(k[0].x, k[2].x);
      const double y0 = std::min(k[0].y, k[2].y), y1 = std::max(k[0].y, k[2].y);
      char item[512];
      std::snprintf(item, sizeof item,
                    "%s{\"kind\":\"%s\",\"name\":\"%s\",\"x\":%.2f,\"y\":%.2f,"
                    "\"width\":%.2f,\"height\":%.2f,\"em\":%.2f}",
                    json.size() > 1 ? "," : "", kind, c.gameObject().name().c_str(), x0 / dpr,
                    (h - y1) / dpr, (x1 - x0) / dpr, (y1 - y0) / dpr, em);
      json += item;
    };
    for (eng::Button* b : scene->FindObjectsOfType<eng::Button>())
      if (b->isActiveAndEnabled()) add("button", *b, 0.0);
    for (eng::Text* t : scene->FindObjectsOfType<eng::Text>()) {
      if (!t->isActiveAndEnabled() || t->text.empty()) continue;
      const eng::Font* f = t->resolvedFont();
      // The world scale holds the canvas's pixels per unit and every scale in between.
      const double em =
          t->drawnFontSize() * (f ? f->emPerHeight() : 1.f) * t->transform().lossyScale().y / dpr;
      add("text", *t, em);
    }
  }
  json += "]";
  WebPublishUi(json.c_str());
}

extern "C" EMSCRIPTEN_KEEPALIVE void shaverun_storage_ready(int) {
  if (g_app) g_app->storageDone = true;
}

int main() {
  WebInitState();
  static WebApp app;
  g_app = &app;
  char* query = WebQuery();
  for (const std::string& e : app::ParseUrlQuery(query, app.options)) eng::Log::Warning(e);
  std::free(query);
  app.options.dataDir = kDataDir;
  eng::Storage::SetDataDir(kDataDir);
  eng::Storage::SetWriteHook(OnSaved);
  eng::Font::SetDefaultPath(kFontFile);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  EmscriptenVisibilityChangeEvent visibility{};
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
    app.hidden = visibility.hidden != 0;
  WebMountStorage(kDataDir);
  // The browser calls Tick once per display frame; main returns and the page keeps running.
  emscripten_set_main_loop(Tick, 0, EM_FALSE);
  return 0;
}
