// The game's page: checks for WebGL 2 and the WebAssembly feature the game needs, downloads the game's files with a progress bar, starts the
// WebAssembly module on the canvas, and turns the fingers into the game's one pointer.
// The game itself (shaverun.js) keeps window.shaveRun up to date: state, frame, progress, texts
// of the start screen and the analytics events.
"use strict";

(function () {
  var canvas = document.getElementById("canvas");
  var loading = document.getElementById("loading");
  var fill = loading.querySelector(".fill");
  var status = loading.querySelector(".status");
  var message = document.getElementById("message");

  function showMessage(text) {
    message.textContent = text;
    message.hidden = false;
    loading.hidden = true;
    canvas.style.visibility = "hidden";
  }
  window.shaveRunPage = { showMessage: showMessage };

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
  // (its OpenAL runs on WebAudio) are resumed on the first touch, click or key.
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
  function resumeAudio() {
    audioContexts.forEach(function (c) {
      if (c.state === "suspended") c.resume().catch(function () {});
    });
  }
  ["touchend", "mousedown", "keydown"].forEach(function (type) {
    window.addEventListener(type, resumeAudio, true);
  });

  // ---- Loading --------------------------------------------------------------------------------
  var files = ["shaverun.wasm", "shaverun.data"];
  var loaded = {}, totals = {};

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

  function download(name) {
    return fetch(name).then(function (response) {
      if (!response.ok) throw new Error(name + ": HTTP " + response.status);
      var length = Number(response.headers.get("Content-Length"));
      // A compressed transfer's length is not the body's: show bytes instead of a share.
      if (length > 0 && !response.headers.get("Content-Encoding")) totals[name] = length;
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
          chunks.push(r.value);
          size += r.value.length;
          loaded[name] = size;
          showProgress();
          return pump();
        });
      }
      return pump();
    });
  }

  // The loading screen stays until the game has drawn its first frame.
  function watchFirstFrame() {
    var s = window.shaveRun;
    if (s && s.state === "running" && s.frame >= 1) {
      s.firstFrameMs = performance.now();
      loading.hidden = true;
      return;
    }
    if (s && (s.state === "failed" || s.state === "aborted")) return;
    requestAnimationFrame(watchFirstFrame);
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
    showProgress();
    Promise.all(files.map(download)).then(function (buffers) {
      status.textContent = "Starting…";
      window.Module = {
        canvas: canvas,
        wasmBinary: buffers[0],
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
        onAbort: function (what) {
          if (window.shaveRun) window.shaveRun.state = "aborted";
          showMessage("The game stopped unexpectedly (" + what + "). Reload the page to play on.");
        }
      };
      var script = document.createElement("script");
      script.src = "shaverun.js";
      script.onerror = function () { showMessage("The game could not be loaded. Reload to try again."); };
      document.body.appendChild(script);
      requestAnimationFrame(watchFirstFrame);
    }).catch(function (e) {
      showMessage("The game could not be downloaded (" + e.message + "). Reload to try again.");
    });
  }

  start();
})();
