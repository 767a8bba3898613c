// The web version in Debian's chromium, headless: it loads cleanly, plays by keyboard and
// taps, keeps its files across a reload and a browser restart, and draws what the native
// build draws. Needs build-web/site (./run web) and build-test/blokfal.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = path.join(root, 'build-web/site');
const nativeGame = path.join(root, 'build-test/blokfal');
const sprintPlan = path.join(root, 'build-test/tests/blokfal_sprint_plan');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'blokfal-browser-'));
const SDMC = '/home/web_user/.local/share/blokfal/sdmc';

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png' };

// The site, and /native/ for the native build's pictures.
let server, origin;
before(async () => {
  server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    const file = url.pathname.startsWith('/native/')
      ? path.join(work, path.basename(url.pathname))
      : path.join(site, url.pathname === '/' ? 'index.html' : path.basename(url.pathname));
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'text/plain' });
      res.end(body);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
});
after(() => {
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

function chromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) {
      return candidate;
    }
  }
  throw new Error('no chromium on PATH');
}

// A browser on `profile`; without the background-networking flags it keeps calling out.
function launch(profile) {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  return puppeteer.launch({ executablePath: chromium(), headless: true, userDataDir: profile,
    args });
}

// A page that records console errors, uncaught exceptions and failed requests.
async function openPage(browser, query = '') {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('requestfailed', (r) => problems.push('failed: ' + r.url()));
  await page.setViewport({ width: 400, height: 480 });
  await page.goto(origin + '/' + query);
  await page.waitForFunction(() => window.Module?.blokfalPage?.firstShown > 0);
  return { page, problems };
}

function script(lines) {
  return lines.join('\n') + '\n';
}

// The page's canvas compared with a PNG the server has, pixel by pixel: differing pixels.
async function differingPixels(page, png) {
  return page.evaluate(async (url) => {
    const img = new Image();
    img.src = url;
    await img.decode();
    const other = new OffscreenCanvas(img.width, img.height).getContext('2d');
    other.drawImage(img, 0, 0);
    const canvas = document.getElementById('screen');
    const mine = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const theirs = other.getImageData(0, 0, img.width, img.height).data;
    if (img.width !== canvas.width || img.height !== canvas.height) {
      return -1;
    }
    let differing = 0;
    for (let i = 0; i < mine.length; i += 4) {
      differing += mine[i] !== theirs[i] || mine[i + 1] !== theirs[i + 1] ||
        mine[i + 2] !== theirs[i + 2];
    }
    return differing;
  }, png);
}

// A region of the canvas, as bytes, to see whether it changed.
// A digest of the canvas's pixels there, so that a failed comparison prints two short lines.
async function region(page, x, y, w, h) {
  const pixels = await page.evaluate((x, y, w, h) => Array.from(document.getElementById('screen')
    .getContext('2d').getImageData(x, y, w, h).data).join(','), x, y, w, h);
  return crypto.createHash('sha256').update(pixels).digest('hex');
}

// Frames pass in the page (real time).
function frames(page, n) {
  return page.evaluate((n) => new Promise((resolve) => {
    const step = () => (n-- > 0 ? requestAnimationFrame(step) : resolve());
    step();
  }), n);
}

// A tap at bottom-screen pixel (x, y): the bottom screen sits at (40, 240) on the canvas.
async function tap(page, x, y) {
  const box = await (await page.$('#screen')).boundingBox();
  const sx = box.width / 400, sy = box.height / 480;
  await page.mouse.move(box.x + (40 + x + 0.5) * sx, box.y + (240 + y + 0.5) * sy);
  await page.mouse.down();
  await frames(page, 3);
  await page.mouse.up();
  await frames(page, 10);
}

// Where the menus' buttons are (bottom-screen pixels).
const PLAY = [160, 35], ENDLESS = [80, 120], RECORDS = [47, 210];

// The native build, headless, clock at 1000 ms, on the SD folder `sd`: its screenshot of
// frame `frames` goes to the server's /native/<picture>.
function nativeRun(sd, text, frames, picture) {
  const input = path.join(work, picture + '.txt');
  fs.writeFileSync(input, text);
  execFileSync(nativeGame, ['--headless', '--sdmc', sd, '--clock-ms', '1000', '--input', input,
    '--frames', String(frames), '--screenshot', `${frames}:${path.join(work, picture)}`]);
}

const played = script(['30 touch 160 35', '32', '60 touch 80 120', '62', '100 DLEFT', '103',
  '106 DLEFT', '109', '120 DUP', '123', '140 DRIGHT', '143', '150 DUP', '153']);
const FRAMES = 200;

