// The API for pages that host the game (a portal's frame around it, an ad break), and the
// keyboard as the game's one pointer on desktop.
//
//   window.shaveRunApi.pause() / resume()   stop and restart game time and sound (as when hidden)
//   window.shaveRunApi.mute() / unmute()    silence the game; the player's own switches stay
//   window.shaveRunApi.paused, .muted, .ready, .loadMs
//   window "shaverun:ready" event           detail.loadMs: ms from navigation to the first frame
// A page that holds the game in an <iframe> posts {type: "shaverun:pause"} (or resume, mute,
// unmute) to the frame's window and hears {type: "shaverun:ready", loadMs} from it. Calls made
// before the game runs apply when it starts.
//
// Space or Enter is a finger: down when the key goes down, up when it comes up, at the pointer's
// last place, or on the start screen's play button or the win panel's collect button while one
// shows.
"use strict";

(function () {
  var want = { paused: false, muted: false };
  var api = { paused: false, muted: false, ready: false, loadMs: null };

  function game() {
    var m = window.Module;
    return m && m._shaverun_set_host_paused && window.shaveRun && window.shaveRun.state === "running"
      ? m : null;
  }
  function apply() {
    api.paused = want.paused;
    api.muted = want.muted;
    var m = game();
    if (!m) return;
    m._shaverun_set_host_paused(want.paused ? 1 : 0);
    m._shaverun_set_muted(want.muted ? 1 : 0);
  }
  api.pause = function () { want.paused = true; apply(); };
  api.resume = function () { want.paused = false; apply(); };
  api.mute = function () { want.muted = true; apply(); };
  api.unmute = function () { want.muted = false; apply(); };
  window.shaveRunApi = api;

  var commands = { "shaverun:pause": api.pause, "shaverun:resume": api.resume,
                   "shaverun:mute": api.mute, "shaverun:unmute": api.unmute };
  window.addEventListener("message", function (e) {
    if (e.source !== window.parent || !e.data || typeof e.data.type !== "string") return;
    var f = commands[e.data.type];
    if (f) f();
  });

  // Called by the page at the first frame.
  window.shaveRunHost = {
    ready: function (loadMs) {
      if (api.ready) return;
      api.ready = true;
      api.loadMs = Math.round(loadMs);
      apply();
      window.dispatchEvent(new CustomEvent("shaverun:ready", { detail: { loadMs: api.loadMs } }));
      if (window.parent !== window)
        window.parent.postMessage({ type: "shaverun:ready", loadMs: api.loadMs }, "*");
    }
  };

  // ---- The keyboard as a finger ----------------------------------------------------------------
  var canvas = null;
  var pointer = null;  // the mouse's last place on the canvas, {x, y} in CSS pixels
  var keysDown = {};
  var pressedAt = null;

  function send(type, at) {
    canvas.dispatchEvent(new MouseEvent(type, {
      bubbles: true, cancelable: true, view: window, button: 0,
      buttons: type === "mouseup" ? 0 : 1, clientX: at.x, clientY: at.y, screenX: at.x, screenY: at.y
    }));
  }
  function isKey(e) {
    return (e.code === "Space" || e.code === "Enter" || e.code === "NumpadEnter" ||
            e.key === " " || e.key === "Enter") && !e.ctrlKey && !e.altKey && !e.metaKey;
  }
  function where() {
    var s = window.shaveRun;
    if (s && s.startScreen && !s.playing && s.playButton) return { x: s.playButton.x, y: s.playButton.y };
    if (s && s.collectButton) return { x: s.collectButton.x, y: s.collectButton.y };
    if (pointer) return pointer;
    var r = canvas.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }
  function release() {
    if (!pressedAt) return;
    var at = pressedAt;
    pressedAt = null;
    keysDown = {};
    send("mouseup", at);
  }
  document.addEventListener("DOMContentLoaded", function () {
    canvas = document.getElementById("canvas");
    canvas.addEventListener("mousemove", function (e) {
      if (e.isTrusted) pointer = { x: e.clientX, y: e.clientY };
    });
  });
  window.addEventListener("keydown", function (e) {
    if (!canvas || !isKey(e)) return;
    var t = e.target;
    if (t && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT|BUTTON)$/.test(t.tagName))) return;
    e.preventDefault();  // no page scroll, no click on a focused element
    if (e.repeat || keysDown[e.code || e.key]) return;
    keysDown[e.code || e.key] = true;
    if (pressedAt) return;
    pressedAt = where();
    send("mousemove", pressedAt);
    send("mousedown", pressedAt);
  }, true);
  window.addEventListener("keyup", function (e) {
    if (!canvas || !isKey(e)) return;
    delete keysDown[e.code || e.key];
    if (Object.keys(keysDown).length === 0) release();
  }, true);
  window.addEventListener("blur", release);
  document.addEventListener("visibilitychange", function () { if (document.hidden) release(); });
})();
