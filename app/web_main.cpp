// The browser front end: the page's frame callback drives the same GameApp the desktop loop does.
// It reads the options from the page address, fills the in-memory data directory from the page's
// store (web/store.js: IndexedDB and localStorage) and starts the game once the saved files are
// back, sizes the canvas to the page at the device pixel ratio, pauses the game while the page is
// hidden or its host asks (pause and mute come from the page's API, web/host.js), hands every
// changed file to the store after each save, prints analytics lines to the console, and keeps a
// small state object (window.shaveRun) up to date for the page and its tests.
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
#include "game/presentation/feel.h"
#include "game/presentation/win_panel.h"
#include "game/shaving/razor.h"
#include "platform/audio/audio_system.h"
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
  s.ticks = 0;
  s.ui = [];
  // The visible buttons and texts of the active scene, measured now (for tests and hosting
  // pages): [{kind, name, x, y, width, height, em}] in CSS pixels from the top-left corner.
  s.measureUi = function() {
    _shaverun_measure_ui();
    return s.ui;
  };
  window.shaveRun = s;
});

// A short vibration where the browser has one, once the page has had its first gesture (before
// that browsers refuse it; where they cannot tell, the game asks only after a tap anyway).
EM_JS(void, WebVibrate, (int ms), {
  var n = navigator;
  if (typeof n.vibrate !== "function") return;
  if (n.userActivation && !n.userActivation.hasBeenActive) return;
  try { n.vibrate(ms); } catch (e) {}
});

