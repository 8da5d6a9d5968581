// What the browser tests share: the built page served on localhost and headless Chromium with a
// fresh profile per launch (its own IndexedDB, localStorage, caches and service workers).
// SHAVERUN_WEB_DIR: the built page (build/web/app); SHAVERUN_WEB_MODULES: the npm cache's
// node_modules (build/web-test/node_modules); CHROMIUM: the browser (/usr/bin/chromium).
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, "../..");
export const pageDir = process.env.SHAVERUN_WEB_DIR || join(root, "build/web/app");
const modules = process.env.SHAVERUN_WEB_MODULES || join(root, "build/web-test/node_modules");
const { chromium } = await import(pathToFileURL(join(modules, "playwright-core/index.mjs")).href);
export const { serve } = await import(pathToFileURL(join(root, "web/serve.mjs")).href);

export const PHONE = { width: 390, height: 844 };
// Level 0 under autoplay takes well under a minute of game time; software rendering on a busy
// machine may run it slower than real time.
export const WIN_TIMEOUT = 300000;

// `init` (a function, or a list of them) runs in the page before its scripts; `args` go to the
// browser after the shared ones.
export async function launch({ init, viewport = PHONE, dpr = 2, offline = false, args = [] } = {}) {
  const profile = mkdtempSync(join(tmpdir(), "shaverun-web-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: [
      "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run", ...args,
    ],
    viewport, deviceScaleFactor: dpr, isMobile: true, hasTouch: true, offline,
  });
  for (const script of [].concat(init || [])) await context.addInitScript(script);
  const page = context.pages()[0] || (await context.newPage());
  const log = [];
  page.on("console", (m) => log.push(`${m.type()}: ${m.text()}`));
  page.on("pageerror", (e) => log.push(`pageerror: ${e.message}`));
  const close = async () => {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { context, page, log, close };
}

export function state(page) {
  return page.evaluate(() => window.shaveRun && JSON.parse(JSON.stringify(window.shaveRun)));
}

export async function waitFor(page, log, fn, arg, timeout, what) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 100 });
  } catch (e) {
    const s = await state(page).catch(() => null);
    assert.fail(`${what}: not reached (${e.message})\nstate: ${JSON.stringify(s)}\n` +
                `console:\n${log.slice(-40).join("\n")}`);
  }
}

export async function frames(page, log, n) {
  const from = (await state(page)).frame;
  await waitFor(page, log, ([f, k]) => window.shaveRun.frame >= f + k, [from, n], 30000,
                `${n} more frames`);
}

export function startScreen(page, log, timeout = 60000) {
  return waitFor(page, log, () => window.shaveRun && window.shaveRun.state === "running" &&
                 window.shaveRun.startScreen && window.shaveRun.levelText !== "" &&
                 window.shaveRun.playButton, null, timeout, "start screen");
}

// One finger tapping at (x, y) CSS pixels, as a phone sends it.
export async function tap(page, x, y) {
  await page.evaluate(([x, y]) => {
    const canvas = document.getElementById("canvas");
    const t = new Touch({ identifier: 7, target: canvas, clientX: x, clientY: y, pageX: x,
                          pageY: y, screenX: x, screenY: y });
    const send = (type, list) => canvas.dispatchEvent(new TouchEvent(type, {
      bubbles: true, cancelable: true, composed: true, touches: list, targetTouches: list,
      changedTouches: [t] }));
    send("touchstart", [t]);
    setTimeout(() => send("touchend", []), 120);
  }, [x, y]);
}

// Taps the start screen's play button until a level runs.
export async function play(page, log) {
  const { x, y } = (await state(page)).playButton;
  await tap(page, x, y);
  await waitFor(page, log, () => window.shaveRun.playing, null, 15000, "level started");
}
