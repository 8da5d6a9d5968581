// The browser build in WebKitGTK (the engine of Safari), driven through WebKitWebDriver over plain
// WebDriver HTTP, in MiniBrowser windows (scripts/test runs this under xvfb-run): several fresh
// launches (each with an empty home, as a first launch ever) each reach the start screen, and
// autoplay wins level 0, after which a reload shows LEVEL 1 with 100 coins.
//   xvfb-run -a node --test tests/web/webkit_test.mjs
// SHAVERUN_WEB_DIR: the built page (build/web/app); WEBKIT_DRIVER: the driver
// (/usr/bin/WebKitWebDriver); MINIBROWSER: the browser it starts; WEBKIT_LAUNCHES: fresh launches
// (3).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { createServer } from "node:net";
import { dirname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { fileURLToPath, pathToFileURL } from "node:url";
import { playLevelZeroAndReload, waitForState, READ_STATE } from "./level_flow.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");
const pageDir = process.env.SHAVERUN_WEB_DIR || join(root, "build/web/app");
const { serve } = await import(pathToFileURL(join(root, "web/serve.mjs")).href);
const DRIVER = process.env.WEBKIT_DRIVER || "/usr/bin/WebKitWebDriver";
const MINIBROWSER = process.env.MINIBROWSER ||
  ["/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
   "/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser"].find((p) => existsSync(p));
const LAUNCHES = Number(process.env.WEBKIT_LAUNCHES || 3);

let server;
let base;
before(async () => {
  server = await serve(pageDir);
  base = `http://127.0.0.1:${server.address().port}/`;
});
after(() => server && server.close());

function freePort() {
  return new Promise((ok, fail) => {
    const s = createServer();
    s.once("error", fail);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

// One WebDriver command; the reply's value, or a thrown error with the driver's message.
async function command(url, method, body, timeout = 120000) {
  const reply = await fetch(url, {
    method,
    headers: { "Content-Type": "application/json; charset=utf-8" },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(timeout),
  });
  const json = await reply.json().catch(() => ({}));
  if (!reply.ok) {
    const v = json.value || {};
    throw new Error(`${method} ${url}: HTTP ${reply.status} ${v.error || ""} ${v.message || ""}`);
  }
  return json.value;
}

// A fresh WebKitWebDriver with one MiniBrowser session, as on a first launch ever: its own home
// and data folders, made empty for it and removed afterwards.
async function launch() {
  assert.ok(MINIBROWSER, "MiniBrowser not found (scripts/setup installs webkit2gtk-driver)");
  const port = await freePort();
  const home = mkdtempSync(join(tmpdir(), "shaverun-webkit-"));
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, "data"),
                XDG_CACHE_HOME: join(home, "cache"), XDG_CONFIG_HOME: join(home, "config") };
  const driverOut = [];
  const driver = spawn(DRIVER, [`--port=${port}`], { stdio: ["ignore", "pipe", "pipe"], env });
  driver.stdout.on("data", (d) => driverOut.push(String(d)));
  driver.stderr.on("data", (d) => driverOut.push(String(d)));
  // The browser's helper processes may still be writing their caches as the driver goes:
  // the folder is removed with retries, and left to the system's temporary cleanup otherwise.
  const exited = new Promise((ok) => driver.once("exit", ok)).then(() => {
    try {
      rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch {}
  });
  const url = `http://127.0.0.1:${port}`;
  const end = Date.now() + 30000;
  for (;;) {
    try {
      const s = await command(`${url}/status`, "GET", undefined, 2000);
      if (s && s.ready !== false) break;
    } catch (e) {
      if (Date.now() > end) {
        driver.kill();
        throw new Error(`WebKitWebDriver did not answer: ${e.message}\n${driverOut.join("")}`);
      }
    }
    await sleep(200);
  }
  let session;
  try {
    session = await command(`${url}/session`, "POST", {
      capabilities: { alwaysMatch: {
        "webkitgtk:browserOptions": { binary: MINIBROWSER, args: ["--automation"] },
      } },
    });
  } catch (e) {
    driver.kill();
    await exited;
    throw new Error(`${e.message}\n${driverOut.join("")}`);
  }
  const at = `${url}/session/${session.sessionId}`;
  await command(`${at}/window/rect`, "POST", { width: 390, height: 844 }).catch(() => {});
  const close = async () => {
    await command(at, "DELETE", undefined, 20000).catch(() => {});
    driver.kill();
    await exited;
  };
  return {
    goto: (address) => command(`${at}/url`, "POST", { url: address }),
    state: () => command(`${at}/execute/sync`, "POST", { script: READ_STATE, args: [] }, 30000),
    close,
  };
}

test(`WebKit: ${LAUNCHES} fresh launches each reach the start screen`, async () => {
  for (let i = 0; i < LAUNCHES; i++) {
    const t0 = Date.now();
    const browser = await launch();
    try {
      await browser.goto(base + "?seed=1");
      await waitForState(browser, (s) => s.state === "running" && s.startScreen &&
                                         s.levelText === "LEVEL 0" && s.frame > 5,
                         120000, `start screen on launch ${i + 1}`);
    } finally {
      await browser.close();
    }
    console.log(`launch ${i + 1}: start screen after ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  }
});

test("WebKit: autoplay wins level 0 and a reload shows LEVEL 1 with 100 coins", async () => {
  const browser = await launch();
  try {
    await playLevelZeroAndReload(browser, base);
  } finally {
    await browser.close();
  }
});
