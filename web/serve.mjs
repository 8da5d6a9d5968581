// A small static file server for the built page (scripts/web, the browser test and the web
// benchmark): serves one folder on 127.0.0.1, GET and HEAD only, nothing outside the folder. A
// file with a precompressed copy beside it (NAME.br, NAME.gz, written by the build) is sent
// compressed when the request accepts that encoding, brotli first. Localhost is a secure
// context, so the page's service worker works here.
//   node web/serve.mjs DIR [PORT]    PORT 0 (the default) picks a free one
// Prints one line naming the URL once it listens.
import { createServer } from "node:http";
import { createReadStream, statSync } from "node:fs";
import { resolve, sep, extname } from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
};

// The encodings a request accepts ("br", "gzip"), from its Accept-Encoding header; a coding with
// q=0 is refused.
export function acceptedEncodings(header) {
  const out = new Set();
  for (const part of String(header || "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (q && !(Number(q.slice(2)) > 0)) continue;
    if (name) out.add(name);
  }
  return out;
}

function isFile(path) {
  try {
    return statSync(path).isFile();
  } catch {
    return false;
  }
}

export function serve(dir, port = 0) {
  const root = resolve(dir);
  const server = createServer((req, res) => {
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (path.endsWith("/")) path += "index.html";
    const file = resolve(root, "." + path);
    // Nothing outside the served folder, whatever the request's dots and escapes say.
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    let st;
    try {
      st = statSync(file);
    } catch {
      st = null;
    }
    if (!st || !st.isFile()) {
      res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    const accepted = acceptedEncodings(req.headers["accept-encoding"]);
    let body = file, size = st.size, mtime = st.mtimeMs, encoding = null;
    for (const [coding, ext] of [["br", ".br"], ["gzip", ".gz"]]) {
      if (!accepted.has(coding) || !isFile(file + ext)) continue;
      body = file + ext;
      ({ size, mtimeMs: mtime } = statSync(body));
      encoding = coding;
      break;
    }
    // A validator of what is sent, so that a browser (or the service worker filling its cache)
    // that has it already is told so instead of being sent it again.
    const etag = `"${size.toString(16)}-${Math.floor(mtime).toString(16)}-${encoding || "identity"}"`;
    const vary = isFile(file + ".br") || isFile(file + ".gz");
    if (req.headers["if-none-match"] === etag) {
      res.writeHead(304, { ETag: etag, "Cache-Control": "no-cache",
                           ...(vary ? { Vary: "Accept-Encoding" } : {}) }).end();
      return;
    }
    const headers = {
      "Content-Type": TYPES[extname(file)] || "application/octet-stream",
      "Content-Length": size,
      "Cache-Control": "no-cache",
      ETag: etag,
    };
    if (vary) headers.Vary = "Accept-Encoding";
    if (encoding) headers["Content-Encoding"] = encoding;
    res.writeHead(200, headers);
    if (req.method === "HEAD") {
      res.end();
      return;
    }
    createReadStream(body).pipe(res);
  });
  return new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", () => ok(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const dir = process.argv[2];
  const port = Number(process.argv[3] || 0);
  if (!dir || !Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: node web/serve.mjs DIR [PORT]");
    process.exit(2);
  }
  try {
    statSync(resolve(dir, "index.html"));
  } catch {
    console.error(`serve: no index.html in ${dir} (build the page first: scripts/web --build-only)`);
    process.exit(1);
  }
  const server = await serve(dir, port).catch((e) => {
    console.error(`serve: cannot listen on port ${port}: ${e.message}`);
    process.exit(1);
  });
  console.log(`Shave Run is served at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