test('a scripted game draws in the page what the native build draws', async () => {
  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  const input = path.join(work, 'input.txt');
  fs.writeFileSync(input, played);
  const sd = fs.mkdtempSync(path.join(work, 'sd-'));
  execFileSync(nativeGame, ['--headless', '--sdmc', sd, '--clock-ms', '1000', '--input', input,
    '--frames', String(FRAMES), '--screenshot', `${FRAMES}:${path.join(work, 'played.png')}`]);

  const browser = await launch(profile);
  try {
    const query = '?headless&clock-ms=1000&frames=' + FRAMES + '&input=' +
      encodeURIComponent(played);
    const { page, problems } = await openPage(browser, query);
    await page.waitForFunction(() => Module.blokfalPage.runEnded, { timeout: 60000 });
    assert.equal(await differingPixels(page, '/native/played.png'), 0);
    assert.deepEqual(problems, []);

    // What the run saved is in IndexedDB after a reload and after a browser restart.
    await page.waitForFunction(() => !Module.blokfalPage.syncing());
    const saved = (p) => p.evaluate((dir) => FS.readdir(dir).sort(), SDMC + '/3ds/blokfal');
    const files = await saved(page);
    assert.ok(files.includes('config.mp'), files.join(' '));
    assert.ok(files.includes('keybinds.mp'), files.join(' '));
    const config = await page.evaluate((f) => Array.from(FS.readFile(f)).join(','),
      SDMC + '/3ds/blokfal/config.mp');
    await page.reload();
    await page.waitForFunction(() => window.Module?.blokfalPage?.firstShown > 0);
    assert.deepEqual(await saved(page), files);
    await browser.close();

    const again = await launch(profile);
    try {
      const { page: reopened, problems: later } = await openPage(again);
      assert.deepEqual(await saved(reopened), files);
      assert.equal(await reopened.evaluate((f) => Array.from(FS.readFile(f)).join(','),
        SDMC + '/3ds/blokfal/config.mp'), config);
      assert.deepEqual(later, []);
    } finally {
      await again.close();
    }
  } finally {
    await browser.close().catch(() => {});
  }
});