// The page's prefers-reduced-motion, now and whenever it changes.
EM_JS(void, WebWatchReducedMotion, (), {
  if (!window.matchMedia) return;
  var q = window.matchMedia("(prefers-reduced-motion: reduce)");
  _shaverun_reduced_motion(q.matches ? 1 : 0);
  var changed = function(e) { _shaverun_reduced_motion(e.matches ? 1 : 0); };
  if (q.addEventListener) q.addEventListener("change", changed);
  else if (q.addListener) q.addListener(changed);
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

// Fills `dir` (an in-memory folder) with the saved files the page's store (web/store.js) reads
// back from the browser, then shaverun_storage_ready(1); (0) when there is no store script. The
// store settles within seconds whatever the browser does, so the start never waits for ever.
EM_JS(void, WebMountStorage, (const char* dir), {
  var root = UTF8ToString(dir);
  var s = window.shaveRun;
  FS.mkdirTree(root);
  Module.shaverunSaved = {};
  var store = window.shaveRunStore;
  if (!store) {
    s.storage = "unavailable";
    console.error("storage unavailable (no store script): progress is kept in memory only");
    _shaverun_storage_ready(0);
    return;
  }
  store.load().then(function(result) {
    Object.keys(result.files).forEach(function(name) {
      var path = root + "/" + name;
      try {
        FS.mkdirTree(path.slice(0, path.lastIndexOf("/")));
        FS.writeFile(path, result.files[name]);
        Module.shaverunSaved[name] = result.files[name];
      } catch (e) {
        console.error("cannot restore saved file " + name + ": " + e);
      }
    });
    var st = result.stores;
    s.storage = st.indexedDB === "ok" || st.localStorage === "ok" ? "ready" : "unavailable";
    _shaverun_storage_ready(1);
  }).catch(function(e) {
    s.storage = "unavailable";
    console.error("storage unavailable (" + e + "): progress is kept in memory only");
    _shaverun_storage_ready(0);
  });
});

// Hands every file of `dir` that changed since the last call (or was removed) to the page's
// store, which keeps it in both of its stores. Files are compared by their bytes, so every file
// the game writes there is covered however it was written; temporaries of a save are skipped.
EM_JS(void, WebSyncStorage, (const char* dir), {
  var root = UTF8ToString(dir);
  var store = window.shaveRunStore;
  var saved = Module.shaverunSaved;
  if (!store || !saved) return;
  var now = {};
  (function walk(path, prefix) {
    var names;
    try {
      names = FS.readdir(path);
    } catch (e) {
      return;
    }
    names.forEach(function(n) {
      if (n === "." || n === "..") return;
      var full = path + "/" + n, rel = prefix + n;
      var st = FS.stat(full);
      if (FS.isDir(st.mode)) walk(full, rel + "/");
      else if (FS.isFile(st.mode) && !/[.]tmp-[0-9]+-[0-9]+$/.test(n)) now[rel] = full;
    });
  })(root, "");
  var changes = {}, any = false;
  Object.keys(now).forEach(function(rel) {
    var bytes = FS.readFile(now[rel]);
    var old = saved[rel];
    var same = old && old.length === bytes.length;
    for (var i = 0; same && i < bytes.length; i++) same = old[i] === bytes[i];
    if (same) return;
    saved[rel] = bytes;
    changes[rel] = bytes;
    any = true;
  });
  Object.keys(saved).forEach(function(rel) {
    if (now[rel]) return;
    delete saved[rel];
    changes[rel] = null;
    any = true;
  });
  if (any) store.save(changes);
});

// What the hosting page's pause and mute have reached.
EM_JS(void, WebPublishHost, (int paused, int muted), {
  var s = window.shaveRun;
  s.hostPaused = !!paused;
  s.muted = !!muted;
});

// Counts the frame callbacks, so that the page sees whether the browser calls them at all.
EM_JS(void, WebNoteTick, (), { window.shaveRun.ticks++; });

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

// Where the win panel's collect button is (CSS pixels), while it can be pressed; (-1, -1) when not.
EM_JS(void, WebPublishCollect, (double x, double y), {
  window.shaveRun.collectButton = x < 0 ? null : {x: x, y: y};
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
  bool hostPaused = false;   // the hosting page's pause (an ad break)
  bool muted = false;        // the hosting page's mute; the player's own switches stay as they are
  bool timerFrames = false;  // frames on a timer: the browser sends no frame callbacks
  int canvasWidth = 0, canvasHeight = 0;
  std::string levelText, coinsText;
  bool startScreen = false;
  eng::Vec2 collectAt{-2.f, -2.f};  // last published place of the collect button
};

WebApp* g_app = nullptr;

void OnSaved(const std::string&) { WebSyncStorage(kDataDir); }

void ApplyPause(WebApp& a) { a.game.SetPaused(a.hidden || a.hostPaused); }

void ApplyMute(WebApp& a) {
  if (eng::Engine* engine = a.game.engine())
    if (auto* audio = engine->FindSystem<eng::AudioSystem>())
      audio->SetMasterVolume(a.muted ? 0.f : 1.f);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (!g_app) return EM_FALSE;
  const bool hidden = e->hidden != 0;
  // A hidden page pauses the game (sound and game time stop, a held finger is let go). Coming
  // back, the time the page was away is not game time: browsers stop calling Tick meanwhile, so
  // the clock may still read the last frame before hiding.
  if (g_app->hidden && !hidden && !g_app->hostPaused) g_app->game.RestartClock();
  g_app->hidden = hidden;
  ApplyPause(*g_app);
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

// The centre of a UI element in CSS pixels from the page's top-left corner.
eng::Vec2 CssCentre(const WebApp& a, const eng::RectTransform& rect) {
  eng::Vec3 corners[4];
  rect.GetWorldCorners(corners);
  const eng::Vec3 centre = (corners[0] + corners[2]) * 0.5f;
  const double dpr = emscripten_get_device_pixel_ratio();
  return eng::Vec2(static_cast<float>(centre.x / dpr),
                   static_cast<float>((a.canvasHeight - centre.y) / dpr));
}

// The collect button's place, for the keyboard's tap (web/host.js); republished on a change.
void PublishCollect(WebApp& a, eng::Scene& scene) {
  eng::Vec2 at(-1.f, -1.f);
  auto* panel = scene.FindObjectOfType<game::WinPanel>(false);
  if (panel && panel->collect && panel->collect->gameObject().activeInHierarchy()) {
    auto* button = panel->collect->gameObject().GetComponent<eng::Button>();
    auto* rect = panel->collect->gameObject().GetComponent<eng::RectTransform>();
    if (button && rect && button->IsInteractable()) at = CssCentre(a, *rect);
  }
  if (at == a.collectAt) return;
  a.collectAt = at;
  WebPublishCollect(at.x, at.y);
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
  const game::PlayerData& data = game::SaveData::data();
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
  PublishCollect(a, *scene);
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
  WebNoteTick();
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
    ApplyPause(a);
    ApplyMute(a);
    // Making the window sets the loop's timing to the display's frames (its swap interval).
    if (a.timerFrames) emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 16);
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

extern "C" EMSCRIPTEN_KEEPALIVE void shaverun_reduced_motion(int reduce) {
  game::Feel::SetPlatformReducedMotion(reduce != 0);
}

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

// The hosting page's pause and mute (web/host.js), kept apart from the page's own hiding and the
// player's sound switches.
extern "C" EMSCRIPTEN_KEEPALIVE void shaverun_set_host_paused(int paused) {
  if (!g_app) return;
  if (g_app->hostPaused && !paused && !g_app->hidden) g_app->game.RestartClock();
  g_app->hostPaused = paused != 0;
  if (g_app->started) ApplyPause(*g_app);
  WebPublishHost(g_app->hostPaused, g_app->muted);
}

extern "C" EMSCRIPTEN_KEEPALIVE void shaverun_set_muted(int muted) {
  if (!g_app) return;
  g_app->muted = muted != 0;
  ApplyMute(*g_app);
  WebPublishHost(g_app->hostPaused, g_app->muted);
}

// Frames on a timer instead of the display's frame callback, for a browser that sends none (a
// window it thinks is not shown while the page says it is visible); back to them with 0.
// The loop is set up anew: a frame callback that is still pending then finds its loop gone and
// does nothing, so frames never run twice over.
extern "C" EMSCRIPTEN_KEEPALIVE void shaverun_use_timer_frames(int on) {
  if (!g_app) return;
  g_app->timerFrames = on != 0;
  emscripten_cancel_main_loop();
  emscripten_set_main_loop(Tick, on ? 60 : 0, EM_FALSE);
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
  game::Feel::SetVibrateHook([](int ms) { WebVibrate(ms); });
  WebWatchReducedMotion();
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  EmscriptenVisibilityChangeEvent visibility{};
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
    app.hidden = visibility.hidden != 0;
  WebMountStorage(kDataDir);
  // The browser calls Tick once per display frame; main returns and the page keeps running.
  emscripten_set_main_loop(Tick, 0, EM_FALSE);
  return 0;
}
