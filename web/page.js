// The game's page: checks for WebGL 2 and the WebAssembly feature the game needs, downloads the
// game's files with a progress bar, starts the WebAssembly module on the canvas (no wait on the
// way has no end), turns the fingers into the game's one pointer, and registers the service
// worker for offline play. The saves are web/store.js's, the hosting page's API web/host.js's.
// The game itself (shaverun.js) keeps window.shaveRun up to date: state, frame, progress, texts
// of the start screen and the analytics events.
"use strict";

(function () {
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var fill = loading.querySelector(".fill");
  var status = loading.querySelector(".status");
  var message = document.getElementById("message");

  var notice = document.getElementById("notice");
  var config = window.shaveRunConfig || {};  // tests shorten the waits

  function showMessage(text) {
    message.textContent = text;
    message.hidden = false;
    loading.hidden = true;
    canvas.style.visibility = "hidden";
  }
  // A line over the game that does not stop it (a save that failed); the player closes it, or
  // it goes by itself after a while.
  function showNotice(text) {
    notice.querySelector(".text").textContent = text;
    notice.hidden = false;
    setTimeout(function () { notice.hidden = true; }, config.noticeMs || 15000);
  }
  notice.querySelector("button").addEventListener("click", function () { notice.hidden = true; });
  window.shaveRunPage = { showMessage: showMessage, showNotice: showNotice };

  function hasWebGL2() {
    try {
      var probe = document.createElement("canvas");
      return !!(window.WebGL2RenderingContext && probe.getContext("webgl2"));
    } catch (e) {
      return false;
    }
  }

  // The WebAssembly feature the game is built with beyond the first version: SIMD (its probe is
  // the smallest module that uses it). The game needs no tail calls.
  function hasWasmFeatures() {
    var simd = [0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0,
                65, 0, 253, 15, 253, 98, 11];
    try {
      return typeof WebAssembly === "object" && WebAssembly.validate(new Uint8Array(simd));
    } catch (e) {
      return false;
    }
  }

  // ---- Touch: the fingers are one pointer ---------------------------------------------------
  // Touches are turned into the mouse events the game's window layer reads. The pointer goes
  // down with the first finger and stays down while any finger that went down since then is
  // still on the screen; it goes up when the last one leaves (touchend or touchcancel). It
  // follows the oldest finger still down; when that one leaves, the next one carries on from
  // where the pointer is, moving it by its own moves, so a hand-over never makes it jump. The
  // listeners sit on the window in the capture phase, so they run before anything on the canvas
  // and the browser's own touch handling (scroll, zoom, long-press menu) never starts.
  var fingers = []; // [{id, x, y}] of the fingers down on the canvas, oldest first
  var pointer = null; // {x, y, dx, dy}: the pointer, and the leading finger's offset from it
  var mouseDown = false;

  function sendMouse(type, x, y) {
    canvas.dispatchEvent(new MouseEvent(type, {
      bubbles: true, cancelable: true, view: window, button: 0,
      buttons: type === "mouseup" ? 0 : 1, clientX: x, clientY: y, screenX: x, screenY: y
    }));
  }
  function fingerIndex(id) {
    for (var i = 0; i < fingers.length; i++) if (fingers[i].id === id) return i;
    return -1;
  }
  // Where the pointer is with the leading finger at (x, y), kept on the canvas.
  function follow(x, y) {
    pointer.x = Math.min(Math.max(x + pointer.dx, 0), canvas.clientWidth);
    pointer.y = Math.min(Math.max(y + pointer.dy, 0), canvas.clientHeight);
  }
  // Lets go of the finger at `k`; a finger lifted at (x, y) moves the pointer there first when
  // it leads. The pointer goes up with the last finger; otherwise the next one takes the lead
  // from where the pointer is.
  function forget(k, x, y) {
    if (k === 0 && x !== undefined) follow(x, y);
    fingers.splice(k, 1);
    if (!pointer) return;
    if (!fingers.length) {
      var p = pointer;
      pointer = null;
      sendMouse("mouseup", p.x, p.y);
    } else if (k === 0) {
      pointer.dx = pointer.x - fingers[0].x;
      pointer.dy = pointer.y - fingers[0].y;
    }
  }
  // A finger the browser no longer lists as down (its end never came) is let go.
  function forgetStale(touches) {
    for (var k = fingers.length - 1; k >= 0; k--) {
      var listed = false;
      for (var i = 0; i < touches.length; i++) {
        if (touches[i].identifier === fingers[k].id) listed = true;
      }
      if (!listed) forget(k);
    }
  }
  function onTouchStart(e) {
    if (e.target !== canvas) return;
    e.preventDefault();
    e.stopPropagation();
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i];
      if (fingerIndex(t.identifier) >= 0) continue;
      fingers.push({ id: t.identifier, x: t.clientX, y: t.clientY });
    }
    if (e.touches) forgetStale(e.touches);
    if (pointer || !fingers.length) return;
    pointer = { x: fingers[0].x, y: fingers[0].y, dx: 0, dy: 0 };
    sendMouse("mousemove", pointer.x, pointer.y);
    sendMouse("mousedown", pointer.x, pointer.y);
  }
  // The page never scrolls or zooms under a finger that started on the canvas.
  function claim(e) {
    if (fingers.length || e.target === canvas) e.preventDefault();
    if (fingers.length) e.stopPropagation();
    return fingers.length > 0;
  }
  function onTouchMove(e) {
    if (!claim(e)) return;
    var leaderMoved = false;
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i], k = fingerIndex(t.identifier);
      if (k < 0) continue;
      fingers[k].x = t.clientX;
      fingers[k].y = t.clientY;
      if (k === 0) leaderMoved = true;
    }
    if (!leaderMoved) return;
    follow(fingers[0].x, fingers[0].y);
    sendMouse("mousemove", pointer.x, pointer.y);
  }
  function onTouchEnd(e) {
    if (!claim(e)) return;
    for (var i = 0; i < e.changedTouches.length; i++) {
      var t = e.changedTouches[i], k = fingerIndex(t.identifier);
      if (k < 0) continue;
      if (e.type === "touchend") forget(k, t.clientX, t.clientY);
      else forget(k);
    }
    if (e.touches) forgetStale(e.touches);
  }
  var active = { capture: true, passive: false };
  window.addEventListener("touchstart", onTouchStart, active);
  window.addEventListener("touchmove", onTouchMove, active);
  window.addEventListener("touchend", onTouchEnd, active);
  window.addEventListener("touchcancel", onTouchEnd, active);
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  ["gesturestart", "gesturechange", "gestureend", "dblclick"].forEach(function (type) {
    canvas.addEventListener(type, function (e) { e.preventDefault(); }, active);
  });
  window.addEventListener("mousedown", function (e) { if (e.button === 0) mouseDown = true; }, true);
  window.addEventListener("mouseup", function (e) { if (e.button === 0) mouseDown = false; }, true);
  // A hidden page hears no release: let go of whatever holds the pointer now.
  document.addEventListener("visibilitychange", function () {
    if (!document.hidden) return;
    if (pointer) {
      var p = pointer;
      pointer = null;
      fingers = [];
      sendMouse("mouseup", p.x, p.y);
    } else if (mouseDown) {
      sendMouse("mouseup", 0, 0);
    }
  });

  // ---- Sound ----------------------------------------------------------------------------------
  // Browsers let an audio context play only after a user gesture: the contexts the game makes
  // (its OpenAL runs on WebAudio) are resumed on the first touch, click or key. Nothing waits for
  // that: a context the browser never lets play only leaves the game silent, said once.
  var audioContexts = [];
  var NativeAudioContext = window.AudioContext || window.webkitAudioContext;
  if (NativeAudioContext) {
    var TrackedAudioContext = function (options) {
      var context = new NativeAudioContext(options);
      audioContexts.push(context);
      return context;
    };
    TrackedAudioContext.prototype = NativeAudioContext.prototype;
    window.AudioContext = TrackedAudioContext;
    if (window.webkitAudioContext) window.webkitAudioContext = TrackedAudioContext;
  }
  var audioWarned = false;
  function resumeAudio() {
    audioContexts.forEach(function (c) {
      if (c.state !== "suspended") return;
      try {
        c.resume().catch(function () {});
      } catch (e) { /* an old browser's resume without a promise */ }
      setTimeout(function () {
        if (c.state === "running" || audioWarned) return;
        audioWarned = true;
        console.warn("sound: the browser has not let the game's audio play (" + c.state +
                     " after a gesture); playing on silently, the next touch tries again");
      }, config.audioTimeoutMs || 3000);
    });
  }
  ["touchend", "mousedown", "keydown"].forEach(function (type) {
    window.addEventListener(type, resumeAudio, true);
  });

  // ---- Loading --------------------------------------------------------------------------------
  // Every wait between the download and the first frame ends: a download that stalls is tried
  // again, the code's compile has a time limit and one more try, the saved files come back within
  // seconds (web/store.js), and a browser that sends no frame callbacks gets a timer instead.
  var files = ["shaverun.wasm", "shaverun.data"];
  var loaded = {}, totals = {};
  var STALL_MS = config.downloadStallMs || 20000;
  var COMPILE_MS = config.compileTimeoutMs || 30000;
  var FRAMES_MS = config.frameTimeoutMs || 1500;

  function showProgress() {
    var got = 0, total = 0, known = true;
    files.forEach(function (f) {
      got += loaded[f] || 0;
      if (totals[f]) total += totals[f]; else known = false;
    });
    if (known && total > 0) {
      var pct = Math.min(100, Math.floor((got * 100) / total));
      fill.style.width = pct + "%";
      loading.setAttribute("aria-valuenow", String(pct));
      status.textContent = "Loading… " + pct + "%";
    } else {
      status.textContent = "Loading… " + (got / 1048576).toFixed(1) + " MB";
    }
  }

  // The build's sizes manifest: each file's uncompressed size, which is what the body stream
  // counts whether or not the transfer was compressed. Without it the bar falls back to the
  // Content-Length of uncompressed transfers.
  function readSizes() {
    return fetch("files.json", { cache: "no-cache" }).then(function (r) {
      return r.ok ? r.json() : null;
    }).then(function (m) {
      if (m && m.files) files.forEach(function (f) {
        if (m.files[f] && m.files[f].size > 0) totals[f] = m.files[f].size;
      });
    }).catch(function () {});
  }

  function downloadOnce(name) {
    var controller = window.AbortController ? new AbortController() : null;
    var stalled = false, timer = null;
    function watch() {
      clearTimeout(timer);
      timer = setTimeout(function () {
        stalled = true;
        if (controller) controller.abort();
      }, STALL_MS);
    }
    watch();
    return fetch(name, controller ? { signal: controller.signal } : {}).then(function (response) {
      if (!response.ok) throw new Error(name + ": HTTP " + response.status);
      var length = Number(response.headers.get("Content-Length"));
      // A compressed transfer's length is not the body's.
      if (!totals[name] && length > 0 && !response.headers.get("Content-Encoding"))
        totals[name] = length;
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer().then(function (b) {
          loaded[name] = b.byteLength;
          showProgress();
          return b;
        });
      }
      var reader = response.body.getReader();
      var chunks = [], size = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var out = new Uint8Array(size), at = 0;
            chunks.forEach(function (c) { out.set(c, at); at += c.length; });
            return out.buffer;
          }
          watch();
          chunks.push(r.value);
          size += r.value.length;
          loaded[name] = size;
          showProgress();
          return pump();
        });
      }
      return pump();
    }).then(function (b) {
      clearTimeout(timer);
      return b;
    }, function (e) {
      clearTimeout(timer);
      throw stalled ? new Error(name + ": no data for " + STALL_MS / 1000 + " s") : e;
    });
  }
  function download(name) {
    return downloadOnce(name).catch(function (e) {
      console.warn("download of " + name + " failed (" + e.message + "); trying again");
      loaded[name] = 0;
      return downloadOnce(name);
    });
  }

  // Compiles and instantiates the game's code: a try that does not finish in time (or fails) is
  // made once more; what is missing is said when that one fails too.
  function instantiate(binary, imports, receive) {
    var settled = false;
    function attempt(n) {
      var timer;
      var limit = new Promise(function (ok, fail) {
        timer = setTimeout(function () {
          fail(new Error("it did not finish in " + COMPILE_MS / 1000 + " s"));
        }, COMPILE_MS);
      });
      Promise.race([WebAssembly.instantiate(binary, imports), limit]).then(function (r) {
        clearTimeout(timer);
        if (settled) return;
        settled = true;
        receive(r.instance, r.module);
      }, function (e) {
        clearTimeout(timer);
        if (settled) return;
        if (n === 0) {
          console.warn("compiling the game's code failed (" + e.message + "); trying again");
          attempt(1);
          return;
        }
        settled = true;
        window.shaveRun = window.shaveRun || {};
        window.shaveRun.state = "failed";
        showMessage("The game's code could not be started in this browser (compiling the " +
                    "WebAssembly module failed: " + e.message + "). Reload to try again.");
      });
    }
    attempt(0);
    return {};
  }

  // The loading screen stays until the game has drawn its first frame, and says what it is
  // waiting for. Polled on a timer: frame callbacks are one of the things that may not come.
  var startAt = 0;
  function watchFirstFrame() {
    var s = window.shaveRun;
    if (s && s.state === "running" && s.frame >= 1) {
      s.firstFrameMs = performance.now();
      loading.hidden = true;
      if (window.shaveRunHost) window.shaveRunHost.ready(s.firstFrameMs);
      registerServiceWorker();
      return;
    }
    if (s && (s.state === "failed" || s.state === "aborted")) return;
    if (!scriptLoaded) status.textContent = "Starting… (loading the game's script)";
    else if (document.hidden) status.textContent = "Starting… (waiting for the page to be shown)";
    else if (s && s.storage === "pending") status.textContent = "Starting… (reading saved progress)";
    else status.textContent = "Starting…";
    setTimeout(watchFirstFrame, 100);
  }

  // A visible page whose frame callbacks do not come (some engines' windows that they think are
  // not shown) would stay at the start for ever: the game's frames then run on a timer until the
  // browser's own frame callbacks come back.
  var timerFrames = false;
  function watchTicks() {
    var s = window.shaveRun, seen = s ? s.ticks : 0;
    setTimeout(function () {
      var s = window.shaveRun;
      if (!s || s.state === "failed" || s.state === "aborted" || s.state === "finished") return;
      if (!timerFrames && !document.hidden && s.ticks === seen && Module._shaverun_use_timer_frames) {
        timerFrames = true;
        console.warn("the browser sent no frame callbacks for " + FRAMES_MS / 1000 +
                     " s; the game's frames run on a timer");
        Module._shaverun_use_timer_frames(1);
        requestAnimationFrame(function () {
          timerFrames = false;
          console.info("frame callbacks came back; the game's frames follow them again");
          Module._shaverun_use_timer_frames(0);
        });
      }
      watchTicks();
    }, FRAMES_MS);
  }

  // The game's script (the glue to its code). One that fails to load is asked for once more; a
  // slow one is waited for (a second copy could end up running beside it), and the loading
  // screen says so.
  var scriptLoaded = false;
  function loadScript(n) {
    var script = document.createElement("script");
    script.src = "shaverun.js";
    script.onload = function () { scriptLoaded = true; };
    script.onerror = function () {
      script.remove();
      if (n === 0) {
        console.warn("shaverun.js could not be loaded; trying again");
        loadScript(1);
      } else {
        showMessage("The game could not be loaded (shaverun.js). Reload to try again.");
      }
    };
    document.body.appendChild(script);
  }

  function start() {
    if (!hasWebGL2()) {
      showMessage("Shave Run needs WebGL 2, and this browser does not offer it. " +
                  "Please open the game in an up-to-date Chrome, Firefox, Safari or Edge, " +
                  "with hardware acceleration switched on.");
      window.shaveRun = { state: "no-webgl2" };
      return;
    }
    if (!hasWasmFeatures()) {
      showMessage("Shave Run needs a newer browser: one whose WebAssembly has SIMD " +
                  "(Chrome or Edge 91, Firefox 89, Safari 16.4, or later).");
      window.shaveRun = { state: "no-wasm-features" };
      return;
    }
    // The saved files are read while the game downloads.
    if (window.shaveRunStore) window.shaveRunStore.load();
    showProgress();
    readSizes().then(showProgress);  // beside the downloads: no round trip before them
    Promise.all(files.map(download)).then(function (buffers) {
      status.textContent = "Starting…";
      window.Module = {
        canvas: canvas,
        instantiateWasm: function (imports, receive) {
          return instantiate(buffers[0], imports, receive);
        },
        getPreloadedPackage: function (name) {
          return /shaverun\.data$/.test(name) ? buffers[1] : null;
        },
        print: function (text) { console.log(text); },
        // The game's log lines ("[info] ...", "[warning] ...", "[error] ...") at their level.
        printErr: function (text) {
          if (/^\[error\]/.test(text)) console.error(text);
          else if (/^\[info\]/.test(text)) console.info(text);
          else console.warn(text);
        },
        onRuntimeInitialized: watchTicks,
        onAbort: function (what) {
          if (window.shaveRun) window.shaveRun.state = "aborted";
          showMessage("The game stopped unexpectedly (" + what + "). Reload to play on.");
        }
      };
      loadScript(0);
      watchFirstFrame();
    }).catch(function (e) {
      showMessage("The game could not be downloaded (" + e.message + "). Reload to try again.");
    });
  }

  // ---- Offline --------------------------------------------------------------------------------
  // The service worker (sw.js) keeps this build's files for offline play. It is registered once
  // the game runs, so that it never competes with the first download. A newer build's worker
  // fills its own cache first; the running game has every file it needs in memory, so it is
  // told to take over at once, and the new build shows at the next load: nothing is reloaded
  // under the player's finger.
  function registerServiceWorker() {
    if (!("serviceWorker" in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register("sw.js", { updateViaCache: "none" }).then(function (reg) {
      function offer(worker) {
        if (worker && navigator.serviceWorker.controller) worker.postMessage("shaverun:activate");
      }
      offer(reg.waiting);
      // A page kept open for days still hears of new builds: it asks when it is shown again.
      document.addEventListener("visibilitychange", function () {
        if (!document.hidden) reg.update().catch(function () {});
      });
      reg.addEventListener("updatefound", function () {
        var w = reg.installing;
        if (!w) return;
        w.addEventListener("statechange", function () {
          if (w.state === "installed") offer(w);
        });
      });
    }).catch(function (e) {
      console.warn("offline play is not available (" + e.message + ")");
    });
  }

  start();
})();
