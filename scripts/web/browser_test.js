// Plays the web build in headless Chromium on a phone-sized touch screen (390 x 844 CSS pixels,
// three device pixels each): the page loads with its bar, the first start's brightness screen
// is passed, New game (and the content note's Begin) is tapped, the player walks the home by
// the on-screen joystick, goes to bed once night has fallen and reaches the first night; pictures
// of the menu, the home and the night; the frame time in the browser; and a reload that finds the
// stored night (and the brightness already set) in the browser's storage.
//
//   scripts/web.sh test        (SITE_DIR, SHOTS_DIR and NODE_PATH are set there)
//
// Fingers are real touch events (through the DevTools protocol), placed through the same
// letterbox as the picture. The game's own console (Module._tw_console) reads positions and the
// store; nothing is clicked or set through it.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { chromium } = require('playwright-core');

const site = process.env.SITE_DIR || path.join(__dirname, '../../build-web');
const shots = process.env.SHOTS_DIR || path.join(site, 'shots');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const kLogicalW = 1280;
const kLogicalH = 720;

let passed = 0;
let failed = 0;
function check(name, ok, detail) {
  if (ok) {
    passed++;
    console.log('ok   ' + name + (detail ? ' (' + detail + ')' : ''));
  } else {
    failed++;
    console.log('FAIL ' + name + (detail ? ': ' + detail : ''));
  }
  return ok;
}

function serve(dir) {
  const types = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
  };
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(req.url.split('?')[0]);
    if (name === '/') name = '/index.html';
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir)) {
      res.writeHead(403);
      res.end();
      return;
    }
    fs.readFile(file, (err, body) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- what the page and the game say -----------------------------------------------------------

async function sceneName(page) {
  return page.evaluate(() => Module.UTF8ToString(Module._tw_scene_name()));
}

async function consoleRun(page, script) {
  return page.evaluate((s) => {
    const text = Module.allocateUTF8(s);
    try {
      return Module.UTF8ToString(Module._tw_console(text));
    } finally {
      Module._free(text);
    }
  }, script);
}

// "print OBJECT COMPONENT FIELD" as numbers: (x, y, z) gives three, a plain number one.
async function readNumbers(page, object, component, field) {
  const out = await consoleRun(page, `print ${object} ${component} ${field}`);
  const m = out.match(/= (.*)/);
  if (!m) throw new Error(`print ${object} ${component} ${field}: ${out}`);
  return m[1].replace(/[()]/g, '').split(',').map(Number);
}

async function readText(page, object, component, field) {
  const out = await consoleRun(page, `print ${object} ${component} ${field}`);
  const m = out.match(/= "?(.*?)"?\n/);
  return m ? m[1] : '';
}

async function waitFor(what, timeoutMs, probe) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    let value;
    try {
      value = await probe();
    } catch (e) {
      value = undefined;
    }
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting for ' + what);
    await sleep(100);
  }
}

async function waitForScene(page, name, timeoutMs) {
  await waitFor('scene ' + name, timeoutMs, async () => (await sceneName(page)) === name);
}

// Logical picture pixels to page (CSS) pixels, through the letterbox the game draws with.
async function toPage(page, x, y) {
  return page.evaluate(([x, y, lw, lh]) => {
    const r = Module.canvas.getBoundingClientRect();
    const s = Math.min(r.width / lw, r.height / lh);
    return { x: r.left + (r.width - lw * s) / 2 + x * s, y: r.top + (r.height - lh * s) / 2 + y * s, scale: s };
  }, [x, y, kLogicalW, kLogicalH]);
}

// The centre of a UI element in page pixels, or null when it is not there.
async function uiCentre(page, name) {
  const rect = await page.evaluate((n) => {
    const text = Module.allocateUTF8(n);
    try {
      return Module.UTF8ToString(Module._tw_ui_rect(text));
    } finally {
      Module._free(text);
    }
  }, name);
  if (!rect) return null;
  const [x, y, w, h] = rect.split(' ').map(Number);
  return toPage(page, x + w / 2, y + h / 2);
}

