// The play-through the Firefox and WebKit tests share, on any driver that can open an address
// and read the page's state object: autoplay wins level 0 and collects its coins, the save
// reaches the browser's storage, and a reload shows LEVEL 1 with 100 coins.
//   driver: { goto(url), state() -> window.shaveRun as plain data (or null) }
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";

// Level 0 under autoplay takes well under a minute of game time; software rendering on a busy
// machine may run it slower than real time.
export const WIN_TIMEOUT = 300000;

// Polls the page's state until `ok(state)` holds; fails naming `what` with the last state.
export async function waitForState(driver, ok, timeout, what) {
  const end = Date.now() + timeout;
  let s = null;
  for (;;) {
    try {
      s = await driver.state();
    } catch (e) {
      s = { unreadable: String(e && e.message) };
    }
    let reached = false;
    try {
      reached = !!s && !s.unreadable && ok(s);
    } catch {
      reached = false;  // a state without the fields yet (still loading)
    }
    if (reached) return s;
    if (Date.now() > end) {
      assert.fail(`${what}: not reached in ${timeout / 1000} s\nstate: ${JSON.stringify(s)}`);
    }
    await sleep(250);
  }
}

export async function playLevelZeroAndReload(driver, base) {
  await driver.goto(base + "?autoplay=1&seed=1");
  await waitForState(driver, (s) => s.state === "running" && s.frame > 0, 120000, "first frame");
  await waitForState(driver, (s) => s.events.some((e) => e.event === "level-finished" &&
                                                         e.level === "0"),
                     WIN_TIMEOUT, "level 0 won");
  let s = await driver.state();
  assert.deepEqual(s.events[0], { event: "level-started", level: "0" });
  assert.equal(s.storage, "ready", "the browser's storage is in use");
  await waitForState(driver, (s) => s.day === 1 && s.coins === 100 && s.startScreen &&
                                    s.levelText === "LEVEL 1",
                     60000, "coins collected");
  await waitForState(driver, (s) => !s.syncing && s.syncs > 0, 30000, "progress stored");

  await driver.goto(base + "?seed=1");
  s = await waitForState(driver, (s) => s.state === "running" && s.startScreen &&
                                        s.levelText !== "",
                         120000, "start screen after the reload");
  assert.equal(s.levelText, "LEVEL 1");
  assert.equal(s.coinsText, "100");
  assert.equal(s.coins, 100);
}

// The page's state object as plain data, for a driver's evaluate, with the page's visibility (a
// hidden page draws no frames) and, before the game has made its state, what the loader shows.
export const READ_STATE =
  "var v = document.visibilityState;" +
  "if (!window.shaveRun) { var l = document.querySelector('#loading .status');" +
  "  return { state: 'loading', visibility: v, loader: l ? l.textContent : '' }; }" +
  "var s = JSON.parse(JSON.stringify(window.shaveRun)); s.visibility = v; return s;";
