// Measures the browser build (scripts/web-bench runs it): the first download's size, plain and
// gzipped; the time from navigation to the first drawn frame of the start screen (median of
// several fresh loads); and the frame time of the level scene mid-play, in headless Chromium with
// software WebGL 2, against the desktop build under Xvfb on the same machine.
//   node bench/web/web_bench.mjs [--runs N] [--desktop EXE] [--screenshots DIR]
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync, mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const pageDir = process.env.SHAVERUN_WEB_DIR || join(root, "build/web/app");
const modules = process.env.SHAVERUN_WEB_MODULES || join(root, "build/web-test/node_modules");
const { chromium } = await import(pathToFileURL(join(modules, "playwright-core/index.mjs")).href);
const { serve } = await import(pathToFileURL(join(root, "web/serve.mjs")).href);

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
}
const runs = Number(option("--runs", "5"));
const desktop = option("--desktop", join(root, "build/release/app/shaverun"));
const shots = option("--screenshots", "");

// The frames of the level scene measured mid-play: the autoplay has tapped to play well before
// FROM, and the level is not yet won at TO (fixed 1/60 s frames, so both builds play the same).
const FROM = 240;
const TO = 720;
const SIZE = { width: 540, height: 960 };  // the desktop window's default size

const mib = (n) => (n / 1048576).toFixed(2) + " MiB";
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// ---- Download size ---------------------------------------------------------------------------
// What a first visit fetches; the brotli copies are the build's own (files.json lists them).
const files = ["index.html", "page.css", "store.js", "host.js", "page.js", "files.json",
               "shaverun.js", "shaverun.wasm", "shaverun.data"];
const packed = JSON.parse(readFileSync(join(pageDir, "files.json"), "utf8")).files;
let plain = 0, zipped = 0, brotli = 0;
console.log("download:");
for (const f of files) {
  const bytes = readFileSync(join(pageDir, f));
  const gz = gzipSync(bytes, { level: 9 }).length;
  const br = packed[f] && packed[f].br ? packed[f].br : gz;
  plain += bytes.length;
  zipped += gz;
  brotli += br;
  console.log(`  ${f.padEnd(14)} ${String(bytes.length).padStart(9)} B   gzip ${String(gz).padStart(9)} B` +
              `   brotli ${String(br).padStart(9)} B`);
}
console.log(`  total          ${mib(plain)} (budget 8 MiB)   gzip ${mib(zipped)}   brotli ` +
            `${mib(brotli)} (budget 1.2 MB compressed)`);

// ---- Browser ---------------------------------------------------------------------------------
const server = await serve(pageDir);
const base = `http://127.0.0.1:${server.address().port}/`;
const flags = [
  "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run",
];

async function withPage(options, fn) {
  const profile = mkdtempSync(join(tmpdir(), "shaverun-bench-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
    args: [...flags, ...(options.args || [])], viewport: options.viewport,
    deviceScaleFactor: options.dpr || 1, isMobile: !!options.mobile, hasTouch: !!options.mobile,
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    return await fn(page);
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const phone = { viewport: { width: 390, height: 844 }, dpr: 3, mobile: true };
const loads = [];
for (let i = 0; i < runs; i++) {
  loads.push(await withPage(phone, async (page) => {
    await page.goto(base + "?seed=1");
    await page.waitForFunction(() => window.shaveRun && window.shaveRun.firstFrameMs, null,
                               { timeout: 60000 });
    return page.evaluate(() => window.shaveRun.firstFrameMs);
  }));
}
console.log(`load to first frame (390x844 at DPR 3, fresh profile): median ${median(loads).toFixed(0)} ms ` +
            `of ${runs} [${loads.map((x) => x.toFixed(0)).join(", ")}] (budget 3000 ms)`);

// Frame time: rAF timestamps between frames FROM and TO, with the frame-rate cap lifted so that
// the drawing, not the display, sets the pace.
async function browserFrameMs(options) {
  return withPage({ ...options, args: ["--disable-gpu-vsync", "--disable-frame-rate-limit"] },
    async (page) => {
      await page.goto(base + `?autoplay=1&seed=1&frames=${TO + 10}`);
      await page.evaluate(([from, to]) => {
        window.benchTimes = {};
        const watch = (now) => {
          const f = window.shaveRun && window.shaveRun.frame;
          if (f >= from && !window.benchTimes.from) {
            window.benchTimes.from = [f, now];
            window.benchTimes.playing = window.shaveRun.playing;
          }
          if (f >= to) {
            window.benchTimes.to = [f, now];
            return;
          }
          requestAnimationFrame(watch);
        };
        requestAnimationFrame(watch);
      }, [FROM, TO]);
      await page.waitForFunction(() => window.benchTimes && window.benchTimes.to, null,
                                 { timeout: 600000, polling: 500 });
      const t = await page.evaluate(() => window.benchTimes);
      if (!t.playing) throw new Error("the level was not being played mid-run");
      return (t.to[1] - t.from[1]) / (t.to[0] - t.from[0]);
    });
}

// The desktop build: the same frames under Xvfb, the per-frame time from two run lengths (the
// difference leaves out start-up and the first frames).
function desktopFrameMs() {
  statSync(desktop);
  const run = (frames) => {
    const data = mkdtempSync(join(tmpdir(), "shaverun-bench-data-"));
    const t0 = process.hrtime.bigint();
    execFileSync("xvfb-run", ["-a", "-s", `-screen 0 ${SIZE.width + 100}x${SIZE.height + 100}x24`,
                              desktop, "--autoplay", "--seed", "1", "--frames", String(frames),
                              "--data-dir", data], { stdio: "ignore" });
    const ms = Number(process.hrtime.bigint() - t0) / 1e6;
    rmSync(data, { recursive: true, force: true });
    return ms;
  };
  const ms = [];
  for (let i = 0; i < 3; i++) ms.push((run(TO) - run(FROM)) / (TO - FROM));
  return median(ms);
}

const desk = desktopFrameMs();
const same = await browserFrameMs({ viewport: SIZE, dpr: 1 });
const onPhone = await browserFrameMs(phone);
console.log(`level scene mid-play, frames ${FROM}-${TO}:`);
console.log(`  desktop under Xvfb, ${SIZE.width}x${SIZE.height}:       ${desk.toFixed(2)} ms a frame`);
console.log(`  browser, ${SIZE.width}x${SIZE.height} at DPR 1:        ${same.toFixed(2)} ms a frame ` +
            `(ratio ${(same / desk).toFixed(2)})`);
console.log(`  browser, 390x844 at DPR 3 (1170x2532): ${onPhone.toFixed(2)} ms a frame ` +
            `(ratio ${(onPhone / desk).toFixed(2)})`);

// ---- Screenshots -----------------------------------------------------------------------------
if (shots) {
  mkdirSync(shots, { recursive: true });
  const take = (options, query, frame, name) => withPage(options, async (page) => {
    await page.goto(base + query);
    await page.waitForFunction((f) => window.shaveRun && window.shaveRun.frame >= f, frame,
                               { timeout: 300000 });
    await page.screenshot({ path: join(shots, name) });
  });
  await take(phone, "?seed=1", 30, "phone-start.png");
  await take(phone, "?autoplay=1&seed=1&frames=900", 900, "phone-play.png");
  await take({ viewport: { width: 844, height: 390 }, dpr: 3, mobile: true },
             "?autoplay=1&seed=1&frames=900", 900, "phone-landscape.png");
  console.log(`screenshots in ${shots}`);
}
server.close();
