// The browser build in a real browser: headless Chromium (software WebGL 2 through SwiftShader)
// against the page served on localhost. The game publishes its state in window.shaveRun.
//   node --test tests/web/page_test.mjs      (scripts/test runs it after building the page)
// SHAVERUN_WEB_DIR: the built page (build/web/app); SHAVERUN_WEB_MODULES: the npm cache's
// node_modules (build/web-test/node_modules); CHROMIUM: the browser (/usr/bin/chromium).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import * as browser from "./browser.mjs";

const { PHONE, WIN_TIMEOUT, pageDir, serve, state, waitFor, frames } = browser;
const DPR = 3;

let server;
let base;
before(async () => {
  server = await serve(pageDir);
  base = `http://127.0.0.1:${server.address().port}/`;
});
after(() => server && server.close());

// A fresh browser profile (its own IndexedDB) per call, at this file's phone density.
const launch = (options = {}) => browser.launch({ dpr: DPR, ...options });

// The page as the compositor shows it, in distinct colours (quantised to 4 bits a channel).
async function distinctColours(page) {
  const png = (await page.screenshot()).toString("base64");
  return page.evaluate(async (data) => {
    const img = new Image();
    img.src = "data:image/png;base64," + data;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4 * 7)
      seen.add(((px[i] >> 4) << 8) | ((px[i + 1] >> 4) << 4) | (px[i + 2] >> 4));
    return seen.size;
  }, png);
}

async function canvasSize(page) {
  return page.evaluate(() => {
    const c = document.getElementById("canvas");
    return { width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight,
             visible: getComputedStyle(c).visibility !== "hidden" };
  });
}

// Touch events on the canvas, as a phone sends them. `touches` lists the fingers still down
// after the event; `changed` the ones this event is about: [{id, x, y}] in CSS pixels.
async function touch(page, type, changed, touches) {
  await page.evaluate(([type, changed, touches]) => {
    const canvas = document.getElementById("canvas");
    const make = (t) => new Touch({ identifier: t.id, target: canvas, clientX: t.x, clientY: t.y,
                                    pageX: t.x, pageY: t.y, screenX: t.x, screenY: t.y });
    const e = new TouchEvent(type, {
      bubbles: true, cancelable: true, composed: true,
      touches: touches.map(make), targetTouches: touches.map(make),
      changedTouches: changed.map(make),
    });
    canvas.dispatchEvent(e);
  }, [type, changed, touches]);
}

test("autoplay wins level 0, the page is drawn, and the progress survives a reload", async () => {
  const { page, log, close } = await launch();
  try {
    await page.goto(base + "?autoplay=1&seed=1");
    await waitFor(page, log, () => window.shaveRun && window.shaveRun.state === "running" &&
                  window.shaveRun.frame > 0, null, 60000, "first frame");
    assert.equal((await state(page)).storage, "ready");

    await waitFor(page, log, () => window.shaveRun.events.some(
                    (e) => e.event === "level-finished" && e.level === "0"),
                  null, WIN_TIMEOUT, "level 0 won");
    let s = await state(page);
    assert.deepEqual(s.events[0], { event: "level-started", level: "0" });
    assert.equal(s.lastEvent.completed, true);
    assert.ok(log.some((l) => l.includes('"event":"level-finished"')),
              "the analytics line is on the console");
    assert.ok(log.some((l) => l.includes("tuning: loaded /tuning")),
              "the preloaded tuning files are read");
    assert.ok(!log.some((l) => l.includes("tuning:") && l.includes("refused")),
              "the preloaded tuning files are good");

    // The canvas fills the viewport at the device pixel ratio, and shows a picture.
    const size = await canvasSize(page);
    assert.deepEqual(size, { width: PHONE.width * DPR, height: PHONE.height * DPR,
                             cssWidth: PHONE.width, cssHeight: PHONE.height, visible: true });
    const colours = await distinctColours(page);
    assert.ok(colours > 20, `the page shows ${colours} colours: not drawn`);

    // The autoplay collects the coins; the next level starts, and the save reaches IndexedDB.
    await waitFor(page, log, () => window.shaveRun.day === 1 && window.shaveRun.coins === 100 &&
                  window.shaveRun.startScreen && window.shaveRun.levelText === "LEVEL 1",
                  null, 60000, "coins collected");
    await waitFor(page, log, () => !window.shaveRun.syncing && window.shaveRun.syncs > 0, null,
                  30000, "progress stored");

    await page.goto(base + "?seed=1");
    await waitFor(page, log, () => window.shaveRun && window.shaveRun.state === "running" &&
                  window.shaveRun.startScreen && window.shaveRun.levelText !== "", null, 60000,
                  "start screen after the reload");
    s = await state(page);
    assert.equal(s.levelText, "LEVEL 1");
    assert.equal(s.coinsText, "100");
    assert.equal(s.day, 1);
    assert.equal(s.coins, 100);
  } finally {
    await close();
  }
});

