// Serves the browser build (build/web/site) with gzip and the right types, on every address of this
// machine, so a phone on the same network can open it.
//   node scripts/serve_web.mjs DIR [PORT] [HOST]
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { networkInterfaces } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { gzipSync } from "node:zlib";

import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png", ".json": "application/json",
};
// Starts serving `dir`; resolves to the server once it listens (port 0: any free port).
export function serve(dir, port = 8080, host = "0.0.0.0") {
  const root = resolve(dir);
  const cache = new Map();  // path -> {raw, gz, mtimeMs}
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, "http://localhost");
    const rel = normalize(decodeURIComponent(url.pathname)).replace(/^([/\\])+/, "") || "index.html";
    const file = join(root, rel.endsWith("/") ? rel + "index.html" : rel);
    // Only files inside the site.
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      // Compressed once per version of the file: a rebuild is served at the next request.
      const { mtimeMs } = await stat(file);
      let entry = cache.get(file);
      if (!entry || entry.mtimeMs !== mtimeMs) {
        const raw = await readFile(file);
        entry = { raw, gz: gzipSync(raw, { level: 9 }), mtimeMs };
        cache.set(file, entry);
      }
      const gzip = /\bgzip\b/.test(req.headers["accept-encoding"] ?? "");
      const body = gzip ? entry.gz : entry.raw;
      res.writeHead(200, {
        "Content-Type": types[extname(file)] ?? "application/octet-stream",
        "Content-Length": body.length,
        "Cache-Control": "no-cache",
        ...(gzip ? { "Content-Encoding": "gzip" } : {}),
      });
      res.end(req.method === "HEAD" ? undefined : body);
    } catch {
      res.writeHead(404).end("not found");
    }
  });

  return new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(port, host, () => done(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = resolve(process.argv[2] ?? "build/web/site");
  const host = process.argv[4] ?? "0.0.0.0";
  const server = await serve(root, Number(process.argv[3] ?? 8080), host);
  const port = server.address().port;
  console.log(`Serving ${root}`);
  console.log(`  on this machine: http://localhost:${port}/`);
  if (host === "0.0.0.0") {
    for (const list of Object.values(networkInterfaces()))
      for (const a of list ?? [])
        if (a.family === "IPv4" && !a.internal) console.log(`  on the same network: http://${a.address}:${port}/`);
  }
}
