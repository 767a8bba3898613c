// The page's side of the web backend (platform/src/web/web.cpp): the canvas, input state,
// saved files in IndexedDB and host.cfg in localStorage. Runs before the program starts.
(function () {
  'use strict';
  const W = 400, H = 480, BOTTOM_X = 40, BOTTOM_Y = 240, BOTTOM_W = 320, BOTTOM_H = 240;
  const HOME = '/home/web_user/.local/share/blokfal';
  const SDMC = HOME + '/sdmc';
  const HOST_CFG = HOME + '/host.cfg';
  const HOST_CFG_KEY = 'blokfal.host.cfg';
  const MAX_QUEUE = 32;
  const WORK_KEPT = 600;
  const AUDIO_RATE = 48000;
  const AUDIO_LEAD = 0.1; // seconds of sound queued ahead

  // Browsers start sound only from a user's gesture: the first key or touch.
  let audio = null, audioAt = 0;
  function startAudio() {
    if (audio === null && window.AudioContext) {
      audio = new AudioContext({ sampleRate: AUDIO_RATE });
    }
    if (audio && audio.state === 'suspended') {
      audio.resume();
    }
  }
  for (const kind of ['keydown', 'pointerdown', 'touchend']) {
    addEventListener(kind, startAudio, { capture: true });
  }

  // KeyboardEvent.code to the USB usage (scancode) the key map is written in.
  const USAGE = {
    Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, F11: 68,
    ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumpadEnter: 88,
  };
  for (let i = 0; i < 26; ++i) {
    USAGE['Key' + String.fromCharCode(65 + i)] = 4 + i;
  }
  for (let i = 1; i <= 9; ++i) {
    USAGE['Digit' + i] = 29 + i;
  }
  USAGE.Digit0 = 39;
  // What the keypad reads besides digits.
  const TYPED = { Backspace: 8, Enter: 13, NumpadEnter: 13, Escape: 27 };

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const picture = context.createImageData(W, H);
  const held = new Set();
  let pressed = new Set(); // down and maybe up again since the last scan
  const typed = [];
  const pointer = { down: false, x: 0, y: 0, clicked: false, cx: 0, cy: 0 };
  let filesChanged = false, syncing = false, cfgChanged = false;

  function fit() {
    const scale = Math.max(1, Math.floor(Math.min(innerWidth / W, innerHeight / H)));
    canvas.style.width = (W * scale) + 'px';
    canvas.style.height = (H * scale) + 'px';
  }
  addEventListener('resize', fit);
  fit();

  addEventListener('keydown', (e) => {
    const usage = USAGE[e.code];
    if (usage !== undefined) {
      held.add(usage);
      if (!e.repeat) {
        pressed.add(usage);
      }
      e.preventDefault();
    }
    let t = TYPED[e.code];
    if (t === undefined && e.key.length === 1 && e.key >= '0' && e.key <= '9') {
      t = e.key.charCodeAt(0);
    }
    if (t !== undefined && typed.length < MAX_QUEUE) {
      typed.push(t);
    }
  });
  addEventListener('keyup', (e) => {
    held.delete(USAGE[e.code]);
  });
  addEventListener('blur', () => held.clear());

  // Bottom-screen pixel under a pointer event, or null off that screen.
  function bottomAt(e) {
    const r = canvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - r.left) * W / r.width) - BOTTOM_X;
    const y = Math.floor((e.clientY - r.top) * H / r.height) - BOTTOM_Y;
    return x >= 0 && y >= 0 && x < BOTTOM_W && y < BOTTOM_H ? [x, y] : null;
  }
  canvas.addEventListener('pointerdown', (e) => {
    const at = bottomAt(e);
    canvas.setPointerCapture(e.pointerId);
    if (at) {
      pointer.down = true;
      [pointer.x, pointer.y] = at;
      pointer.clicked = true;
      [pointer.cx, pointer.cy] = at;
    }
    e.preventDefault();
  });
  canvas.addEventListener('pointermove', (e) => {
    if (pointer.down) {
      const at = bottomAt(e);
      if (at) {
        [pointer.x, pointer.y] = at;
      } else {
        pointer.down = false;
      }
    }
  });
  const release = () => { pointer.down = false; };
  canvas.addEventListener('pointerup', release);
  canvas.addEventListener('pointercancel', release);
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  Module.blokfalPage = {
    // Rows [begin, end) of the composed canvas at ptr (R, G, B, 255, W pixels a row).
    show(ptr, begin, end) {
      picture.data.set(HEAPU8.subarray(ptr + begin * W * 4, ptr + end * W * 4), begin * W * 4);
      context.putImageData(picture, 0, 0, 0, begin, W, end - begin);
      if (!Module.blokfalPage.firstShown) {
        Module.blokfalPage.firstShown = performance.now();
      }
    },
    keys(out, max) {
      const all = new Set([...held, ...pressed]);
      pressed = new Set();
      let n = 0;
      for (const usage of all) {
        if (n < max) {
          HEAP32[(out >> 2) + n++] = usage;
        }
      }
      return n;
    },
    touch(xy) {
      let at = null;
      if (pointer.down) {
        at = [pointer.x, pointer.y];
      } else if (pointer.clicked) {
        // Pressed and released since the last scan: touched for this one scan.
        at = [pointer.cx, pointer.cy];
      }
      pointer.clicked = false;
      if (!at) {
        return 0;
      }
      HEAP32[xy >> 2] = at[0];
      HEAP32[(xy >> 2) + 1] = at[1];
      return 1;
    },
    pads(buttons, axes) {
      const pads = navigator.getGamepads ? navigator.getGamepads() : [];
      let any = 0;
      for (const pad of pads) {
        if (!pad || !pad.connected || pad.mapping !== 'standard') {
          continue;
        }
        any = 1;
        for (let b = 0; b < 16 && b < pad.buttons.length; ++b) {
          if (pad.buttons[b].pressed) {
            HEAP32[(buttons >> 2) + b] = 1;
          }
        }
        for (let a = 0; a < 4 && a < pad.axes.length; ++a) {
          const v = pad.axes[a];
          if (Math.abs(v) > Math.abs(HEAPF32[(axes >> 2) + a])) {
            HEAPF32[(axes >> 2) + a] = v;
          }
        }
      }
      return any;
    },
    typed(out, max) {
      const n = Math.min(max, typed.length);
      for (let i = 0; i < n; ++i) {
        HEAP32[(out >> 2) + i] = typed[i];
      }
      typed.length = 0;
      return n;
    },
    audioWanted() {
      if (audio === null || audio.state !== 'running') {
        return -1;
      }
      const now = audio.currentTime;
      if (audioAt < now) {
        audioAt = now + 0.02; // fell behind: start again just ahead
      }
      return Math.max(0, Math.floor((now + AUDIO_LEAD - audioAt) * AUDIO_RATE));
    },
    audioPlay(ptr, count) {
      const buffer = audio.createBuffer(1, count, AUDIO_RATE);
      const out = buffer.getChannelData(0);
      let peak = Module.blokfalPage.audioPeak;
      for (let i = 0; i < count; ++i) {
        out[i] = HEAP16[(ptr >> 1) + i] / 32768;
        peak = Math.max(peak, Math.abs(out[i]));
      }
      Module.blokfalPage.audioPeak = peak;
      const source = audio.createBufferSource();
      source.buffer = buffer;
      source.connect(audio.destination);
      source.start(audioAt);
      audioAt += count / AUDIO_RATE;
    },
    // After each frame (and once when a run ends): keep what changed.
    frameDone() {
      if (cfgChanged) {
        cfgChanged = false;
        try {
          localStorage.setItem(HOST_CFG_KEY, FS.readFile(HOST_CFG, { encoding: 'utf8' }));
        } catch (e) {
          console.warn('blokfal: host.cfg not kept: ' + e);
        }
      }
      sync();
    },
    // The program's time between two animation frames is its frame's work (kept for
    // the benchmark: the last WORK_KEPT frames).
    nextFrame() {
      const page = Module.blokfalPage;
      if (page.resumed > 0) {
        page.work[page.frames++ % WORK_KEPT] = performance.now() - page.resumed;
      }
      return new Promise((resolve) => requestAnimationFrame(() => {
        page.resumed = performance.now();
        resolve();
      }));
    },
    work: new Float64Array(WORK_KEPT),
    frames: 0,
    resumed: 0,
    pause: () => new Promise((resolve) => setTimeout(resolve, 0)),
    ended() {
      Module.blokfalPage.frameDone();
      Module.blokfalPage.runEnded = true;
    },
    syncing: () => syncing || filesChanged,
    audioState: () => (audio ? audio.state : 'none'),
    audioPeak: 0, // the loudest sample played so far
    firstShown: 0,
    syncs: 0,
    runEnded: false,
  };

  // After a change that no fsync covered (a removal, a rename), one more sync to IndexedDB
  // (the game's own fsync calls sync it before they return); what changes meanwhile goes
  // with the next, which starts as soon as that one is done.
  function sync() {
    if (!filesChanged || syncing) {
      return;
    }
    filesChanged = false;
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) {
        console.warn('blokfal: saving to IndexedDB failed: ' + err);
      }
      Module.blokfalPage.syncs++;
      sync();
    });
  }

  // A change under the SD folder (or to host.cfg) marks it to be kept.
  function watch(path) {
    const p = String(path);
    if (p === HOST_CFG) {
      cfgChanged = true;
    } else if (p.startsWith(SDMC)) {
      filesChanged = true;
    }
  }

  // The page's query gives options for tests: a=b as --a b, a alone as --a; input= is the
  // text of an input script.
  const args = ['--romfs', '/romfs'];
  let script = null;
  for (const [name, value] of new URLSearchParams(location.search)) {
    if (name === 'input') {
      script = value;
      args.push('--input', '/tmp/input.txt');
    } else {
      args.push('--' + name);
      if (value !== '') {
        args.push(value);
      }
    }
  }
  Module.arguments = args;
  Module.canvas = canvas;
  Module.preRun = Module.preRun || [];
  Module.preRun.push(() => {
    if (script !== null) {
      FS.writeFile('/tmp/input.txt', script);
    }
    // One sync to IndexedDB in flight at a time, whoever asks (an fsync or the frame's end):
    // the others wait their turn.
    const syncOnce = IDBFS.syncfs;
    const waiting = [];
    let busy = false;
    IDBFS.syncfs = (mount, populate, done) => {
      const run = () => {
        busy = true;
        syncOnce(mount, populate, (err) => {
          busy = false;
          done(err);
          const next = waiting.shift();
          if (next) {
            next();
          }
        });
      };
      if (busy) {
        waiting.push(run);
      } else {
        run();
      }
    };
    FS.mkdirTree(SDMC);
    FS.mount(IDBFS, {}, SDMC);
    const cfg = localStorage.getItem(HOST_CFG_KEY);
    if (cfg !== null) {
      FS.writeFile(HOST_CFG, cfg);
    }
    for (const name of ['close', 'rename', 'unlink', 'rmdir', 'mkdir']) {
      const original = FS[name];
      FS[name] = function (target) {
        const path = name === 'close' ? (target.flags & 3) !== 0 && target.path : target;
        if (path) {
          watch(path);
        }
        if (name === 'rename') {
          watch(arguments[1]);
        }
        return original.apply(this, arguments);
      };
    }
    addRunDependency('idbfs');
    FS.syncfs(true, (err) => {
      if (err) {
        console.warn('blokfal: reading IndexedDB failed: ' + err);
      }
      removeRunDependency('idbfs');
    });
  });
})();