test("a finger on the play button starts a level; a second finger does not press it", async () => {
  const { page, log, close } = await launch();
  try {
    await page.goto(base + "?seed=1");
    await waitFor(page, log, () => window.shaveRun && window.shaveRun.startScreen &&
                  window.shaveRun.playButton, null, 60000, "start screen");
    const { x, y } = (await state(page)).playButton;
    assert.ok(x > 0 && x < PHONE.width && y > PHONE.height / 2 && y < PHONE.height,
              `play button at ${x}, ${y}`);
    const away = { id: 1, x: PHONE.width / 2, y: 40 };
    const onButton = { id: 2, x, y };

    // The first finger lands away from the button; a second one taps the button meanwhile and
    // is ignored; the first is cancelled away from it. Nothing starts.
    await touch(page, "touchstart", [away], [away]);
    await frames(page, log, 2);
    await touch(page, "touchstart", [onButton], [away, onButton]);
    await frames(page, log, 2);
    await touch(page, "touchend", [onButton], [away]);
    await frames(page, log, 2);
    await touch(page, "touchcancel", [away], []);
    await frames(page, log, 10);
    assert.equal((await state(page)).playing, false, "a second finger pressed the button");

    // One finger down on the button, a small move, up: the level starts.
    const finger = { id: 3, x, y };
    await touch(page, "touchstart", [finger], [finger]);
    await frames(page, log, 2);
    const moved = { id: 3, x: x + 2, y: y + 1 };
    await touch(page, "touchmove", [moved], [moved]);
    await frames(page, log, 2);
    await touch(page, "touchend", [moved], []);
    await waitFor(page, log, () => window.shaveRun.playing, null, 10000, "level started");
  } finally {
    await close();
  }
});

test("the canvas follows a rotation at the device pixel ratio", async () => {
  const { page, log, close } = await launch();
  try {
    await page.goto(base + "?seed=1");
    await waitFor(page, log, () => window.shaveRun && window.shaveRun.frame > 2, null, 60000,
                  "first frames");
    await page.setViewportSize({ width: PHONE.height, height: PHONE.width });
    await waitFor(page, log, ([w, h]) => {
      const c = document.getElementById("canvas");
      return c.width === w && c.height === h;
    }, [PHONE.height * DPR, PHONE.width * DPR], 10000, "landscape canvas size");
    await frames(page, log, 3);
    const colours = await distinctColours(page);
    assert.ok(colours > 20, `landscape page shows ${colours} colours: not drawn`);
  } finally {
    await close();
  }
});

