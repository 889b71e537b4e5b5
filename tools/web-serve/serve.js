#!/usr/bin/env node
// Serves the web game's folder over http with the types a browser needs (application/wasm
// for streaming compilation) and "no-cache" with an ETag: every load asks whether the build
// is still the newest (so the service worker sees a new one), and a file the browser already
// holds costs a 304, not a second download. Compressed forms the build wrote beside a file
// (FILE.br, FILE.gz) are sent as they are to a browser that takes them, brotli first; nothing
// is compressed per request.
//
//   node tools/web-serve/serve.js [--dir DIR] [--host HOST] [--port PORT]
//
// DIR defaults to build/web/site, HOST to 127.0.0.1 (0.0.0.0 lets a phone on the same
// network in), PORT to 8080 (0 picks a free one). The first line printed is the address.
"use strict";
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".webp": "image/webp",
  ".ogg": "audio/ogg",
  ".ico": "image/x-icon",
};
// Compressed forms beside a file, best first: [Accept-Encoding token, file suffix].
const ENCODINGS = [["br", ".br"], ["gzip", ".gz"]];
const MAX_FILE_BYTES = 64 * 1024 * 1024;

function parseArgs(argv) {
  const options = {
    dir: path.resolve(__dirname, "../../build/web/site"),
    host: "127.0.0.1",
    port: 8080,
  };
  for (let i = 2; i < argv.length; i++) {
    const value = argv[i + 1];
    if (argv[i] === "--dir" && value) options.dir = path.resolve(value), i++;
    else if (argv[i] === "--host" && value) options.host = value, i++;
    else if (argv[i] === "--port" && value && /^\d+$/.test(value)) options.port = Number(value), i++;
    else {
      console.error("usage: serve.js [--dir DIR] [--host HOST] [--port PORT]");
      process.exit(2);
    }
  }
  return options;
}

// The file under root that a request names, or null for anything outside it.
function resolve(root, urlPath) {
  let name;
  try {
    name = decodeURIComponent(urlPath.split("?")[0].split("#")[0]);
  } catch (e) {
    return null;
  }
  if (name.includes("\0")) return null;
  if (name.endsWith("/")) name += "index.html";
  const file = path.resolve(root, "." + path.posix.normalize("/" + name));
  return file === root || file.startsWith(root + path.sep) ? file : null;
}

// Which form of `file` goes out: a compressed one the build wrote beside it (no older than
// the file itself) that the browser accepts, else the file as it is.
function compressedForm(file, stat, acceptEncoding) {
  const accepted = new Set(acceptEncoding.split(",").map((part) => {
    const [token, ...params] = part.trim().toLowerCase().split(";");
    return params.some((p) => /^\s*q=0(\.0*)?\s*$/.test(p)) ? "" : token;
  }));
  let varies = false;
  for (const [encoding, suffix] of ENCODINGS) {
    let form;
    try {
      form = fs.statSync(file + suffix);
    } catch (e) {
      continue;
    }
    if (!form.isFile() || form.mtimeMs < stat.mtimeMs) continue;
    varies = true;
    if (accepted.has(encoding)) return {file: file + suffix, stat: form, encoding, varies};
  }
  return {file, stat, encoding: null, varies};
}

function serve(options) {
  const root = path.resolve(options.dir);
  const server = http.createServer((request, response) => {
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405, {Allow: "GET, HEAD"}).end();
      return;
    }
    const file = resolve(root, request.url || "/");
    let stat = null;
    try {
      stat = file && fs.statSync(file);
    } catch (e) {
      stat = null;
    }
    if (!stat || !stat.isFile() || stat.size > MAX_FILE_BYTES) {
      response.writeHead(404, {"Content-Type": "text/plain"}).end("not found\n");
      return;
    }
    const ext = path.extname(file);
    const headers = {
      "Content-Type": TYPES[ext] || "application/octet-stream",
      "Cache-Control": "no-cache",
      "X-Content-Type-Options": "nosniff",
    };
    const sent = compressedForm(file, stat, request.headers["accept-encoding"] || "");
    if (sent.encoding) headers["Content-Encoding"] = sent.encoding;
    if (sent.varies) headers["Vary"] = "Accept-Encoding";
    const etag = `"${sent.stat.size.toString(16)}-${Math.floor(sent.stat.mtimeMs).toString(16)}` +
      `${sent.encoding ? "-" + sent.encoding : ""}"`;
    headers["ETag"] = etag;
    if ((request.headers["if-none-match"] || "").split(/\s*,\s*/).includes(etag)) {
      response.writeHead(304, headers).end();
      return;
    }
    const body = fs.readFileSync(sent.file);
    headers["Content-Length"] = body.length;
    server.bytesSent += request.method === "HEAD" ? 0 : body.length;
    server.filesSent += 1;
    server.emit("sent", request.url, request.method === "HEAD" ? 0 : body.length);
    response.writeHead(200, headers);
    response.end(request.method === "HEAD" ? undefined : body);
  });
  // What went out, for measurements: bodies as sent (compressed where they were); each one
  // is also a "sent" event (url, bytes).
  server.bytesSent = 0;
  server.filesSent = 0;
  server.listen(options.port, options.host, () => {
    const port = server.address().port;
    console.log(`http://${options.host === "0.0.0.0" ? "127.0.0.1" : options.host}:${port}/`);
    if (options.host === "0.0.0.0") {
      for (const list of Object.values(os.networkInterfaces()))
        for (const a of list || [])
          if (a.family === "IPv4" && !a.internal)
            console.log(`on this network: http://${a.address}:${port}/`);
    }
    console.log(`serving ${root}; Ctrl-C stops`);
  });
  return server;
}

if (require.main === module) serve(parseArgs(process.argv));
module.exports = {serve};
