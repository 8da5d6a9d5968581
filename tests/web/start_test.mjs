// A start that cannot hang: each wait between the download and the first frame is stalled on
// purpose (an init script makes the browser never answer) and the page must still start, or say
// what is missing. The waits are shortened through window.shaveRunConfig.
//   node --test tests/web/start_test.mjs
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { launch, serve, pageDir, state, waitFor, startScreen, frames, play } from "./browser.mjs";

let server, base;
before(async () => {
  server = await serve(pageDir);
  base = `http://127.0.0.1:${server.address().port}/`;
});
after(() => server && server.close());

const shortWaits = () => {
  window.shaveRunConfig = { openTimeoutMs: 800, txTimeoutMs: 800, compileTimeoutMs: 1500,
                            frameTimeoutMs: 800, audioTimeoutMs: 500 };
};

const stalls = [
  {
    what: "an IndexedDB open that never answers",
    init: () => { indexedDB.open = () => ({}); },
    check: async (page, log) => {
      await waitFor(page, log, () => !window.shaveRun.syncing && window.shaveRun.syncs > 0,
                    null, 30000, "the first save kept");
      const s = await state(page);
      assert.match(s.stores.indexedDB, /did not answer/);
      assert.equal(s.stores.localStorage, "ok");
      assert.ok(log.some((l) => l.includes("trying once more")), "the open is tried again");
    },
  },
  {
    what: "an IndexedDB open that fails",
    init: () => {
      indexedDB.open = () => {
        const request = {};
        setTimeout(() => {
          request.error = new DOMException("the test refuses the open", "UnknownError");
          request.onerror({ preventDefault() {} });
        }, 10);
        return request;
      };
    },
    check: async (page, log) => {
      await waitFor(page, log, () => !window.shaveRun.syncing && window.shaveRun.syncs > 0,
                    null, 30000, "the first save kept");
      const s = await state(page);
      assert.match(s.stores.indexedDB, /UnknownError: the test refuses the open/);
      assert.ok(log.some((l) => /IndexedDB cannot be read \(UnknownError/.test(l)), log.join("\n"));
    },
  },
  {
    what: "IndexedDB transactions that never end",
    init: () => {
      const request = () => ({});
      IDBDatabase.prototype.transaction = function () {
        return { objectStore: () => ({ put: request, getAll: request, getAllKeys: request }),
                 abort() {} };
      };
    },
    check: async (page, log) => {
      await waitFor(page, log, () => !window.shaveRun.syncing && window.shaveRun.syncs > 0,
                    null, 30000, "the first save kept");
      const s = await state(page);
      assert.match(s.stores.indexedDB, /write did not answer/);
      assert.ok(log.some((l) => l.includes("IndexedDB read did not answer")), log.join("\n"));
    },
  },
  {
    what: "frame callbacks that never come",
    init: () => { window.requestAnimationFrame = () => 1; },
    check: async (page, log) => {
      await frames(page, log, 20);
      assert.ok(log.some((l) => l.includes("frames run on a timer")), log.join("\n"));
    },
  },
  {
    what: "an audio context that never resumes",
    init: () => {
      Object.defineProperty(BaseAudioContext.prototype, "state",
                            { configurable: true, get: () => "suspended" });
      AudioContext.prototype.resume = () => new Promise(() => {});
    },
    check: async (page, log) => {
      await play(page, log);
      await frames(page, log, 10);
      // The notice follows the audio unlock's time limit; a busy machine may take a while.
      const said = () => log.some((l) => l.includes("sound: the browser has not let"));
      for (let waited = 0; !said() && waited < 15000; waited += 250)
        await new Promise((r) => setTimeout(r, 250));
      assert.ok(said(), log.join("\n"));
    },
  },
];
for (const c of stalls) {
  test(`the game starts despite ${c.what}`, async () => {
    const { page, log, close } = await launch({ init: [shortWaits, c.init] });
    try {
      await page.goto(base + "?seed=1");
      await startScreen(page, log, 30000);
      await c.check(page, log);
      assert.equal(await page.locator("#loading").isVisible(), false);
    } finally {
      await close();
    }
  });
}

test("a compile that never finishes is tried again, then named in a message", async () => {
  const init = () => { WebAssembly.instantiate = () => new Promise(() => {}); };
  const { page, log, close } = await launch({ init: [shortWaits, init] });
  try {
    await page.goto(base + "?seed=1");
    await waitFor(page, log, () => !document.getElementById("message").hidden, null, 30000,
                  "message shown");
    assert.match(await page.locator("#message").innerText(),
                 /could not be started.*WebAssembly.*did not finish in 1.5 s/s);
    assert.ok(log.some((l) => l.includes("trying again")), log.join("\n"));
    assert.equal((await state(page)).state, "failed");
  } finally {
    await close();
  }
});

test("a download that stalls is asked for again", async () => {
  const init = () => { window.shaveRunConfig = { downloadStallMs: 1500 }; };
  const { page, log, close } = await launch({ init });
  try {
    let asked = 0;
    // The first request for the data file is never answered.
    await page.route("**/shaverun.data", (route) => {
      if (++asked > 1) return route.continue();
      return undefined;
    });
    await page.goto(base + "?seed=1");
    await startScreen(page, log);
    assert.equal(asked, 2);
    assert.ok(log.some((l) => /download of shaverun.data failed.*trying again/.test(l)),
              log.join("\n"));
  } finally {
    await close();
  }
});
