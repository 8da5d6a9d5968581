// The browser build in Firefox ESR, driven through WebDriver BiDi (puppeteer-core), in a real
// window (headless Firefox has no WebGL here; scripts/test runs this under xvfb-run): autoplay
// wins level 0, and a reload shows LEVEL 1 with 100 coins.
//   xvfb-run -a node --test tests/web/firefox_test.mjs
// SHAVERUN_WEB_DIR: the built page (build/web/app); SHAVERUN_WEB_MODULES: the npm cache's
// node_modules (build/web-test/node_modules); FIREFOX: the browser (/usr/bin/firefox-esr).
import { test, before, after } from "node:test";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { playLevelZeroAndReload, READ_STATE } from "./level_flow.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");
const pageDir = process.env.SHAVERUN_WEB_DIR || join(root, "build/web/app");
const modules = process.env.SHAVERUN_WEB_MODULES || join(root, "build/web-test/node_modules");
const { default: puppeteer } = await import(
  pathToFileURL(join(modules, "puppeteer-core/lib/esm/puppeteer/puppeteer-core.js")).href);
const { serve } = await import(pathToFileURL(join(root, "web/serve.mjs")).href);

let server;
let base;
before(async () => {
  server = await serve(pageDir);
  base = `http://127.0.0.1:${server.address().port}/`;
});
after(() => server && server.close());

test("Firefox: autoplay wins level 0 and a reload shows LEVEL 1 with 100 coins", async () => {
  const profile = mkdtempSync(join(tmpdir(), "shaverun-firefox-"));
  const browser = await puppeteer.launch({
    browser: "firefox",
    protocol: "webDriverBiDi",
    executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr",
    headless: false,
    userDataDir: profile,
    defaultViewport: { width: 390, height: 844 },
    args: ["--width=390", "--height=844"],
    extraPrefsFirefox: {
      // Software WebGL 2 on the X server's llvmpipe, and no first-run or update traffic.
      "webgl.force-enabled": true,
      "app.update.enabled": false,
      "browser.shell.checkDefaultBrowser": false,
    },
  });
  const log = [];
  try {
    const page = (await browser.pages())[0] || (await browser.newPage());
    page.on("console", (m) => log.push(`${m.type()}: ${m.text()}`));
    page.on("pageerror", (e) => log.push(`pageerror: ${e.message}`));
    const driver = {
      goto: (url) => page.goto(url, { waitUntil: "load", timeout: 120000 }),
      state: () => page.evaluate(new Function(READ_STATE)),
    };
    await playLevelZeroAndReload(driver, base);
  } catch (e) {
    e.message += `\nconsole:\n${log.slice(-40).join("\n")}`;
    throw e;
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
});