test("a hidden page stops the game and resumes without a jump", async () => {
  // The page's visibility is switched by the test (a headless tab is always visible).
  const init = () => {
    let hidden = false;
    Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
    Object.defineProperty(document, "visibilityState", {
      configurable: true, get: () => (hidden ? "hidden" : "visible") });
    window.setPageHidden = (h) => {
      hidden = h;
      document.dispatchEvent(new Event("visibilitychange"));
    };
  };
  // At DPR 1 a frame is short next to the engine's longest frame time (1/3 s), so a jump shows.
  const { page, log, close } = await launch({ init, viewport: PHONE, dpr: 1 });
  try {
    await page.goto(base + "?seed=1");
    await waitFor(page, log, () => window.shaveRun && window.shaveRun.frame > 5, null, 60000,
                  "first frames");
    await page.evaluate(() => window.setPageHidden(true));
    await page.waitForTimeout(100);
    const hidden = await state(page);
    await page.waitForTimeout(1500);
    const later = await state(page);
    assert.equal(later.frame, hidden.frame, "frames ran while the page was hidden");
    assert.equal(later.time, hidden.time);

    // Game time per frame from the last frame before hiding over the frames after showing,
    // sampled on every display frame.
    const steps = await page.evaluate((first) => new Promise((done) => {
      const samples = [first];
      const watch = () => {
        samples.push([window.shaveRun.frame, window.shaveRun.time]);
        if (samples.length < 40) {
          requestAnimationFrame(watch);
          return;
        }
        const out = [];
        for (let i = 1; i < samples.length; i++) {
          const frames = samples[i][0] - samples[i - 1][0];
          if (frames > 0) out.push((samples[i][1] - samples[i - 1][1]) / frames);
        }
        done(out);
      };
      window.setPageHidden(false);
      requestAnimationFrame(watch);
    }), [hidden.frame, hidden.time]);
    assert.ok(steps.length > 5, `only ${steps.length} frames ran after showing`);
    const longest = Math.max(...steps);
    assert.ok(longest < 0.2, `game time jumped by ${longest} s in one frame after showing`);
  } finally {
    await close();
  }
});

test("without IndexedDB the game says so once and keeps its saves in localStorage", async () => {
  const init = () => {
    Object.defineProperty(window, "indexedDB", { configurable: true, value: undefined });
  };
  const { page, log, close } = await launch({ init });
  try {
    await page.goto(base + "?seed=1");
    await waitFor(page, log, () => window.shaveRun && window.shaveRun.startScreen &&
                  window.shaveRun.frame > 10 && window.shaveRun.syncs > 0, null, 60000,
                  "start screen, first save kept");
    const s = await state(page);
    assert.equal(s.storage, "ready");
    assert.match(s.stores.indexedDB, /no IndexedDB/);
    assert.equal(s.stores.localStorage, "ok");
    assert.equal(s.levelText, "LEVEL 0");
    assert.equal(log.filter((l) => l.includes("IndexedDB cannot be read")).length, 1, log.join("\n"));
    assert.ok(await page.evaluate(() => localStorage.getItem("shaverun:file:player.dat") !== null));
  } finally {
    await close();
  }
});

test("an unknown scene in the address is refused with a message", async () => {
  const { page, log, close } = await launch();
  try {
    await page.goto(base + "?scene=nowhere&seed=x");
    await waitFor(page, log, () => window.shaveRun && window.shaveRun.state === "failed", null,
                  60000, "start refused");
    assert.match(await page.locator("#message").innerText(), /unknown scene/);
    assert.equal(await page.locator("#loading").isVisible(), false);
    // The refused seed is named on the console.
    assert.ok(log.some((l) => l.includes("seed=x")), log.join("\n"));
  } finally {
    await close();
  }
});

// A browser that lacks what the game needs gets a message, not a blank canvas, and does not
// download the game.
const missing = [
  {
    what: "WebGL 2",
    message: /WebGL 2/,
    init: () => {
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
        return type === "webgl2" ? null : original.call(this, type, ...rest);
      };
      delete window.WebGL2RenderingContext;
    },
  },
  {
    what: "WebAssembly SIMD",
    message: /SIMD/,
    init: () => {
      const validate = WebAssembly.validate;
      // The SIMD probe is the module that uses the 0xfd opcode prefix.
      WebAssembly.validate = (bytes) => !Array.from(bytes).includes(0xfd) && validate(bytes);
    },
  },
];
for (const m of missing) {
  test(`without ${m.what} the page shows a message instead of a blank canvas`, async () => {
    const { page, log, close } = await launch({ init: m.init });
    try {
      const requests = [];
      page.on("request", (r) => requests.push(r.url()));
      await page.goto(base);
      await waitFor(page, log, () => {
        const e = document.getElementById("message");
        return e && !e.hidden;
      }, null, 10000, "message shown");
      assert.match(await page.locator("#message").innerText(), m.message);
      assert.equal((await canvasSize(page)).visible, false);
      assert.equal(await page.locator("#loading").isVisible(), false);
      assert.ok(!requests.some((u) => u.endsWith(".wasm")), "the game was downloaded anyway");
    } finally {
      await close();
    }
  });
}

