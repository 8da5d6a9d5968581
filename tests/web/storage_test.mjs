// Saves when the browser's storage fails: a full IndexedDB quota (Chromium's quota override at 1
// byte from the start) still keeps the progress, in localStorage; with every store refused the
// page says once, on screen and on the console, that progress can't be saved, and plays on.
//   node --test tests/web/storage_test.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launch, serve, pageDir, state, waitFor, startScreen, WIN_TIMEOUT } from "./browser.mjs";

let server, base, origin;
before(async () => {
  server = await serve(pageDir);
  origin = `http://127.0.0.1:${server.address().port}`;
  base = origin + "/";
});
after(() => server && server.close());

async function quotaOf1Byte(context, page) {
  const cdp = await context.newCDPSession(page);
  await cdp.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 1 });
}

const noticeShown = (page) => page.evaluate(() => !document.getElementById("notice").hidden);

test("with IndexedDB's quota full from the start, a won level survives the reload", async () => {
  const { context, page, log, close } = await launch();
  try {
    await quotaOf1Byte(context, page);
    await page.goto(base + "?autoplay=1&seed=1");
    await waitFor(page, log, () => window.shaveRun && window.shaveRun.events &&
                  window.shaveRun.events.some((e) => e.event === "level-finished"),
                  null, WIN_TIMEOUT, "level 0 won");
    await waitFor(page, log, () => window.shaveRun.day === 1 && window.shaveRun.coins === 100 &&
                  window.shaveRun.startScreen && window.shaveRun.levelText === "LEVEL 1",
                  null, 60000, "coins collected");
    await waitFor(page, log, () => !window.shaveRun.syncing && window.shaveRun.syncs > 0, null,
                  30000, "progress stored");
    const s = await state(page);
    assert.match(s.stores.indexedDB, /^failed: .*Quota/i, JSON.stringify(s.stores));
    assert.equal(s.stores.localStorage, "ok");
    assert.ok(!s.unsaved);
    assert.ok(log.some((l) => /IndexedDB.*Quota/i.test(l)), "the real reason is logged");
    assert.ok(!log.some((l) => l.includes("can't be saved")), log.join("\n"));
    assert.equal(await noticeShown(page), false);

    await page.goto(base + "?seed=1");
    await startScreen(page, log);
    const r = await state(page);
    assert.equal(r.levelText, "LEVEL 1");
    assert.equal(r.coinsText, "100");
    assert.equal(r.coins, 100);
  } finally {
    await close();
  }
});

test("with every store refused the page says once that progress can't be saved", async () => {
  const refuseLocal = () => {
    Storage.prototype.setItem = function () {
      throw new DOMException("the test refuses every write", "QuotaExceededError");
    };
  };
  const { context, page, log, close } = await launch({ init: refuseLocal });
  try {
    await quotaOf1Byte(context, page);
    await page.goto(base + "?seed=1");
    await startScreen(page, log);
    await waitFor(page, log, () => window.shaveRun.unsaved && !window.shaveRun.syncing, null,
                  30000, "a refused save");
    assert.equal(await noticeShown(page), true);
    assert.match(await page.locator("#notice").innerText(), /progress can't be saved in this browser/);
    let s = await state(page);
    assert.equal(s.syncs, 0, "a save was reported as stored");
    assert.equal(s.levelText, "LEVEL 0", "the game plays on");

    // Closed, the notice stays closed while more saves fail (R resets the progress: a save).
    await page.locator("#notice button").click();
    const failures = s.saveFailures;
    await page.keyboard.press("r");
    await waitFor(page, log, (n) => window.shaveRun.saveFailures > n && !window.shaveRun.syncing,
                  failures, 30000, "another refused save");
    assert.equal(await noticeShown(page), false, "the notice came back");
    const said = log.filter((l) => l.startsWith("error:") && l.includes("progress can't be saved"));
    assert.equal(said.length, 1, log.join("\n"));
    assert.match(said[0], /IndexedDB .*Quota/i);
    assert.match(said[0], /localStorage .*refuses every write/);
  } finally {
    await close();
  }
});