// The game's picture as the phone shows it, in device pixels, without the bars around it.
async function picture(page, name) {
  const a = await toPage(page, 0, 0);
  const b = await toPage(page, kLogicalW, kLogicalH);
  await page.screenshot({
    path: path.join(shots, name), clip: { x: a.x, y: a.y, width: b.x - a.x, height: b.y - a.y },
  });
}

// Work per frame over the next `ms` (median and 99th percentile) and the frames run a second.
async function frameFigures(page, ms) {
  return page.evaluate(async (ms) => {
    Module._tw_frame_reset();
    const f0 = Module._tw_frames();
    const t0 = performance.now();
    await new Promise((done) => setTimeout(done, ms));
    return {
      fps: ((Module._tw_frames() - f0) * 1000) / (performance.now() - t0),
      medianMs: Module._tw_frame_ms(0.5),
      p99Ms: Module._tw_frame_ms(0.99),
      samples: Module._tw_frame_samples(),
    };
  }, ms);
}

async function active(page, object) {
  const out = await consoleRun(page, `expect-active ${object} true`);
  return /exit 0$/.test(out);
}

// --- fingers --------------------------------------------------------------------------------

class Finger {
  constructor(cdp) {
    this.cdp = cdp;
  }
  async down(x, y) {
    this.x = x;
    this.y = y;
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  }
  async move(x, y) {
    this.x = x;
    this.y = y;
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y, id: 1 }] });
  }
  async up() {
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }
}

async function playerPosition(page) {
  const [x, y] = await readNumbers(page, 'Player', 'Transform', 'position');
  return { x, y };
}

// Holds the joystick pushed towards `target` (world units, y up) until the player is within
// `near` of it or `until` holds; steers again every 100 ms.
async function walkTowards(page, finger, origin, reach, target, near, timeoutMs, until) {
  await finger.down(origin.x, origin.y);
  const end = Date.now() + timeoutMs;
  try {
    for (;;) {
      const p = await playerPosition(page);
      const dx = target.x - p.x;
      const dy = target.y - p.y;
      const d = Math.hypot(dx, dy);
      if (d <= near || (until && (await until()))) return true;
      if (Date.now() > end) return false;
      // Screen y runs down, world y up.
      await finger.move(origin.x + (dx / d) * reach, origin.y - (dy / d) * reach);
      await sleep(100);
    }
  } finally {
    await finger.up();
  }
}

// --- the run ----------------------------------------------------------------------------------

