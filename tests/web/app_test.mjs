// The page as an installed app: its files go out compressed and under the size budget, the
// loading bar knows its total, after one visit it installs and plays offline, a new build takes
// over without reloading a running game, and a hosting page can pause, mute and hear when it is
// ready; Space and Enter are a finger.
//   node --test tests/web/app_test.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { request } from "node:http";
import { brotliDecompressSync, gunzipSync } from "node:zlib";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch, serve, pageDir, root, state, waitFor, startScreen, frames, play } from "./browser.mjs";

let server, base;
const sent = [];  // [path, status] of every answer the server gave
before(async () => {
  server = await serve(pageDir);
  server.on("request", (req, res) => res.on("finish", () => sent.push([req.url, res.statusCode])));
  base = `http://127.0.0.1:${server.address().port}/`;
});
after(() => server && server.close());

function get(url, encoding) {
  return new Promise((ok, fail) => {
    request(url, { headers: encoding ? { "Accept-Encoding": encoding } : {} }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => ok({ headers: res.headers, body: Buffer.concat(chunks) }));
    }).on("error", fail).end();
  });
}

const sizes = JSON.parse(readFileSync(join(pageDir, "files.json"), "utf8"));

test("the files go out compressed as asked, and a first visit is under 1.2 MB", async () => {
  const cases = [
    { accept: "gzip, deflate, br", encoding: "br", unpack: brotliDecompressSync },
    { accept: "gzip", encoding: "gzip", unpack: gunzipSync },
    { accept: "br;q=0, gzip;q=1", encoding: "gzip", unpack: gunzipSync },
    { accept: "", encoding: undefined, unpack: (b) => b },
  ];
  const totals = {};
  for (const c of cases) {
    let total = 0;
    for (const name of Object.keys(sizes.files)) {
      const { headers, body } = await get(base + name, c.accept);
      const original = readFileSync(join(pageDir, name));
      const compressible = !name.endsWith(".png");
      assert.equal(headers["content-encoding"], compressible ? c.encoding : undefined,
                   `${name} with Accept-Encoding "${c.accept}"`);
      assert.ok(c.unpack === undefined || !compressible || c.unpack(body).equals(original),
                `${name} unpacks to the file`);
      assert.equal(Number(headers["content-length"]), body.length);
      total += body.length;
    }
    totals[c.accept || "identity"] = total;
  }
  console.log(`first download: ${JSON.stringify(totals)} bytes`);
  assert.ok(totals["gzip, deflate, br"] < 1.2e6, `brotli: ${totals["gzip, deflate, br"]} bytes`);
  assert.ok(totals.gzip < 1.2e6, `gzip: ${totals.gzip} bytes`);
});

test("after one visit the page installs, and loads and plays offline", async () => {
  const { context, page, log, close } = await launch();
  const from = sent.length;
  try {
    await page.goto(base + "?seed=1");
    await startScreen(page, log);
    // The bar knew its total although the files came compressed.
    assert.equal(await page.evaluate(() => document.querySelector("#loading .fill").style.width),
                 "100%");
    // In control, with every file of the build in its cache (polled with evaluate, which waits
    // for the answer).
    const ready = () => page.evaluate(async (v) => {
      const reg = await navigator.serviceWorker.getRegistration();
      if (!navigator.serviceWorker.controller || !reg || !reg.active ||
          reg.active.state !== "activated") return false;
      const cache = await caches.open("shaverun-" + v);
      const names = JSON.parse(await (await fetch("files.json")).text()).files;
      for (const name of Object.keys(names))
        if (name !== "sw.js" && !(await cache.match(name))) return false;
      return !!(await cache.match("files.json"));
    }, sizes.version);
    for (let t = 0; !(await ready()); t++) {
      assert.ok(t < 600, `service worker not in control: ${log.slice(-20).join("\n")}`);
      await page.waitForTimeout(100);
    }

    // Filling its cache, the worker was told the big files are unchanged: sent once in all.
    const wasm = sent.slice(from).filter(([path]) => path === "/shaverun.wasm").map(([, status]) => status);
    assert.equal(wasm.filter((status) => status === 200).length, 1, JSON.stringify(wasm));

    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    const manifest = JSON.parse((await cdp.send("Page.getAppManifest")).data);
    const icons = manifest.icons.map((i) => i.sizes);
    assert.ok(icons.includes("192x192") && icons.includes("512x512"), JSON.stringify(icons));
    assert.ok(manifest.icons.some((i) => i.purpose === "maskable"));
    assert.equal(manifest.orientation, "portrait");

    await context.setOffline(true);
    await page.reload();
    await startScreen(page, log);
    await play(page, log);
    await frames(page, log, 30);
    assert.equal((await state(page)).state, "running");
  } finally {
    await close();
  }
});

