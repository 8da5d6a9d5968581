// The page's font is cut to the game's characters at build time: every character of every text
// the game can show must still be in it. The texts are collected from the sources themselves
// (every string literal of game/ and app/, every string of the tuning files) rather than from a
// list, so a new label is checked the day it is written; numbers are drawn from the digits and
// signs. The cut font's characters are read with fontTools (Debian's fonttools, as the build).
//   node --test tests/web/font_test.mjs
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join, extname } from "node:path";
import { pageDir, root } from "./browser.mjs";

function files(dir, exts) {
  const out = [];
  for (const n of readdirSync(dir)) {
    const p = join(dir, n);
    if (statSync(p).isDirectory()) out.push(...files(p, exts));
    else if (exts.includes(extname(n))) out.push(p);
  }
  return out;
}

// The string literals of C++ source text (ordinary and u8 literals; escapes decoded; comments,
// character literals and raw strings skipped).
export function cppStrings(text) {
  const out = [];
  let i = 0;
  while (i < text.length) {
    const c = text[i];
    if (c === "/" && text[i + 1] === "/") {
      i = text.indexOf("\n", i);
      if (i < 0) break;
    } else if (c === "/" && text[i + 1] === "*") {
      i = text.indexOf("*/", i + 2);
      if (i < 0) break;
      i += 2;
    } else if (c === "'") {
      // A character literal, or a digit separator (1'000).
      i += /[0-9a-fA-F]/.test(text[i - 1] || "") ? 1 : text[i + 1] === "\\" ? 4 : 3;
    } else if (c === "R" && text[i + 1] === '"') {
      const open = text.indexOf("(", i);
      const delim = ")" + text.slice(i + 2, open) + '"';
      const end = text.indexOf(delim, open);
      out.push(text.slice(open + 1, end));
      i = end + delim.length;
    } else if (c === '"') {
      let s = "";
      i++;
      while (i < text.length && text[i] !== '"') {
        if (text[i] === "\\") {
          const e = text[i + 1];
          s += { n: "\n", t: "\t", '"': '"', "\\": "\\", "'": "'", 0: "\0" }[e] ?? e;
          i += 2;
        } else {
          s += text[i++];
        }
      }
      out.push(s);
      i++;
    } else {
      i++;
    }
  }
  return out;
}

function jsonStrings(value, out = []) {
  if (typeof value === "string") out.push(value);
  else if (Array.isArray(value)) value.forEach((v) => jsonStrings(v, out));
  else if (value && typeof value === "object")
    for (const [k, v] of Object.entries(value)) {
      out.push(k);
      jsonStrings(v, out);
    }
  return out;
}

function shownTexts() {
  const texts = ["0123456789+-.,:%x/"];
  for (const f of files(join(root, "game"), [".cpp", ".h"]).concat(files(join(root, "app"), [".cpp", ".h"])))
    texts.push(...cppStrings(readFileSync(f, "utf8")));
  for (const f of files(join(root, "game/tuning"), [".json"]))
    texts.push(...jsonStrings(JSON.parse(readFileSync(f, "utf8"))));
  return texts;
}

// The Python that Debian's fonttools runs on (the one in pyftsubset's first line): another
// python3 on the PATH may not have the module.
function fontToolsPython() {
  const tool = execFileSync("sh", ["-c", "command -v pyftsubset"], { encoding: "utf8" }).trim();
  const first = readFileSync(tool, "utf8").split("\n")[0];
  return first.startsWith("#!") ? first.slice(2).trim().split(/\s+/) : ["python3"];
}

function fontCharacters(path) {
  const [python, ...args] = fontToolsPython();
  const out = execFileSync(python, [...args, "-c",
    "import sys\nfrom fontTools.ttLib import TTFont\n" +
    "print(' '.join(str(c) for c in TTFont(sys.argv[1]).getBestCmap()))", path], { encoding: "utf8" });
  return new Set(out.trim().split(" ").map(Number));
}

test("the collector reads literals as the compiler does", () => {
  const cases = [
    ['a = "LEVEL " + n; // "not this"', ["LEVEL "]],
    ['x("a\\"b", \'"\', 1\'000, "c")', ['a"b', "c"]],
    ['/* "no" */ y = R"(raw "text")";', ['raw "text"']],
    ['z = u8"caf\u00e9";', ["caf\u00e9"]],
  ];
  for (const [source, want] of cases) assert.deepEqual(cppStrings(source), want, source);
});

test("every character the game can show is in the page's font", () => {
  const texts = shownTexts();
  // The collection found the game's own words (a broken collector finds nothing to check).
  for (const known of ["LEVEL ", "DATA RESET"])
    assert.ok(texts.some((t) => t.includes(known)), `"${known}" not collected`);
  const have = fontCharacters(join(pageDir, "font/DejaVuSans-Bold.ttf"));
  const missing = new Map();
  for (const t of texts)
    for (const ch of t) {
      const c = ch.codePointAt(0);
      if (c < 0x20 || have.has(c)) continue;
      if (!missing.has(ch)) missing.set(ch, t);
    }
  assert.deepEqual([...missing].map(([ch, t]) => `${ch} (U+${ch.codePointAt(0).toString(16)}) in "${t}"`), []);
  // Generous: all of printable ASCII, whatever the sources hold today.
  for (let c = 0x20; c <= 0x7e; c++) assert.ok(have.has(c), `U+${c.toString(16)} cut away`);
  assert.ok(statSync(join(pageDir, "font/DejaVuSans-Bold.ttf")).size < 100000, "the font was not cut");
});