async function main() {
  fs.mkdirSync(shots, { recursive: true });
  for (const f of ['index.html', 'totemwood.js', 'totemwood.wasm', 'totemwood.data'])
    if (!fs.existsSync(path.join(site, f))) throw new Error(`${site}/${f} is missing: run scripts/web.sh first`);

  const server = await serve(site);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    // WebGL on the CPU (no GPU here); audio waits for a gesture as on a phone.
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=user-gesture-required'],
  });
  const figures = {};
  try {
    const context = await browser.newContext({
      viewport: { width: 390, height: 844 }, deviceScaleFactor: Number(process.env.PHONE_DPR || 3), isMobile: true, hasTouch: true,
    });
    const page = await context.newPage();
    const logs = [];
    page.on('console', (m) => logs.push(m.text()));
    page.on('pageerror', (e) => logs.push('page error: ' + e.message));
    // What the loading line said while the data came in.
    await page.addInitScript(() => {
      window.twStatusSeen = [];
      document.addEventListener('DOMContentLoaded', () => {
        const status = document.getElementById('status');
        new MutationObserver(() => window.twStatusSeen.push(status.textContent)).observe(status, {
          childList: true, characterData: true, subtree: true,
        });
      });
    });
    const cdp = await context.newCDPSession(page);
    const finger = new Finger(cdp);

    // The page.
    const started = Date.now();
    await page.goto(url);
    await page.waitForFunction(() => document.body.classList.contains('running') && Module._tw_frames() > 5,
      null, { timeout: 120000 });
    figures.startMs = Date.now() - started;
    const pageFacts = await page.evaluate(() => {
      const c = Module.canvas.getBoundingClientRect();
      return {
        viewport: document.querySelector('meta[name=viewport]').content,
        touchAction: getComputedStyle(Module.canvas).touchAction,
        canvas: [c.width, c.height],
        window: [innerWidth, innerHeight],
        statuses: window.twStatusSeen,
        loadingHidden: document.getElementById('loading').classList.contains('done'),
        touch: navigator.maxTouchPoints,
      };
    });
    check('the page has a phone viewport tag', /width=device-width/.test(pageFacts.viewport), pageFacts.viewport);
    check('the canvas takes no browser gestures', pageFacts.touchAction === 'none', pageFacts.touchAction);
    check('the canvas fills the viewport',
      pageFacts.canvas[0] === pageFacts.window[0] && pageFacts.canvas[1] === pageFacts.window[1],
      pageFacts.canvas.join(' x '));
    check('the loading bar counted the data in, then went away',
      pageFacts.statuses.some((s) => /Loading \d+ %/.test(s)) && pageFacts.loadingHidden,
      pageFacts.statuses.slice(0, 3).join(' | '));
    check('the browser reports a touch screen', pageFacts.touch > 0, String(pageFacts.touch));

    // The menu.
    await waitForScene(page, 'Menu', 20000);
    figures.menu = await frameFigures(page, 3000);
    const newGame = await waitFor('the New game button', 10000, () => uiCentre(page, 'NewGame'));
    // A first start (a fresh browser profile) shows the brightness screen over the menu first.
    const firstStart = await active(page, 'BrightnessScreen');
    if (!firstStart) await picture(page, 'web_menu.png');
    const firstTap = firstStart ? await uiCentre(page, 'BrightnessDone') : newGame;

    // A phone starts audio suspended: make it so here (headless Chromium may not), and let the
    // first tap wake it.
    const before = await page.evaluate(async () => {
      await Promise.all(twAudio.contexts.map((c) => c.suspend()));
      return twAudio.contexts.map((c) => c.state);
    });
    await page.touchscreen.tap(firstTap.x, firstTap.y);
    await sleep(300);
    const after = await page.evaluate(() => twAudio.contexts.map((c) => c.state));
    check('audio waits for the first touch and plays after it',
      before.length > 0 && before.every((s) => s === 'suspended') && after.every((s) => s === 'running'),
      before.join(',') + ' -> ' + after.join(','));
    if (firstStart) {
      check('the brightness screen closes with its Done', !(await active(page, 'BrightnessScreen')), 'still shown');
      // The menu lays its buttons out once it has its keys back: New game is looked up again.
      await sleep(300);
      await picture(page, 'web_menu.png');
      const shown = await uiCentre(page, 'NewGame');
      await page.touchscreen.tap(shown.x, shown.y);
    }

    // A new game first shows the content note; Begin goes on.
    const note = await waitFor('the content note or the home', 15000, async () =>
      ((await sceneName(page)) === 'BedRoom' && 'home') || ((await active(page, 'ContentBegin')) && 'note'));
    if (note === 'note') {
      await sleep(500);
      const begin = await uiCentre(page, 'ContentBegin');
      await page.touchscreen.tap(begin.x, begin.y);
    }

    // The home: walk by the joystick, wait for the night, go to bed.
    await waitForScene(page, 'BedRoom', 15000);
    check('New game leads home with the first night stored', /exit 0$/.test(await consoleRun(page, 'expect-pref Level == 1')));
    await sleep(1500);
    const stick = await waitFor('the joystick', 5000, () => uiCentre(page, 'HomeUI/Joystick'));
    const origin = { x: stick.x, y: stick.y + 60 };
    const reach = 90 * stick.scale * 0.9;  // most of the stick's 90 logical pixels
    const start = await playerPosition(page);
    await finger.down(origin.x, origin.y);
    for (let i = 1; i <= 5; i++) {
      await finger.move(origin.x + (reach * i) / 5, origin.y);
      await sleep(30);
    }
    await sleep(800);
    const pushed = await playerPosition(page);
    await finger.up();
    check('the joystick walks the player', pushed.x - start.x > 0.5 && Math.abs(pushed.y - start.y) < 0.5,
      `(${start.x.toFixed(2)}, ${start.y.toFixed(2)}) -> (${pushed.x.toFixed(2)}, ${pushed.y.toFixed(2)})`);

    // Night falls when the day is over: the bed's sender gets its button then.
    const [duration] = await readNumbers(page, 'DayNight', 'DayNightCycle', 'cycleDuration');
    await waitFor('nightfall', (duration + 30) * 1000, async () => {
      return (await readText(page, 'bed', 'EventSender', 'withButton')) === 'true';
    }).catch(() => false);
    const [bedX, bedY] = await readNumbers(page, 'bed', 'Transform', 'position');
    const [zoneX] = await readNumbers(page, 'bed', 'EventSender', 'eventColOffsetX');
    const [zoneY] = await readNumbers(page, 'bed', 'EventSender', 'eventColOffsetY');
    // The writer's message names the bed's offer; its button does the rest.
    const bedOffered = async () =>
      (await active(page, 'HomeUI/ActionButton')) &&
      /Go to bed/.test(await readText(page, 'MessageText', 'Text', 'text'));
    // Into the bed's zone (its middle lies against the bed: the offer is enough).
    await walkTowards(page, finger, origin, reach, { x: bedX + zoneX, y: bedY + zoneY }, 0.3, 20000, bedOffered);
    const offered = await waitFor('the bed button', 8000, bedOffered).catch(() => false);
    const at = await playerPosition(page);
    check('after nightfall the bed offers sleep', offered,
      `player at (${at.x.toFixed(2)}, ${at.y.toFixed(2)}), zone at (${(bedX + zoneX).toFixed(2)}, ` +
      `${(bedY + zoneY).toFixed(2)}), message "${await readText(page, 'MessageText', 'Text', 'text')}", ` +
      `button ${(await active(page, 'HomeUI/ActionButton')) ? 'shown' : 'hidden'}`);
    await sleep(600);
    await picture(page, 'web_home.png');
    const sleepButton = await uiCentre(page, 'HomeUI/ActionButton');
    await page.touchscreen.tap(sleepButton.x, sleepButton.y);

    // The night.
    await waitForScene(page, 'DayStatus', 15000);
    await waitForScene(page, 'Gameplay', 30000);
    check('the first night is reached', /exit 0$/.test(await consoleRun(page, 'expect-pref Level == 1')));
    await sleep(3000);  // past the fade-in
    figures.night = await frameFigures(page, 8000);
    await picture(page, 'web_night.png');
    const n = figures.night;
    check('the night runs', n.samples >= 60 && n.fps > 10,
      `${n.fps.toFixed(1)} frames a second, work per frame median ${n.medianMs.toFixed(2)} ms, p99 ${n.p99Ms.toFixed(2)} ms`);

    // A reload finds the store in the browser's storage.
    await waitFor('the saves copied to the browser storage', 10000,
      () => page.evaluate(() => Module.twSaves.synced > 0 && !Module.twSaves.busy));
    await page.reload();
    await page.waitForFunction(() => document.body.classList.contains('running') && Module._tw_frames() > 5,
      null, { timeout: 120000 });
    await waitForScene(page, 'Menu', 20000);
    const stored = await consoleRun(page, 'expect-pref Level == 1\nexpect-pref Started == 1');
    check('a reload keeps the stored night', /exit 0$/.test(stored), stored.trim().split('\n').join(' | '));
    if (firstStart) check('a reload does not show the brightness screen again', !(await active(page, 'BrightnessScreen')), 'shown');

    const errors = logs.filter((l) => /page error|Aborted|exception/i.test(l));
    check('no script errors', errors.length === 0, errors.slice(0, 3).join(' | '));
    if (failed) console.log('--- the page said:\n' + logs.slice(-60).join('\n'));
  } finally {
    await browser.close();
    server.close();
  }
  for (const f of ['wasm', 'data', 'js']) figures[f + 'Bytes'] = fs.statSync(path.join(site, 'totemwood.' + f)).size;
  fs.writeFileSync(path.join(site, 'web_figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log('figures: ' + JSON.stringify(figures));
}

main()
  .catch((e) => {
    failed++;
    console.log('FAIL ' + (e && e.stack ? e.stack : e));
  })
  .finally(() => {
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed ? 1 : 0);
  });
