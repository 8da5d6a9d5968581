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

test("with every store refused the page says once that progress can't be saved, and tries again", async () => {
  const refuseLocal = () => {
    window.shaveRunConfig = { lostRetryMs: 1000 };
    const setItem = Storage.prototype.setItem;
    window.allowLocal = () => { Storage.prototype.setItem = setItem; };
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

    // Room again: the save that no store took is tried again and lands.
    await page.evaluate(() => window.allowLocal());
    await waitFor(page, log, () => !window.shaveRun.unsaved && window.shaveRun.syncs > 0, null,
                  30000, "the refused save stored later");
    assert.ok(await page.evaluate(() => localStorage.getItem("shaverun:file:player.dat") !== null));
  } finally {
    await close();
  }
});

// In the page: the stored copies of player.dat, and copies to plant in each store.
const stores = {
  read: () => new Promise((ok, fail) => {
    const local = JSON.parse(localStorage.getItem("shaverun:file:player.dat") || "null");
    const open = indexedDB.open("shaverun", 1);
    open.onerror = () => fail(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const get = db.transaction(["files"], "readonly").objectStore("files").get("player.dat");
      get.onsuccess = () => {
        const v = get.result;
        db.close();
        ok({ local: local && { seq: local.seq, data: local.data },
             idb: v && { seq: v.seq, data: btoa(String.fromCharCode(...new Uint8Array(v.bytes))) } });
      };
    };
  }),
  // player.dat's bytes (base64) with another day: the day is the record's last Int32 but one.
  withDay: (data, day) => {
    const b = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    new DataView(b.buffer).setInt32(b.length - 9, day, true);
    return b;
  },
};

test("the newer copy of each file wins, whichever store holds it; old saves are read once", async () => {
  const { page, log, close } = await launch();
  const plant = (where, day, seq) => page.evaluate(([where, day, seq, fns]) => {
    const withDay = eval(fns.withDay), read = eval(fns.read);
    return read().then((now) => {
      const bytes = withDay(now.local.data, day);
      if (where === "local") {
        localStorage.setItem("shaverun:file:player.dat", JSON.stringify(
          { seq, time: Date.now(), data: btoa(String.fromCharCode(...bytes)) }));
        return null;
      }
      return new Promise((ok) => {
        const open = indexedDB.open("shaverun", 1);
        open.onsuccess = () => {
          const tx = open.result.transaction(["files"], "readwrite");
          tx.objectStore("files").put({ seq, time: Date.now(), bytes }, "player.dat");
          tx.oncomplete = () => { open.result.close(); ok(null); };
        };
      });
    });
  }, [where, day, seq, { withDay: stores.withDay.toString(), read: stores.read.toString() }]);
  const read = () => page.evaluate((fn) => eval(fn)(), stores.read.toString());
  try {
    await page.goto(base + "?seed=1");
    await startScreen(page, log);
    await waitFor(page, log, () => !window.shaveRun.syncing && window.shaveRun.syncs > 0, null,
                  30000, "first save");
    let seq = (await read()).local.seq;
    for (const [where, day] of [["local", 7], ["idb", 3], ["local", 5]]) {
      seq += 1000;
      await page.goto(base + "files.json");
      await plant(where, day, seq);
      await page.goto(base + "?seed=1");
      await startScreen(page, log);
      assert.equal((await state(page)).levelText, `LEVEL ${day}`, `newer copy in ${where}`);
      // The other store gets the winner too.
      await waitFor(page, log, () => !window.shaveRun.syncing, null, 30000, "copies made");
      const now = await read();
      assert.equal(now.local.seq, seq);
      assert.equal(now.idb.seq, seq);
    }

    // An earlier build's save (emscripten's IDBFS database "/data") with nothing newer.
    const data = (await read()).local.data;
    await page.goto(base + "files.json");
    await page.evaluate(([data, fn]) => new Promise((ok, fail) => {
      localStorage.clear();
      const del = indexedDB.deleteDatabase("shaverun");
      del.onerror = () => fail(del.error);
      del.onsuccess = () => {
        const open = indexedDB.open("/data", 21);
        open.onupgradeneeded = () => open.result.createObjectStore("FILE_DATA");
        open.onsuccess = () => {
          const tx = open.result.transaction(["FILE_DATA"], "readwrite");
          tx.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 0o100644,
                                            contents: eval(fn)(data, 4) }, "/data/player.dat");
          tx.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 0o40777 }, "/data");
          tx.oncomplete = () => { open.result.close(); ok(); };
        };
      };
    }), [data, stores.withDay.toString()]);
    await page.goto(base + "?seed=1");
    await startScreen(page, log);
    assert.equal((await state(page)).levelText, "LEVEL 4", "the earlier build's save");
  } finally {
    await close();
  }
});

test("a write that IndexedDB aborts is tried again and reported only when it worked", async () => {
  const abortFirstWrite = () => {
    const transaction = IDBDatabase.prototype.transaction;
    let writes = 0;
    IDBDatabase.prototype.transaction = function (names, mode) {
      const tx = transaction.call(this, names, mode);
      if (mode === "readwrite" && ++writes === 1) setTimeout(() => tx.abort(), 0);
      return tx;
    };
  };
  const { page, log, close } = await launch({ init: abortFirstWrite });
  try {
    await page.goto(base + "?seed=1");
    await startScreen(page, log);
    await waitFor(page, log, () => !window.shaveRun.syncing && window.shaveRun.syncs > 0 &&
                  window.shaveRun.stores.indexedDB === "ok", null, 30000, "the save stored");
    assert.ok(log.some((l) => /IndexedDB refused a save \(transaction aborted\); retrying/.test(l)),
              log.join("\n"));
    const copies = await page.evaluate((fn) => eval(fn)(), stores.read.toString());
    assert.ok(copies.idb && copies.local && copies.idb.seq === copies.local.seq, JSON.stringify(copies));
    assert.equal(await noticeShown(page), false);
  } finally {
    await close();
  }
});