test("a new build takes over without reloading the running game", async () => {
  const dir = mkdtempSync(join(tmpdir(), "shaverun-build-"));
  cpSync(pageDir, dir, { recursive: true, filter: (p) => !p.includes("CMakeFiles") });
  const own = await serve(dir);
  const url = `http://127.0.0.1:${own.address().port}/`;
  const { page, log, close } = await launch();
  try {
    await page.goto(url + "?seed=1");
    await startScreen(page, log);
    await waitFor(page, log, () => !!navigator.serviceWorker.controller, null, 60000,
                  "service worker in control");
    await page.evaluate(() => { window.stillTheSamePage = true; });

    // The next build: another page, packed again (a new version).
    writeFileSync(join(dir, "index.html"),
                  readFileSync(join(dir, "index.html"), "utf8").replace("<title>", "<!-- build 2 --><title>"));
    const names = Object.keys(sizes.files).filter((n) => n !== "sw.js");
    execFileSync("node", [join(root, "web/tools/pack.mjs"), dir, join(root, "web/sw.js"), ...names]);
    const next = JSON.parse(readFileSync(join(dir, "files.json"), "utf8")).version;
    assert.notEqual(next, sizes.version);

    await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
    await waitFor(page, log, async (v) => {
      const keys = await caches.keys();
      return keys.length === 1 && keys[0] === "shaverun-" + v;
    }, next, 60000, "the new build's cache alone");
    assert.equal(await page.evaluate(() => window.stillTheSamePage), true, "the page was reloaded");
    await frames(page, log, 10);

    await page.reload();
    await startScreen(page, log);
    assert.match(await page.content(), /build 2/);
  } finally {
    await close();
    own.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test("a hosting page pauses, mutes and hears when the game is ready; Space is a finger", async () => {
  const init = () => {
    window.readyEvents = [];
    window.addEventListener("shaverun:ready", (e) => window.readyEvents.push(e.detail));
  };
  const { page, log, close } = await launch({ init });
  try {
    await page.goto(base + "?seed=1");
    await startScreen(page, log);
    const ready = await page.evaluate(() => window.readyEvents);
    assert.equal(ready.length, 1);
    assert.ok(ready[0].loadMs > 0 && ready[0].loadMs < 120000, JSON.stringify(ready));
    assert.equal(await page.evaluate(() => window.shaveRunApi.loadMs), ready[0].loadMs);

    await page.evaluate(() => { window.shaveRunApi.pause(); window.shaveRunApi.mute(); });
    let s = await state(page);
    assert.equal(s.hostPaused, true);
    assert.equal(s.muted, true);
    await page.waitForTimeout(500);
    const paused = await state(page);
    await page.waitForTimeout(500);
    assert.equal((await state(page)).time, paused.time, "game time ran while paused");

    await page.evaluate(() => { window.shaveRunApi.resume(); window.shaveRunApi.unmute(); });
    await frames(page, log, 10);
    s = await state(page);
    assert.ok(s.time > paused.time);
    assert.equal(s.muted, false);

    // Space on the start screen presses its play button; held, the razor is down.
    await page.keyboard.down("Space");
    await frames(page, log, 3);
    await page.keyboard.up("Space");
    await waitFor(page, log, () => window.shaveRun.playing, null, 15000, "level started by Space");
  } finally {
    await close();
  }
});

test("a page that holds the game in a frame hears it is ready and pauses it by message", async () => {
  const { page, log, close } = await launch();
  try {
    await page.goto(base + "files.json");  // the same origin: a frame of another is fine too
    await page.evaluate((url) => {
      window.heard = [];
      window.addEventListener("message", (e) => window.heard.push(e.data));
      const f = document.createElement("iframe");
      f.src = url;
      f.style = "width: 390px; height: 700px";
      document.body.appendChild(f);
    }, base + "?seed=1");
    await waitFor(page, log, () => window.heard.some((m) => m.type === "shaverun:ready"), null,
                  60000, "ready message");
    const ready = (await page.evaluate(() => window.heard)).find((m) => m.type === "shaverun:ready");
    assert.ok(ready.loadMs > 0);
    const frame = page.frames().find((f) => f !== page.mainFrame());
    await page.evaluate(() => document.querySelector("iframe").contentWindow.postMessage(
      { type: "shaverun:pause" }, "*"));
    await frame.waitForFunction(() => window.shaveRun.hostPaused === true, null, { timeout: 10000 });
    await page.evaluate(() => document.querySelector("iframe").contentWindow.postMessage(
      { type: "shaverun:resume" }, "*"));
    await frame.waitForFunction(() => window.shaveRun.hostPaused === false, null, { timeout: 10000 });
  } finally {
    await close();
  }
});
