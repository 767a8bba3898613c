// The web version's budgets, measured in Debian's chromium, headless (./run web bench):
// the page's transferred size gzipped (<= 3 MB), navigation to the first drawn frame on a
// warm cache (<= 500 ms), and a frame's wasm work (<= 2 ms). Prints one line each and
// exits 1 when one is over.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = path.join(root, 'build-web/site');
const require = createRequire(path.join(root, 'tests/web/package.json'));
const puppeteer = require('puppeteer-core');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png' };
const LIMITS = { gzipBytes: 3e6, firstFrameMs: 500, frameWorkMs: 2 };

// Served gzipped, as a web server would, with a cache lifetime for the warm loads.
const server = http.createServer((req, res) => {
  const name = new URL(req.url, 'http://localhost').pathname.slice(1) || 'index.html';
  const file = path.join(site, path.basename(name));
  if (!fs.existsSync(file)) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'text/plain',
    'Content-Encoding': 'gzip', 'Cache-Control': 'max-age=3600' });
  res.end(zlib.gzipSync(fs.readFileSync(file), { level: 9 }));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

let gzipBytes = 0;
for (const name of fs.readdirSync(site)) {
  gzipBytes += zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;
}

const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'blokfal-bench-'));
const chromium = (process.env.PATH || '').split(':').map((d) => path.join(d, 'chromium'))
  .find((p) => fs.existsSync(p));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
if (process.getuid() === 0) {
  args.push('--no-sandbox');
}
const browser = await puppeteer.launch({ executablePath: chromium, headless: true,
  userDataDir: profile, args });
const page = await browser.newPage();
const firstFrames = [];
for (let i = 0; i < 6; ++i) {
  await page.goto(origin + '/');
  await page.waitForFunction(() => window.Module?.blokfalPage?.firstShown > 0);
  if (i > 0) { // the first load fills the cache
    firstFrames.push(await page.evaluate(() => Module.blokfalPage.firstShown));
  }
}
// The menu's falling pieces, then an endless game: frames that draw.
const box = await (await page.$('#screen')).boundingBox();
const click = async (x, y) => { // a canvas pixel
  await page.mouse.move(box.x + x * box.width / 400, box.y + y * box.height / 480);
  await page.mouse.down();
  await new Promise((resolve) => setTimeout(resolve, 100));
  await page.mouse.up();
  await new Promise((resolve) => setTimeout(resolve, 500));
};
await click(200, 275); // Play
await click(120, 360); // Endless
await page.keyboard.down('ArrowDown'); // soft drop all along: the board keeps changing
await new Promise((resolve) => setTimeout(resolve, 6000));
await page.keyboard.up('ArrowDown');
await page.screenshot({ path: path.join(os.tmpdir(), 'blokfal-bench-play.png') });
const work = await page.evaluate(() => {
  const p = Module.blokfalPage;
  return Array.from(p.work.subarray(0, Math.min(p.frames, p.work.length)));
});
await browser.close();
server.close();
fs.rmSync(profile, { recursive: true, force: true });

const sorted = (a) => [...a].sort((x, y) => x - y);
const at = (a, q) => sorted(a)[Math.min(a.length - 1, Math.floor(q * a.length))];
const firstFrameMs = at(firstFrames, 0.5);
const frameWorkMs = at(work, 0.95);
console.log(`page gzipped     ${(gzipBytes / 1e6).toFixed(2)} MB (limit 3 MB)`);
console.log(`first frame warm ${firstFrameMs.toFixed(0)} ms median of ${firstFrames.length} ` +
  `(limit ${LIMITS.firstFrameMs} ms)`);
console.log(`frame wasm work  ${frameWorkMs.toFixed(2)} ms 95th percentile, ` +
  `${at(work, 0.5).toFixed(2)} ms median, of ${work.length} frames (limit ${LIMITS.frameWorkMs} ms)`);
const over = gzipBytes > LIMITS.gzipBytes || firstFrameMs > LIMITS.firstFrameMs ||
  frameWorkMs > LIMITS.frameWorkMs;
process.exit(over ? 1 : 0);