// Touch events through the browser's own input pipeline (CDP), as a touch screen sends them:
// `points` are the fingers on the screen after the event ([{id, x, y}] in CSS pixels); a finger
// missing from a touchMove's list is lifted.
async function cdpTouch(cdp, type, points) {
  await cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: points.map((p) => ({ id: p.id, x: p.x, y: p.y })),
  });
}

test("a second finger keeps the razor down when the first lifts; the last lifts it", async () => {
  const { context, page, log, close } = await launch();
  try {
    const cdp = await context.newCDPSession(page);
    await page.goto(base + "?seed=1");
    await waitFor(page, log, () => window.shaveRun && window.shaveRun.startScreen &&
                  window.shaveRun.playButton, null, 60000, "start screen");
    const { x, y } = (await state(page)).playButton;
    await cdpTouch(cdp, "touchStart", [{ id: 1, x, y }]);
    await frames(page, log, 2);
    await cdpTouch(cdp, "touchEnd", []);
    await waitFor(page, log, () => window.shaveRun.playing, null, 10000, "level started");
    await frames(page, log, 5);

    const a = { id: 2, x: PHONE.width / 2, y: PHONE.height * 0.6 };
    const b = { id: 3, x: PHONE.width / 3, y: PHONE.height * 0.7 };
    await cdpTouch(cdp, "touchStart", [a]);
    await waitFor(page, log, () => window.shaveRun.razorDown, null, 10000, "razor pressed");
    await cdpTouch(cdp, "touchStart", [a, b]);
    await frames(page, log, 3);
    await cdpTouch(cdp, "touchMove", [b]);  // the first finger lifts
    await frames(page, log, 20);
    let s = await state(page);
    assert.ok(s.pointerDown && s.razorDown, "the razor lifted with a finger still down");
    // The second finger moves and a third comes and goes: still down.
    const b2 = { ...b, y: b.y - 30 };
    const c = { id: 4, x: PHONE.width / 2, y: PHONE.height * 0.5 };
    await cdpTouch(cdp, "touchMove", [b2]);
    await cdpTouch(cdp, "touchStart", [b2, c]);
    await frames(page, log, 3);
    await cdpTouch(cdp, "touchMove", [c]);
    await frames(page, log, 10);
    s = await state(page);
    assert.ok(s.pointerDown && s.razorDown, "the razor lifted on a hand-over");
    await cdpTouch(cdp, "touchEnd", []);
    await waitFor(page, log, () => !window.shaveRun.pointerDown && !window.shaveRun.razorDown,
                  null, 10000, "razor lifted with the last finger");
  } finally {
    await close();
  }
});

