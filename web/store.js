// The game's saved files (everything it writes into its data folder: progress, settings,
// analytics, ...) kept in two stores of the browser: IndexedDB, and localStorage for files small
// enough for it, which a full IndexedDB quota does not block. Every file carries a sequence number
// (never lower than the time it was saved, in ms, and above every one seen before), so at start
// the newer copy of each file wins whichever store holds it.
//
// Nothing here waits for ever: an IndexedDB open or transaction that does not answer in a few
// seconds counts as failed (abort, error and timeout all end it; a late answer is ignored), is
// retried, and is logged with its reason. A save that no store took is said once on the console
// and on screen. window.shaveRunStore:
//   load()        Promise of {files: {name: Uint8Array}, stores: {indexedDB, localStorage}}; never
//                 rejects, settles within about ten seconds whatever the browser does
//   save(changes) {name: Uint8Array, or null for a removed file}: stored in both, retried
//   status        {indexedDB, localStorage: "pending" | "ok" | "failed: reason"}, also copied to
//                 window.shaveRun.stores; window.shaveRun.syncing / syncs / unsaved follow saves
// window.shaveRunConfig (set before this script, by tests) may shorten the waits.
"use strict";

(function () {
  var config = window.shaveRunConfig || {};
  var OPEN_TIMEOUT = config.openTimeoutMs || 3000;  // one IndexedDB open
  var TX_TIMEOUT = config.txTimeoutMs || 4000;      // one IndexedDB read or write
  var RETRY_DELAYS = [400, 1500];                    // before the second and third tries
  var LOCAL_LIMIT = 256 * 1024;                      // larger files go to IndexedDB only
  var LOST_RETRY_MS = config.lostRetryMs || 20000;   // a save no store took is tried again
  var DB_NAME = "shaverun", DB_STORE = "files";
  var LEGACY_DB = "/data", LEGACY_STORE = "FILE_DATA", LEGACY_ROOT = "/data/";
  var LOCAL_PREFIX = "shaverun:file:";

  var status = { indexedDB: "pending", localStorage: "pending" };
  var lastSeq = 0;
  var said = {};  // console lines said once

  function sayOnce(level, text) {
    if (said[text]) return;
    said[text] = true;
    console[level](text);
  }
  function reason(e) {
    if (!e) return "unknown error";
    if (typeof e === "string") return e;
    var name = e.name && e.name !== "Error" ? e.name + ": " : "";
    return name + (e.message || String(e));
  }
  function state() {
    var s = window.shaveRun || (window.shaveRun = {});
    s.stores = { indexedDB: status.indexedDB, localStorage: status.localStorage };
    return s;
  }
  function setStatus(store, value) {
    status[store] = value;
    state();
  }
  function nextSeq() {
    lastSeq = Math.max(lastSeq + 1, Date.now());
    return lastSeq;
  }
  // Settles with the promise's result, or fails with "what did not answer in N s".
  function timeout(promise, ms, what) {
    return new Promise(function (ok, fail) {
      var timer = setTimeout(function () {
        fail(new Error(what + " did not answer in " + ms / 1000 + " s"));
      }, ms);
      promise.then(function (v) { clearTimeout(timer); ok(v); },
                   function (e) { clearTimeout(timer); fail(e); });
    });
  }
  function delay(ms) { return new Promise(function (ok) { setTimeout(ok, ms); }); }

  // ---- localStorage ---------------------------------------------------------------------------
  function toBase64(bytes) {
    var s = "";
    for (var i = 0; i < bytes.length; i += 0x8000)
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(s);
  }
  function fromBase64(text) {
    var s = atob(text), out = new Uint8Array(s.length);
    for (var i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
    return out;
  }
  // {name: {seq, bytes | deleted}}; throws when localStorage cannot be read at all.
  function readLocal() {
    var ls = window.localStorage, out = {};
    for (var i = 0; i < ls.length; i++) {
      var key = ls.key(i);
      if (!key || key.indexOf(LOCAL_PREFIX) !== 0) continue;
      try {
        var v = JSON.parse(ls.getItem(key));
        if (typeof v.seq !== "number") continue;
        out[key.slice(LOCAL_PREFIX.length)] =
            v.deleted ? { seq: v.seq, deleted: true } : { seq: v.seq, bytes: fromBase64(v.data) };
      } catch (e) {
        sayOnce("warn", "saved file " + key + " in localStorage is damaged (" + reason(e) +
                "): ignored");
      }
    }
    return out;
  }
  // Stores each entry; returns {name: null (stored) or the reason it was not}.
  function writeLocal(batch) {
    var result = {};
    Object.keys(batch).forEach(function (name) {
      var e = batch[name];
      try {
        if (!e.deleted && e.bytes.length > LOCAL_LIMIT) {
          result[name] = "too large for localStorage (" + e.bytes.length + " bytes)";
          return;
        }
        var value = e.deleted ? { seq: e.seq, deleted: true }
                              : { seq: e.seq, time: e.time, data: toBase64(e.bytes) };
        window.localStorage.setItem(LOCAL_PREFIX + name, JSON.stringify(value));
        result[name] = null;
      } catch (err) {
        result[name] = reason(err);
      }
    });
    return result;
  }

  // ---- IndexedDB ------------------------------------------------------------------------------
  var db = null;  // the open connection, or null

  // Opens `name`; with `create` the files store is made on a first open, without it a database
  // that does not exist yet is not created (the open fails with "absent").
  function openOnce(name, create) {
    return new Promise(function (ok, fail) {
      var req;
      try {
        if (!window.indexedDB) throw new Error("this browser offers no IndexedDB");
        req = create ? window.indexedDB.open(name, 1) : window.indexedDB.open(name);
      } catch (e) {
        fail(e);
        return;
      }
      if (!req) {
        fail(new Error("indexedDB.open returned nothing"));
        return;
      }
      req.onupgradeneeded = function (e) {
        if (!create) {
          req.transaction.abort();
          return;
        }
        var d = req.result;
        if (!d.objectStoreNames.contains(DB_STORE)) d.createObjectStore(DB_STORE);
      };
      req.onsuccess = function () { ok(req.result); };
      req.onerror = function (e) {
        if (e && e.preventDefault) e.preventDefault();
        fail(!create && req.error && req.error.name === "AbortError" ? new Error("absent")
                                                                   : req.error || new Error("open failed"));
      };
      req.onblocked = function () {
        sayOnce("warn", "IndexedDB open is blocked by another tab; waiting");
      };
    });
  }
  // The game's database, opened (again) when needed: a try that does not answer is given up and
  // a second one made; a connection that arrives late is still kept for later saves.
  function openDb() {
    if (db) return Promise.resolve(db);
    var attempt = function () {
      var p = openOnce(DB_NAME, true).then(function (d) {
        if (db && db !== d) {
          d.close();
          return db;
        }
        db = d;
        d.onversionchange = function () { d.close(); if (db === d) db = null; };
        d.onclose = function () { if (db === d) db = null; };
        return d;
      });
      return timeout(p, OPEN_TIMEOUT, "IndexedDB open");
    };
    return attempt().catch(function (e) {
      if (/absent|no IndexedDB|SecurityError|InvalidState/.test(reason(e))) throw e;
      sayOnce("warn", "IndexedDB: " + reason(e) + "; trying once more");
      return attempt();
    });
  }
  // Runs `work(store)` in one transaction; resolves once it has completed, fails on error,
  // abort (a full quota aborts) or no answer.
  function transact(d, storeName, mode, work) {
    var done = new Promise(function (ok, fail) {
      var tx, out;
      try {
        tx = d.transaction([storeName], mode);
        out = work(tx.objectStore(storeName));
      } catch (e) {
        fail(e);
        return;
      }
      tx.oncomplete = function () { ok(out); };
      tx.onerror = function (e) {
        if (e && e.preventDefault) e.preventDefault();
      };  // the abort that follows says why
      tx.onabort = function () { fail(tx.error || new Error("transaction aborted")); };
    });
    return timeout(done, TX_TIMEOUT, "IndexedDB " + (mode === "readonly" ? "read" : "write"));
  }
  function readAll(d, storeName) {
    return transact(d, storeName, "readonly", function (store) {
      var out = { keys: null, values: null };
      store.getAllKeys().onsuccess = function (e) { out.keys = e.target.result; };
      store.getAll().onsuccess = function (e) { out.values = e.target.result; };
      return out;
    });
  }
  function readIndexedDb() {
    return openDb().then(function (d) { return readAll(d, DB_STORE); }).then(function (r) {
      var out = {};
      for (var i = 0; i < r.keys.length; i++) {
        var v = r.values[i];
        if (!v || typeof v.seq !== "number") continue;
        out[r.keys[i]] = v.deleted ? { seq: v.seq, deleted: true }
                                   : { seq: v.seq, bytes: new Uint8Array(v.bytes) };
      }
      return out;
    });
  }
  // The files earlier builds kept through emscripten's IDBFS, older than anything saved since.
  function readLegacy() {
    return timeout(openOnce(LEGACY_DB, false), OPEN_TIMEOUT, "IndexedDB open").then(function (d) {
      if (!d.objectStoreNames.contains(LEGACY_STORE)) {
        d.close();
        return {};
      }
      return readAll(d, LEGACY_STORE).then(function (r) {
        d.close();
        var out = {};
        for (var i = 0; i < r.keys.length; i++) {
          var key = String(r.keys[i]), v = r.values[i];
          if (key.indexOf(LEGACY_ROOT) !== 0 || !v || !v.contents) continue;
          if ((v.mode & 61440) !== 32768) continue;  // regular files only
          out[key.slice(LEGACY_ROOT.length)] = { seq: 0, bytes: new Uint8Array(v.contents) };
        }
        return out;
      });
    }).catch(function () { return {}; });
  }
  function writeIndexedDb(batch) {
    return openDb().then(function (d) {
      return transact(d, DB_STORE, "readwrite", function (store) {
        Object.keys(batch).forEach(function (name) {
          var e = batch[name];
          store.put(e.deleted ? { seq: e.seq, time: e.time, deleted: true }
                              : { seq: e.seq, time: e.time, bytes: e.bytes }, name);
        });
      });
    });
  }

  // ---- Loading --------------------------------------------------------------------------------
  var loading = null;
  function load() {
    if (loading) return loading;
    var local = {};
    try {
      local = readLocal();
      setStatus("localStorage", "ok");
    } catch (e) {
      setStatus("localStorage", "failed: " + reason(e));
      sayOnce("warn", "localStorage cannot be read (" + reason(e) + ")");
    }
    var idb = readIndexedDb().then(function (files) {
      setStatus("indexedDB", "ok");
      if (Object.keys(files).length > 0) return files;
      return readLegacy();
    }, function (e) {
      setStatus("indexedDB", "failed: " + reason(e));
      sayOnce("warn", "IndexedDB cannot be read (" + reason(e) + "): using the other store");
      return {};
    });
    loading = idb.then(function (fromDb) {
      var newest = {};
      [fromDb, local].forEach(function (set) {
        Object.keys(set).forEach(function (name) {
          var e = set[name];
          lastSeq = Math.max(lastSeq, e.seq);
          if (!newest[name] || e.seq > newest[name].seq) newest[name] = e;
        });
      });
      var files = {};
      Object.keys(newest).forEach(function (name) {
        if (!newest[name].deleted) files[name] = newest[name].bytes;
      });
      // A file that only one store holds (or holds newer) is copied to the other, so that each
      // store alone can bring everything back. Only when both were read: a store that could not
      // be read may hold something newer.
      if (status.indexedDB === "ok" && status.localStorage === "ok") {
        var repair = {};
        Object.keys(newest).forEach(function (name) {
          var e = newest[name];
          var a = fromDb[name], b = local[name];
          if (a && b && a.seq === e.seq && b.seq === e.seq) return;
          repair[name] = e.deleted ? { seq: e.seq, time: Date.now(), deleted: true }
                                   : { seq: e.seq, time: Date.now(), bytes: e.bytes };
        });
        if (Object.keys(repair).length > 0) setTimeout(function () { queue(repair); }, 0);
      }
      return { files: files, stores: { indexedDB: status.indexedDB, localStorage: status.localStorage } };
    });
    return loading;
  }

  // ---- Saving ---------------------------------------------------------------------------------
  var pending = {};     // name -> entry waiting for the next write
  var writing = false;
  var idbFailing = false;  // the last write to IndexedDB failed: try it once, not three times
  var warnedUnsaved = false;

  function save(changes) {
    var entries = {};
    Object.keys(changes).forEach(function (name) {
      var bytes = changes[name];
      entries[name] = bytes ? { seq: nextSeq(), time: Date.now(), bytes: bytes }
                            : { seq: nextSeq(), time: Date.now(), deleted: true };
    });
    queue(entries);
  }
  var newestQueued = {};  // name -> the highest sequence number queued: an older copy never follows
  function queue(entries) {
    Object.keys(entries).forEach(function (name) {
      var e = entries[name];
      if (newestQueued[name] !== undefined && newestQueued[name] >= e.seq) return;
      newestQueued[name] = e.seq;
      pending[name] = e;
    });
    if (Object.keys(pending).length === 0) return;
    var s = state();
    s.syncing = true;
    if (!writing) writeNext();
  }

  function retry(entries) {
    Object.keys(entries).forEach(function (name) {
      if (newestQueued[name] === entries[name].seq && !pending[name]) pending[name] = entries[name];
    });
    if (Object.keys(pending).length === 0) return;
    state().syncing = true;
    if (!writing) writeNext();
  }

  function writeNext() {
    var batch = pending;
    pending = {};
    writing = true;
    var local = writeLocal(batch);
    var localFailed = Object.keys(local).filter(function (n) { return local[n] !== null; });
    if (localFailed.length === 0) {
      setStatus("localStorage", "ok");
    } else {
      setStatus("localStorage", "failed: " + local[localFailed[0]]);
      sayOnce("warn", "localStorage refused a save of " + localFailed.join(", ") + " (" +
              local[localFailed[0]] + ")");
    }

    var tries = idbFailing ? 1 : 1 + RETRY_DELAYS.length;
    var attempt = function (n) {
      return writeIndexedDb(batch).catch(function (e) {
        sayOnce("warn", "IndexedDB refused a save (" + reason(e) + ")" +
                (n + 1 < tries ? "; retrying" : ""));
        if (n + 1 >= tries) throw e;
        return delay(RETRY_DELAYS[n]).then(function () { return attempt(n + 1); });
      });
    };
    attempt(0).then(function () {
      idbFailing = false;
      setStatus("indexedDB", "ok");
      return null;
    }, function (e) {
      idbFailing = true;
      setStatus("indexedDB", "failed: " + reason(e));
      return reason(e);
    }).then(function (idbError) {
      var lost = idbError ? localFailed : [];
      var s = state();
      if (lost.length === 0) {
        s.syncs = (s.syncs || 0) + 1;
        s.unsaved = false;
        if (idbError && localFailed.length === 0)
          sayOnce("warn", "saves are kept in localStorage only: IndexedDB " + idbError);
      } else {
        s.unsaved = true;
        s.saveFailures = (s.saveFailures || 0) + 1;
        // Tried again a while later (storage may have been freed), unless a newer copy comes.
        var again = {};
        lost.forEach(function (name) { again[name] = batch[name]; });
        setTimeout(function () { retry(again); }, LOST_RETRY_MS);
        if (!warnedUnsaved) {
          warnedUnsaved = true;
          console.error("progress can't be saved in this browser: IndexedDB " + idbError +
                        "; localStorage " + local[lost[0]] + " (" + lost.join(", ") + ")");
          if (window.shaveRunPage && window.shaveRunPage.showNotice)
            window.shaveRunPage.showNotice("Sorry: progress can't be saved in this browser " +
                                           "(its storage is full or switched off).");
        }
      }
      writing = false;
      if (Object.keys(pending).length > 0) {
        writeNext();
      } else {
        s.syncing = false;
      }
    });
  }

  window.shaveRunStore = { load: load, save: save, status: status };
})();