test('the page plays by taps and keys', async () => {
  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  const browser = await launch(profile);
  try {
    const { page, problems } = await openPage(browser);
    const bottom = () => region(page, 40, 240, 320, 240);
    const top = () => region(page, 0, 0, 400, 240);
    const menu = await bottom();
    // Sound starts with the first gesture, as browsers require; the tap sounds.
    assert.equal(await page.evaluate(() => Module.blokfalPage.audioState()), 'none');

    await tap(page, ...PLAY);
    const modes = await bottom();
    assert.notEqual(modes, menu, 'the tap on Play changed nothing');
    assert.equal(await page.evaluate(() => Module.blokfalPage.audioState()), 'running');
    assert.ok(await page.evaluate(() => Module.blokfalPage.audioPeak) > 0, 'nothing was heard');
    // Backspace is B: back to the main menu.
    await page.keyboard.press('Backspace');
    await frames(page, 10);
    assert.equal(await bottom(), menu, 'Backspace did not go back');

    await tap(page, ...PLAY);
    await tap(page, ...ENDLESS);
    await frames(page, 90);
    const before = await top();
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowUp');
    await frames(page, 10);
    assert.notEqual(await top(), before, 'the keys moved nothing');
    // Escape is START: the pause menu over the game (Enter confirms, as A).
    const playing = await bottom();
    await page.keyboard.press('Escape');
    await frames(page, 10);
    assert.notEqual(await bottom(), playing, 'Escape did not pause');
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

test('a finished sprint is in the records table after a reload and a browser restart',
  async () => {
    const [resultFrame, ...lines] = execFileSync(sprintPlan).toString().split('\n');
    const sprint = lines.join('\n');
    const length = Number(resultFrame) + 30;
    const sd = fs.mkdtempSync(path.join(work, 'sd-'));
    nativeRun(sd, sprint, length, 'sprint.png');
    // The records table, opened from the main menu of a new start on those files.
    nativeRun(sd, script(['30 touch 47 210', '32']), 90, 'records.png');
    const records = fs.readFileSync(path.join(sd, '3ds/blokfal/games.mp'));

    const profile = fs.mkdtempSync(path.join(work, 'profile-'));
    const showsRecords = async (page) => {
      await frames(page, 30);
      await tap(page, ...RECORDS);
      await frames(page, 60);
      assert.equal(await differingPixels(page, '/native/records.png'), 0);
      const saved = await page.evaluate((f) => Array.from(FS.readFile(f)),
        SDMC + '/3ds/blokfal/games.mp');
      assert.deepEqual(Buffer.from(saved), records);
    };
    const browser = await launch(profile);
    try {
      const { page, problems } = await openPage(browser,
        `?headless&clock-ms=1000&frames=${length}&input=${encodeURIComponent(sprint)}`);
      await page.waitForFunction(() => Module.blokfalPage.runEnded, { timeout: 120000 });
      assert.equal(await differingPixels(page, '/native/sprint.png'), 0);
      await page.waitForFunction(() => !Module.blokfalPage.syncing());
      // The replay the page kept plays to the same record in the native build.
      const replay = path.join(work, 'page-replay.mp');
      fs.writeFileSync(replay, Buffer.from(await page.evaluate((dir) => {
        const names = FS.readdir(dir).filter((n) => n.endsWith('.mp'));
        return names.length === 1 ? Array.from(FS.readFile(dir + '/' + names[0])) : [];
      }, SDMC + '/3ds/blokfal/replays')));
      assert.match(execFileSync(nativeGame, ['--headless', '--verify-replay', replay]).toString(),
        /matches the record/);
      // A reload: the page itself, live, with what the run kept.
      await page.goto(origin + '/');
      await page.waitForFunction(() => window.Module?.blokfalPage?.firstShown > 0);
      await showsRecords(page);
      assert.deepEqual(problems, []);
    } finally {
      await browser.close();
    }
    const again = await launch(profile);
    try {
      const { page, problems } = await openPage(again);
      await showsRecords(page);
      assert.deepEqual(problems, []);
    } finally {
      await again.close();
    }
  });

// The live page's default key map, for the planner's buttons.
const KEY_OF = { DLEFT: 'ArrowLeft', DRIGHT: 'ArrowRight', DUP: 'ArrowUp', B: 'KeyX', Y: 'KeyZ' };
const SPRINT = [240, 120], FORTY = [240, 65];
const RECORDED = '/tmp/session.txt';

// A key pressed and released as a player would: each press seen by the game before the
// release, and the release before the next press (a key held past its delay would repeat).
async function press(page, code) {
  await page.keyboard.down(code);
  await frames(page, 1);
  await page.keyboard.up(code);
  await frames(page, 2);
}

test('a 40-line sprint played by keys leaves a replay the native build accepts', async () => {
  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  const browser = await launch(profile);
  try {
    // The live page, recording its session: the recording names the wall clock it started
    // from and counts 1/60 s a frame, so the native build sees the same pieces.
    const { page, problems } = await openPage(browser, '?record-input=' + RECORDED);
    const recording = () => page.evaluate((f) => FS.readFile(f, { encoding: 'utf8' }), RECORDED);
    await tap(page, ...PLAY);
    await tap(page, ...SPRINT);
    await tap(page, ...FORTY);
    const start = path.join(work, 'started.txt');
    fs.writeFileSync(start, await recording());
    const moves = execFileSync(sprintPlan, [start, '40']).toString().trim().split('\n');
    assert.ok(moves.length >= 40, moves.join('|'));
    // The sprint starts after a one-second wait.
    await frames(page, 80);
    for (const piece of moves) {
      for (const button of piece.split(' ')) {
        await press(page, KEY_OF[button]);
      }
    }
    await frames(page, 60);
    await page.waitForFunction(() => !Module.blokfalPage.syncing());
    const kept = (name) => page.evaluate((f) => Array.from(FS.readFile(f)),
      SDMC + '/3ds/blokfal/' + name);
    const names = await page.evaluate((dir) => (FS.analyzePath(dir).exists
      ? FS.readdir(dir).filter((n) => n.endsWith('.mp')) : []), SDMC + '/3ds/blokfal/replays');
    assert.equal(names.length, 1, `replays kept: ${names.join(' ') || 'none'}`);
    const replay = path.join(work, 'keys-replay.mp');
    fs.writeFileSync(replay, Buffer.from(await kept('replays/' + names[0])));
    assert.match(execFileSync(nativeGame, ['--headless', '--verify-replay', replay]).toString(),
      /matches the record/);

    // The whole session again, natively: the same record and the same replay.
    const session = path.join(work, 'session.txt');
    const text = await recording();
    fs.writeFileSync(session, text);
    const clock = /--clock-ms (\d+)/.exec(text)[1];
    const ruled = text.split('\n').filter((l) => /^\d/.test(l)).map((l) => Number.parseInt(l, 10));
    const sd = fs.mkdtempSync(path.join(work, 'sd-'));
    execFileSync(nativeGame, ['--headless', '--sdmc', sd, '--clock-ms', clock, '--input', session,
      '--frames', String(Math.max(...ruled) + 60)]);
    assert.deepEqual(Buffer.from(await kept('games.mp')),
      fs.readFileSync(path.join(sd, '3ds/blokfal/games.mp')));
    assert.deepEqual(fs.readFileSync(replay),
      fs.readFileSync(path.join(sd, '3ds/blokfal/replays', names[0])));
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});