// The browser build asks for no tail calls: its wasm holds no return_call, a WebAssembly engine
// without tail calls (node's V8 with them switched off) accepts it, and the page starts where the
// browser refuses every module that uses them.
test("the game needs no WebAssembly tail calls", async () => {
  const wasm = join(pageDir, "shaverun.wasm");
  const listing = execFileSync("wasm-objdump", ["-d", wasm], { maxBuffer: 1 << 30 }).toString();
  const tailCalls = (listing.match(/\breturn_call/g) || []).length;
  assert.equal(tailCalls, 0, `${tailCalls} tail-call instructions in ${wasm}`);
  assert.ok(/\bcall\b/.test(listing), "the listing has no calls at all: not a disassembly");
  const check = "const fs = require('node:fs'); const tail = new Uint8Array([0, 97, 115, 109, 1, " +
    "0, 0, 0, 1, 5, 1, 96, 0, 1, 127, 3, 3, 2, 0, 0, 10, 11, 2, 4, 0, 65, 0, 11, 4, 0, 18, 0, " +
    "11]); console.log(WebAssembly.validate(tail), WebAssembly.validate(fs.readFileSync(" +
    "process.argv[1])));";
  const verdict = execFileSync(process.execPath, ["--no-experimental-wasm-return-call", "-e",
                                                  check, wasm]).toString().trim();
  assert.equal(verdict, "false true", "tail-call probe, game module (without tail calls)");

  const init = () => {
    const validate = WebAssembly.validate;
    // Every module that uses opcode 0x12 (return_call) is refused.
    WebAssembly.validate = (bytes) => !Array.from(bytes).includes(18) && validate(bytes);
  };
  const { page, log, close } = await launch({ init });
  try {
    await page.goto(base + "?seed=1");
    await waitFor(page, log, () => window.shaveRun && window.shaveRun.startScreen &&
                  window.shaveRun.frame > 10, null, 60000, "start screen without tail calls");
  } finally {
    await close();
  }
});

// Every control is a touch target of at least 44 CSS pixels each way and every text's em is at
// least 11 CSS pixels, on a small phone, a small landscape phone and a desktop; everything lies
// on the screen.
const SHAPES = [
  { width: 320, height: 568, dpr: 2 },
  { width: 640, height: 360, dpr: 2 },
  { width: 1920, height: 1080, dpr: 1 },
];
for (const shape of SHAPES) {
  const name = `at ${shape.width}x${shape.height} every control is 44 CSS px, every text 11 px`;
  test(name, async () => {
    const { page, log, close } = await launch({
      viewport: { width: shape.width, height: shape.height }, dpr: shape.dpr });
    try {
      await page.goto(base + "?seed=1");
      await waitFor(page, log, () => window.shaveRun && window.shaveRun.startScreen &&
                    window.shaveRun.frame > 5, null, 60000, "start screen");
      const ui = await page.evaluate(() => window.shaveRun.measureUi());
      const buttons = ui.filter((e) => e.kind === "button");
      const texts = ui.filter((e) => e.kind === "text");
      assert.ok(buttons.length >= 3 && texts.length >= 4, JSON.stringify(ui));
      for (const b of buttons) {
        assert.ok(b.width >= 44 - 0.01 && b.height >= 44 - 0.01,
                  `${b.name}: ${b.width.toFixed(1)} x ${b.height.toFixed(1)} CSS px`);
      }
      for (const t of texts) assert.ok(t.em >= 11 - 0.01, `${t.name}: ${t.em.toFixed(1)} px text`);
      for (const e of buttons) {
        assert.ok(e.x >= 0 && e.y >= 0 && e.x + e.width <= shape.width &&
                  e.y + e.height <= shape.height, `${e.name} off the screen: ${JSON.stringify(e)}`);
      }
    } finally {
      await close();
    }
  });
}

// The layout keeps clear of the safe-area insets (a notch at the top, a home bar at the bottom).
test("the controls keep clear of the safe-area insets", async () => {
  const { context, page, log, close } = await launch();
  try {
    const cdp = await context.newCDPSession(page);
    const insets = { top: 47, bottom: 34, left: 0, right: 0 };
    await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets });
    await page.goto(base + "?seed=1");
    await waitFor(page, log, () => window.shaveRun && window.shaveRun.startScreen &&
                  window.shaveRun.frame > 5, null, 60000, "start screen");
    const ui = await page.evaluate(() => window.shaveRun.measureUi());
    for (const e of ui.filter((e) => e.kind === "button")) {
      assert.ok(e.y >= insets.top && e.y + e.height <= PHONE.height - insets.bottom,
                `${e.name} under an inset: ${JSON.stringify(e)}`);
    }
    const top = Math.min(...ui.filter((e) => e.kind === "button").map((e) => e.y));
    assert.ok(top < insets.top + 40, `the top row is ${top} px down: not laid out at the inset`);
  } finally {
    await close();
  }
});
