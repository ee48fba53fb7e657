// The game in a phone's and a tablet's browser: Debian's chromium (software WebGL2) with a
// phone profile, a tablet held sideways and a page wider than 21:9, driven through playwright-core.
//   node browser_tests.mjs SITE_DIR NATIVE_LINES [DOCS_DIR]
// NATIVE_LINES: the native program's output for
//   --headless --autoplay --levels 13 --seed 1 --digest
// DOCS_DIR: where the menu, play and level-complete screenshots go.
// BQ_BINARY (environment): the native program, for the headless run at the phone's canvas size.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, openGame, phone, serve, tablet, widePage } from './harness.mjs';

const [site, nativeLines, docs] = process.argv.slice(2);
let failed = 0;
// BQ_WEB_TESTS=regex runs only the tests whose names match (while working on one).
const only = process.env.BQ_WEB_TESTS ? new RegExp(process.env.BQ_WEB_TESTS) : null;
async function test(name, body) {
  if (only && !only.test(name)) return;
  try {
    await body();
    console.log(`ok - ${name}`);
  } catch (e) {
    failed += 1;
    console.log(`FAIL - ${name}: ${e.message.split('\n')[0]}`);
  }
}
function check(cond, message) { if (!cond) throw new Error(message); }
const shot = async (page, name) => { if (docs) await page.screenshot({ path: path.join(docs, name) }); };
const saved = (page) => page.evaluate(() => {
  try { return JSON.parse(FS.readFile('/data/bramblequay.dat', { encoding: 'utf8' })); } catch { return null; }
});
const persisted = (page) => page.waitForFunction(() => Module.bqPersisted > 0 && Module.bqPersistIdle(), null, { timeout: 10000 });

// A PNG of width x height RGBA pixels from pixel(x, y) -> [r, g, b, a].
function png(width, height, pixel) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => { let c = 0xffffffff; for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8); return (c ^ 0xffffffff) >>> 0; };
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'ascii');
    data.copy(out, 8);
    out.writeUInt32BE(crc(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);  // 8 bits, RGBA
  const rows = Buffer.alloc(height * (1 + width * 4));
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) rows.set(pixel(x, y), y * (1 + width * 4) + 1 + x * 4);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                        chunk('IDAT', zlib.deflateSync(rows)), chunk('IEND', Buffer.alloc(0))]);
}
// A red disc with a blue patch on a transparent ground.
const heartPng = png(48, 48, (x, y) => {
  const dx = x - 24, dy = y - 24;
  if (dx * dx + dy * dy > 400) return [0, 0, 0, 0];
  return dx > 0 && dy < 0 ? [40, 90, 220, 255] : [220, 40, 40, 255];
});

let browser;
try {
  browser = await launch();
} catch (e) {
  console.log(`FAIL - browser tests: ${e.message}`);
  process.exit(1);
}
let server = await serve(site);

// One profile for the play tests, so the reload finds what the level saved.
const context = await browser.newContext({ ...phone });
let page;

await test('the page loads and draws its first frame with no console errors', async () => {
  const log = [];
  const p = await openGame(context, server.url, log);
  check(await p.evaluate(() => window.bqExitCode === undefined), 'the game stopped at start-up');
  await p.waitForTimeout(1500);  // the menu's title fades in
  const errors = log.filter((m) => m.type === 'error' || m.type === 'pageerror');
  check(errors.length === 0, `console errors: ${errors.map((m) => m.text).join(' | ')}`);
  const size = await p.evaluate(() => [canvas.width, canvas.height, innerWidth, innerHeight, devicePixelRatio]);
  check(size[0] === Math.round(size[2] * Math.min(size[4], 2)) && size[1] === Math.round(size[3] * Math.min(size[4], 2)),
        `the canvas is ${size[0]}x${size[1]} for a ${size[2]}x${size[3]} page at ratio ${size[4]}`);
  // The browser here draws with SwiftShader, where multisampling would cost more than the rest of a frame.
  const aa = await p.evaluate(() => canvas.getContext('webgl2').getContextAttributes().antialias);
  check(aa === false, 'the software renderer draws the canvas multisampled');
  await shot(p, 'screenshot-web-menu.png');
  await p.close();
});

const progress = (page) => page.evaluate(() => {
  try { return JSON.parse(FS.readFile('/data/level-progress.json', { encoding: 'utf8' })); } catch { return null; }
});

// Plays by touch until done() holds: the bot chooses where to go, and every press, drag and
// release reaches the game as a touch the browser delivers (at page positions, so a canvas that
// does not start at the page's corner is hit); the game waits for it. `gesture` is told how
// many have been sent after each batch.
async function playByTouch(page, done, what, gesture = () => {}) {
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] });
  const kinds = { press: 'touchStart', move: 'touchMove', release: 'touchEnd' };
  let sent = 0;
  const deadline = Date.now() + 300000;
  while (!(await done())) {
    check(Date.now() < deadline, `${what} in 5 minutes (${sent} gestures sent)`);
    const wishes = await page.evaluate(() => Module.bqBotTake());
    // Checked again after the take: what came before it (the level's line) holds the bot's next
    // gesture back, e.g. the tap on "next", so the screen stays.
    if (await done()) break;
    if (!wishes.length) {
      await page.waitForTimeout(4);
      continue;
    }
    for (const w of wishes) await touch(kinds[w.kind], w.x, w.y);
    await page.evaluate(() => Module.bqBotAck());
    sent += wishes.length;
    await gesture(sent);
  }
  return sent;
}

// Plays level 1 to its end in `ctx` by touch; `shots` names the play and finish screenshots.
// Returns the page and the level's line.
async function playLevelByTouch(ctx, shots) {
  const log = [];
  const p = await openGame(ctx, server.url + '?touch-bot', log);
  const complete = () => log.find((m) => /^level 1 complete: /.test(m.text));
  let shotTaken = false;
  const sent = await playByTouch(p, async () => complete(), 'level 1 was not finished by touch', async (n) => {
    if (!shotTaken && n >= 30) {
      shotTaken = true;
      if (shots) await shot(p, shots.play);
    }
  });
  check(sent > 20, `only ${sent} touch gestures were sent`);
  await p.waitForTimeout(300);
  if (shots && shots.complete) await shot(p, shots.complete);
  return { p, line: complete().text };
}

// A phone kills a background tab: the level played so far comes back with the page.
let levelBeads = null;
await test('a level left half-way is resumed after a reload', async () => {
  const p = await openGame(context, server.url + '?touch-bot');
  await playByTouch(p, async () => ((await progress(p)) || { filled: [] }).filled.length >= 10,
                    'no throw of level 1 was kept');
  await persisted(p);
  const kept = await progress(p);
  await p.close();
  const q = await openGame(context, server.url);
  const found = await progress(q);
  const state = await q.evaluate(() => Module.bqState());
  check(JSON.stringify(found) === JSON.stringify(kept), `the browser kept ${JSON.stringify(found)}, not ${JSON.stringify(kept)}`);
  check(state.level === 'Mushroom' && state.filled === kept.filled.length,
        `after the reload ${state.level} has ${state.filled} beads filled, not ${kept.filled.length}`);
  levelBeads = kept.beads;
  await q.close();
});

let before = null;
await test('a level is played to the end by touch', async () => {
  const played = await playLevelByTouch(context, { play: 'screenshot-web-play.png', complete: 'screenshot-web-complete.png' });
  page = played.p;
  // Resumed from the reload before: still the whole level's beads and coins.
  const [, beads, coins] = played.line.match(/, (\d+) beads, \d+ trips, (\d+) coins,/) || [];
  check(coins === beads && (levelBeads === null || Number(beads) === levelBeads),
        `the level's line after a resume: ${played.line}`);
  await persisted(page);
  before = await saved(page);
  check(before && before.level === 1, `the save holds ${JSON.stringify(before && before.level)} as the level, not 1`);
  const left = await progress(page);
  check(!left, `the completed level kept its progress: ${JSON.stringify(left)}`);
});

await test('after a reload the level and coins are kept', async () => {
  check(before, 'no saved level to keep');
  await page.close();
  page = await openGame(context, server.url);
  const after = await saved(page);
  check(after && after.level === before.level && after.coins === before.coins,
        `saved level ${before.level} with ${before.coins} coins, read back ${JSON.stringify(after && [after.level, after.coins])}`);
});

await test('offline, a reload still starts the game', async () => {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(async () => (await (await caches.open('bramblequay-1')).keys()).length >= 8, null, { timeout: 15000 });
  await server.close();
  await page.evaluate(() => { window.bqFirstFrame = undefined; });
  await page.reload();
  await page.waitForFunction(() => window.bqFirstFrame !== undefined, null, { timeout: 30000 });
  const after = await saved(page);
  check(after && after.level === before.level, 'the offline game lost the saved level');
  await page.close();
});
await context.close();
server = await serve(site);

// A tablet held sideways fills its screen with the game, the boxes beside the picture; a page
// wider than 21:9 keeps the canvas in its middle, and the hooks give page positions there.
await test('on a tablet in landscape the game fills the screen and a level is played by touch', async () => {
  const ctx = await browser.newContext({ ...tablet });
  let p = await openGame(ctx, server.url);
  const r = await p.evaluate(() => { const b = canvas.getBoundingClientRect(); return { left: b.left, width: b.width, page: innerWidth }; });
  check(r.left === 0 && r.width === r.page, `the canvas spans x ${r.left} to ${r.left + r.width} of a page ${r.page} wide`);
  await p.waitForTimeout(1500);  // the menu fades in
  await shot(p, 'screenshot-web-tablet-menu.png');
  await p.close();
  p = (await playLevelByTouch(ctx, { play: 'screenshot-web-tablet-play.png', complete: null })).p;
  await ctx.close();
});

await test('on a page wider than 21:9 the buttons are where the hooks say', async () => {
  const ctx = await browser.newContext({ ...widePage });
  const p = await openGame(ctx, server.url);
  const left = await p.evaluate(() => canvas.getBoundingClientRect().left);
  check(left > 100, `the canvas starts at x = ${left}, not inside a wide page`);
  await p.waitForTimeout(1500);  // the menu fades in
  const at = await p.evaluate(() => Module.bqButton('PicturesButton'));
  check(at && at.x > left, `the pictures button is given at ${JSON.stringify(at)}, left of the canvas at ${left}`);
  // With no pictures yet it asks how to begin; FROM A PHOTO, tapped where its hook says, opens the photos.
  await p.touchscreen.tap(at.x, at.y);
  await p.waitForFunction(() => Module.bqButton('PhotoChoice'), null, { timeout: 10000 });
  const photo = await p.evaluate(() => Module.bqButton('PhotoChoice'));
  const chooser = p.waitForEvent('filechooser', { timeout: 10000 });
  await p.touchscreen.tap(photo.x, photo.y);
  await chooser;
  await ctx.close();
});

// The photo picker: the menu's button opens it from the tap itself; the
// browser decodes the photo and the game makes and plays a level of it; the
// level is kept in the browser's storage; a file that is no picture gets one
// line and writes nothing.
await test('a photo picked on the menu becomes a level that is played and kept', async () => {
  const ctx = await browser.newContext({ ...phone });
  let p = await openGame(ctx, server.url);
  await p.waitForTimeout(1500);  // the menu fades in
  const tapButton = async (name) => {
    const at = await p.evaluate((n) => Module.bqButton(n), name);
    check(at, `no ${name} button is shown`);
    await p.touchscreen.tap(at.x, at.y);
  };
  const state = () => p.evaluate(() => Module.bqState());
  const levels = () => p.evaluate(() => { try { return FS.readdir('/data/levels').filter((f) => f[0] !== '.'); } catch { return []; } });
  // With no pictures yet, the button asks how to begin: FROM A PHOTO opens the photos.
  await tapButton('PicturesButton');
  await p.waitForFunction(() => Module.bqButton('PhotoChoice'), null, { timeout: 10000 });
  let chooser = p.waitForEvent('filechooser', { timeout: 10000 });
  await tapButton('PhotoChoice');
  await (await chooser).setFiles({ name: 'heart.png', mimeType: 'image/png', buffer: heartPng });
  // Shown as beads first, with its size and colours to choose; nothing is made yet.
  await p.waitForFunction(() => Module.bqButton('MakePicture'), null, { timeout: 20000 });
  check(JSON.stringify(await levels()) === '[]', `before MAKE the levels folder holds ${JSON.stringify(await levels())}`);
  await tapButton('SmallPicture');
  await p.waitForTimeout(300);
  await shot(p, 'screenshot-web-photo-preview.png');
  await tapButton('MakePicture');
  await p.waitForFunction(() => Module.bqState().level === 'heart' && Module.bqState().started, null, { timeout: 20000 });
  check(JSON.stringify(await levels()) === '["heart.txt"]', `the levels folder holds ${JSON.stringify(await levels())}`);
  await shot(p, 'screenshot-web-your-picture.png');
  await persisted(p);
  await p.close();

  p = await openGame(ctx, server.url);
  await p.waitForTimeout(1500);
  await tapButton('PicturesButton');
  await p.waitForTimeout(300);
  const row = await state();
  check(row.message === '', `the gallery says "${row.message}" instead of showing the picture`);
  await tapButton('NewInGallery');
  await p.waitForFunction(() => Module.bqButton('PhotoChoice'), null, { timeout: 10000 });
  chooser = p.waitForEvent('filechooser', { timeout: 10000 });
  await tapButton('PhotoChoice');
  await (await chooser).setFiles({ name: 'notes.png', mimeType: 'image/png', buffer: Buffer.from('just some text\n') });
  await p.waitForFunction(() => Module.bqState().message !== '', null, { timeout: 20000 });
  const refused = await state();
  check(/not a picture/.test(refused.message) && !refused.started, `a text file gave ${JSON.stringify(refused)}`);
  check(JSON.stringify(await levels()) === '["heart.txt"]', `after the text file the levels folder holds ${JSON.stringify(await levels())}`);
  await tapButton('Heart');  // its thumbnail on the YOURS tab
  await p.waitForFunction(() => Module.bqState().level === 'heart' && Module.bqState().started, null, { timeout: 20000 });
  await ctx.close();
});

// The gallery by touch: PICTURES opens it, a swipe scrolls the grid and
// plays nothing, a tap on a thumbnail plays that picture at once.
await test('the gallery opens, scrolls by a swipe and plays the picture tapped', async () => {
  const ctx = await browser.newContext({ ...phone });
  const p = await openGame(ctx, server.url);
  await p.waitForTimeout(1500);  // the menu fades in
  const button = async (name) => {
    const at = await p.evaluate((n) => Module.bqButton(n), name);
    check(at, `no ${name} button is shown`);
    return at;
  };
  let at = await button('GalleryButton');
  await p.touchscreen.tap(at.x, at.y);
  await p.waitForTimeout(300);
  await shot(p, 'screenshot-web-gallery.png');
  // A swipe up over the grid: the first thumbnail scrolls out of view and nothing starts.
  at = await button('Monkey face');
  const cdp = await ctx.newCDPSession(p);
  const touch = (type, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x: at.x, y }] });
  await touch('touchStart', at.y + 200);
  for (let i = 1; i <= 8; i++) { await touch('touchMove', at.y + 200 - i * 20); await p.waitForTimeout(20); }
  await touch('touchEnd', 0);
  await p.waitForTimeout(200);
  let state = await p.evaluate(() => Module.bqState());
  check(!state.started, `the swipe started ${JSON.stringify(state)}`);
  const moved = await p.evaluate(() => Module.bqButton('Monkey face'));
  check(!moved || moved.y < at.y - 100, `the grid did not scroll: ${JSON.stringify(at)} then ${JSON.stringify(moved)}`);
  // A tap on a thumbnail still in view plays it (titles as shown, levels by file name).
  const pick = await p.evaluate(() => [['Wolf', 'Wolf'], ['Fox', 'Fox'], ['Raccoon', 'Raccoon'], ['Poodle', 'Poodle']]
    .map(([title, level]) => ({ title, level, at: Module.bqButton(title) })).find((c) => c.at));
  check(pick, 'no thumbnail of the first row is in view after the swipe');
  await p.touchscreen.tap(pick.at.x, pick.at.y);
  await p.waitForFunction((l) => Module.bqState().level === l && Module.bqState().started, pick.level, { timeout: 20000 });
  await ctx.close();
});

// A share link opened in a fresh browser: the menu shows its picture with its name and size;
// KEEP keeps it among the player's pictures, and a reload does not offer it again.
await test('a share link opens its picture, which KEEP keeps', async () => {
  const binary = process.env.BQ_BINARY;
  if (!binary) { console.log('# BQ_BINARY is not set: the share link is left out'); return; }
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'bq-link-'));
  const link = execFileSync(binary, ['share', 'Library/animals/Fox', '--data-dir', folder, '--address', server.url]).toString().trim();
  fs.rmSync(folder, { recursive: true, force: true });
  const ctx = await browser.newContext({ ...phone });
  let p = await openGame(ctx, link);
  await p.waitForFunction(() => Module.bqButton('KeepLink'), null, { timeout: 20000 });
  check(!(await p.evaluate(() => location.hash)), 'the link stays in the address');
  const levels = () => p.evaluate(() => { try { return FS.readdir('/data/levels').filter((f) => f[0] !== '.'); } catch { return []; } });
  check(JSON.stringify(await levels()) === '[]', `before KEEP the levels folder holds ${JSON.stringify(await levels())}`);
  await shot(p, 'screenshot-web-link.png');
  const at = await p.evaluate(() => Module.bqButton('KeepLink'));
  await p.touchscreen.tap(at.x, at.y);
  await p.waitForFunction(() => !Module.bqButton('KeepLink'), null, { timeout: 10000 });
  check(JSON.stringify(await levels()) === '["Fox.txt"]', `after KEEP the levels folder holds ${JSON.stringify(await levels())}`);
  await persisted(p);
  await p.close();
  p = await openGame(ctx, server.url);
  await p.waitForTimeout(1500);
  check(!(await p.evaluate(() => Module.bqButton('PlayLink'))), 'a reload offers the link again');
  await ctx.close();
});

// SHARE in the gallery, then a tap on a picture: where the browser has no share sheet the link
// is copied, the gallery says so, and the link opens that picture in a fresh browser.
await test('a picture shared from the gallery is copied as a link that opens it', async () => {
  const ctx = await browser.newContext({ ...phone, permissions: ['clipboard-read', 'clipboard-write'] });
  await ctx.addInitScript(() => { Object.defineProperty(navigator, 'share', { value: undefined }); });
  const p = await openGame(ctx, server.url);
  await p.waitForTimeout(1500);  // the menu fades in
  const tap = async (name) => {
    await p.waitForFunction((n) => Module.bqButton(n), name, { timeout: 10000 });
    const at = await p.evaluate((n) => Module.bqButton(n), name);
    await p.touchscreen.tap(at.x, at.y);
    await p.waitForTimeout(100);
  };
  await tap('GalleryButton');
  await tap('ShareInGallery');
  await tap('Fox');
  await p.waitForFunction(() => /LINK COPIED/.test(Module.bqState().gallery), null, { timeout: 10000 });
  const state = await p.evaluate(() => Module.bqState());
  check(!state.started, 'the tap played the picture instead of sharing it');
  const link = await p.evaluate(() => navigator.clipboard.readText());
  check(link.startsWith(server.url + '#p=') && link === (await p.evaluate(() => Module.bqShared)),
        `the clipboard holds ${JSON.stringify(link)}`);
  await ctx.close();
  const fresh = await browser.newContext({ ...phone });
  const q = await openGame(fresh, link);
  await q.waitForFunction(() => Module.bqButton('KeepLink'), null, { timeout: 20000 });
  await fresh.close();
});

// SHARE on the complete screen where the share sheet takes files: the finished picture's PNG and
// its link go in the one sheet.
await test('a finish is shared with its PNG and its link together', async () => {
  const ctx = await browser.newContext({ ...phone });
  await ctx.addInitScript(() => {
    window.bqSheets = [];
    Object.defineProperty(navigator, 'canShare', { value: (data) => !!data });
    Object.defineProperty(navigator, 'share', {
      value: async (data) => {
        const files = [];
        for (const f of data.files || [])
          files.push({ name: f.name, type: f.type, head: Array.from(new Uint8Array(await f.arrayBuffer()).slice(0, 8)) });
        window.bqSheets.push({ url: data.url, title: data.title, files });
      },
    });
  });
  const { p } = await playLevelByTouch(ctx);
  // The game steps again, the bot's own taps (NEXT) taken and dropped: only the test's tap arrives.
  await p.evaluate(() => setInterval(() => { Module.bqBotTake(); Module.bqBotAck(); }, 5));
  await p.waitForFunction(() => Module.bqButton('ShareButton'), null, { timeout: 10000 });
  await p.waitForTimeout(1000);  // the screen fades in
  const at = await p.evaluate(() => Module.bqButton('ShareButton'));
  await p.touchscreen.tap(at.x, at.y);
  await p.waitForFunction(() => window.bqSheets.length > 0, null, { timeout: 20000 });
  const sheets = await p.evaluate(() => window.bqSheets);
  check(sheets.length === 1, `${sheets.length} share sheets opened`);
  const [sheet] = sheets;
  check(sheet.url.startsWith(server.url + '#p='), `the sheet's link is ${sheet.url}`);
  check(sheet.files.length === 1 && sheet.files[0].name === 'Mushroom.png' && sheet.files[0].type === 'image/png',
        `the sheet's files: ${JSON.stringify(sheet.files)}`);
  check(JSON.stringify(sheet.files[0].head) === JSON.stringify([137, 80, 78, 71, 13, 10, 26, 10]),
        `the file starts ${JSON.stringify(sheet.files[0].head)}, not a PNG's signature`);
  await ctx.close();
});

// MAKE by touch: taps and a drag paint the editor's grid, the draft outlives a reload of the
// page, a tap on NAME opens the page's own field for the keyboard, and SAVE keeps the picture in
// the levels folder under the name typed there.
await test('the bead editor paints by touch, keeps its draft over a reload, takes a typed name and saves', async () => {
  const tap = async (p, name) => {
    await p.waitForFunction((n) => Module.bqButton(n), name, { timeout: 10000 });
    const at = await p.evaluate((n) => Module.bqButton(n), name);
    await p.touchscreen.tap(at.x, at.y);
    await p.waitForTimeout(100);
  };
  // NEW PICTURE on the player's own tab (the last), then how to begin.
  const openEditor = async (p, choice) => {
    await p.waitForTimeout(1500);  // the menu fades in
    await tap(p, 'GalleryButton');
    const last = await p.evaluate(() => { let i = 0; while (Module.bqButton(`Tab${i + 1}`)) i++; return `Tab${i}`; });
    await tap(p, last);
    await tap(p, 'NewInGallery');
    await tap(p, choice);
    await p.waitForFunction(() => Module.bqButton('EditorGrid'), null, { timeout: 10000 });
    const g = await p.evaluate(() => Module.bqButton('EditorGrid'));
    // The centre of a cell of the 16 x 16 grid, in page pixels.
    return (column, row) => ({ x: g.x - g.width / 2 + (column + 0.5) * g.width / 16, y: g.y - g.height / 2 + (row + 0.5) * g.height / 16 });
  };
  const file = (p, name) => p.evaluate((n) => { try { return FS.readFile(n, { encoding: 'utf8' }); } catch { return null; } }, name);
  const ctx = await browser.newContext({ ...phone });
  let p = await openGame(ctx, server.url);
  let cell = await openEditor(p, 'BlankChoice');
  for (const [x, y] of [[1, 1], [14, 1]]) { const at = cell(x, y); await p.touchscreen.tap(at.x, at.y); await p.waitForTimeout(100); }
  await p.waitForFunction(() => { try { return JSON.parse(FS.readFile('/data/draft-picture.json', { encoding: 'utf8' })).cells.filter((c) => c).length === 2; } catch { return false; } }, null, { timeout: 10000 });
  await persisted(p);
  await p.close();

  p = await openGame(ctx, server.url);
  cell = await openEditor(p, 'DraftChoice');
  const cdp = await ctx.newCDPSession(p);
  const touch = (type, at) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x: at.x, y: at.y, id: 1 }] });
  // A drag along row 8 from column 2 to column 11: ten beads.
  await touch('touchStart', cell(2, 8));
  for (let x = 3; x <= 11; x++) { await touch('touchMove', cell(x, 8)); await p.waitForTimeout(40); }
  await touch('touchEnd', cell(11, 8));
  await p.waitForTimeout(200);
  // The name, typed on the keyboard the page's own field opens: the tap on NAME focuses it.
  await tap(p, 'PictureName');
  await p.waitForFunction(() => document.activeElement && document.activeElement.id === 'text-entry', null, { timeout: 10000 });
  const field = await p.evaluate(() => { const r = document.getElementById('text-entry').getBoundingClientRect(); return { value: document.getElementById('text-entry').value, width: r.width }; });
  check(field.value === 'my-picture' && field.width > 100, `the name's field opened as ${JSON.stringify(field)}`);
  await p.keyboard.type('sea turtle');
  await p.waitForTimeout(100);
  await shot(p, 'screenshot-web-editor.png');
  await p.keyboard.press('Enter');
  await p.waitForFunction(() => { try { return JSON.parse(FS.readFile('/data/draft-picture.json', { encoding: 'utf8' })).name === 'sea-turtle'; } catch { return false; } }, null, { timeout: 10000 });
  check(await p.evaluate(() => getComputedStyle(document.getElementById('text-entry')).display === 'none'), 'the name\'s field is still shown after Enter');
  await tap(p, 'SavePicture');
  await p.waitForFunction(() => { try { return FS.readdir('/data/levels').includes('sea-turtle.txt'); } catch { return false; } }, null, { timeout: 10000 });
  const level = await file(p, '/data/levels/sea-turtle.txt');
  check(level.includes('\nname sea-turtle\n'), `the saved picture is not named as typed:\n${level}`);
  const beads = level.split('grid\n')[1].replace(/[^1-8]/g, '').length;
  check(beads === 12, `the saved picture holds ${beads} beads, not the 2 before the reload and the drag's 10:\n${level}`);
  check((await file(p, '/data/draft-picture.json')) === null, 'the draft is still there after SAVE');
  await ctx.close();
});

// MOVE carries progress from one browser to another: the backup is handed out as a file (a
// download where the browser has no share sheet for files), the other browser's RESTORE says
// what it will change, and RESTORE NOW merges it and starts the game afresh.
await test('a backup carried from one browser profile to another restores its progress', async () => {
  const tap = async (p, name) => {
    await p.waitForFunction((n) => Module.bqButton(n), name, { timeout: 10000 });
    const at = await p.evaluate((n) => Module.bqButton(n), name);
    await p.touchscreen.tap(at.x, at.y);
  };
  const from = await browser.newContext({ ...phone, acceptDownloads: true });
  let p = await openGame(from, server.url);
  await p.waitForTimeout(1500);
  await p.evaluate(() => FS.writeFile('/data/bramblequay.dat', '{"level":4,"coins":300.0}'));
  await tap(p, 'GalleryButton');
  await tap(p, 'MoveButton');
  const download = p.waitForEvent('download', { timeout: 10000 });
  await tap(p, 'MoveOut');
  const file = await (await download).path();
  const bytes = fs.readFileSync(file);
  check(bytes.toString().startsWith('bramblequay backup 1\n'), `the file offered starts ${JSON.stringify(bytes.subarray(0, 30).toString())}`);
  await from.close();

  const to = await browser.newContext({ ...phone });
  p = await openGame(to, server.url);
  await p.waitForTimeout(1500);
  await tap(p, 'GalleryButton');
  await tap(p, 'MoveButton');
  const chooser = p.waitForEvent('filechooser', { timeout: 10000 });
  await tap(p, 'MoveIn');
  await (await chooser).setFiles({ name: 'progress.backup', mimeType: 'application/octet-stream', buffer: bytes });
  await p.waitForFunction(() => Module.bqButton('ConfirmRestore'), null, { timeout: 10000 });
  await shot(p, 'screenshot-web-move.png');
  const reloaded = p.waitForEvent('load', { timeout: 20000 });
  await tap(p, 'ConfirmRestore');
  await reloaded;
  await p.waitForFunction(() => window.bqFirstFrame !== undefined, null, { timeout: 30000 });
  const save = await saved(p);
  check(save && save.level === 4 && save.coins === 300, `after the restore the save is ${JSON.stringify(save)}`);
  await to.close();
});

// The records the page keeps in IndexedDB (web/pre.js): path -> text.
const records = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const req = indexedDB.open('/data', 21);
  req.onerror = () => reject(req.error);
  req.onsuccess = () => {
    const out = {}, tx = req.result.transaction(['FILE_DATA'], 'readonly');
    tx.objectStore('FILE_DATA').openCursor().onsuccess = (e) => {
      const c = e.target.result;
      if (!c) return;
      out[c.key] = c.value.contents ? new TextDecoder().decode(c.value.contents) : '(folder)';
      c.continue();
    };
    tx.oncomplete = () => { req.result.close(); resolve(out); };
  };
}));
const origin = () => new URL(server.url).origin;
const idle = (page, after = 0) => page.waitForFunction((n) => Module.bqPersisted > n && Module.bqPersistIdle(), after, { timeout: 10000 });
const mute = async (page) => { await page.keyboard.press('m'); };

await test('a second tab waits; the game moves there, the first stops writing, and no file is deleted that a tab did not delete', async () => {
  const ctx = await browser.newContext({ ...phone });
  const a = await openGame(ctx, server.url);
  await a.waitForTimeout(1500);
  await mute(a);
  await idle(a);
  const b = await ctx.newPage();
  await b.goto(server.url);
  await b.waitForSelector('#tab-button', { timeout: 15000 });
  const waiting = await b.textContent('#tab-text');
  check(waiting === 'Bramblequay is open in another tab', `the second tab says "${waiting}"`);
  check(await b.evaluate(() => window.bqFirstFrame === undefined), 'the second tab started a game beside the first');

  await b.click('#tab-button');
  await b.waitForFunction(() => window.bqFirstFrame !== undefined, null, { timeout: 30000 });
  await a.waitForFunction(() => /playing in another tab/.test((document.getElementById('tab-text') || {}).textContent || ''), null, { timeout: 10000 });
  check(await a.evaluate(() => Module.bqStore.stopped()), 'the first tab still writes');
  const settings = await b.evaluate(() => FS.readFile('/data/settings.json', { encoding: 'utf8' }));
  check(/"muted":true/.test(settings), `the game moved without the first tab's settings: ${settings}`);

  // A file kept meanwhile by someone else (a picture imported elsewhere) stays through this tab's writes.
  await b.evaluate(() => new Promise((resolve) => {
    const req = indexedDB.open('/data', 21);
    req.onsuccess = () => {
      const tx = req.result.transaction(['FILE_DATA'], 'readwrite');
      tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33188, contents: new TextEncoder().encode('a level') }, '/data/levels/cat.txt');
      tx.oncomplete = () => { req.result.close(); resolve(); };
    };
  }));
  const before = await b.evaluate(() => Module.bqPersisted);
  await mute(b);
  await idle(b, before);
  const kept = await records(b);
  check(kept['/data/levels/cat.txt'] === 'a level', `the other picture went: ${Object.keys(kept).join(', ')}`);
  check(/"muted":false/.test(kept['/data/settings.json']), `the second tab's change was not kept: ${kept['/data/settings.json']}`);

  // The first tab writes nothing more.
  const first = await a.evaluate(() => Module.bqPersisted);
  await mute(a);
  await a.waitForTimeout(500);
  check(await a.evaluate(() => Module.bqPersisted) === first, 'the first tab wrote after giving the game away');
  check(/"muted":false/.test((await records(b))['/data/settings.json']), 'the first tab overwrote the settings');
  await ctx.close();
});

await test('a tiny quota: the notice shows, play goes on, and what was not kept is kept once there is room', async () => {
  const ctx = await browser.newContext({ ...phone });
  const log = [];
  const p = await ctx.newPage();
  p.on('console', (m) => log.push({ type: m.type(), text: m.text() }));
  const cdp = await ctx.newCDPSession(p);
  await cdp.send('Storage.overrideQuotaForOrigin', { origin: origin(), quotaSize: 2000 });
  await p.goto(server.url);
  await p.waitForFunction(() => window.bqFirstFrame !== undefined, null, { timeout: 30000 });
  await p.waitForFunction(() => /storage for the game is full/.test(Module.bqState().notice), null, { timeout: 15000 });
  check(log.some((m) => m.type === 'error' && /cannot keep the game/.test(m.text)), 'nothing was said on the console');
  await shot(p, 'screenshot-web-not-saved.png');
  await mute(p);
  await p.waitForTimeout(500);
  check(await p.evaluate(() => Module.bqState().notice !== ''), 'the notice went while nothing is kept');

  await cdp.send('Storage.overrideQuotaForOrigin', { origin: origin() });
  await mute(p);  // the next change tries again what was not kept
  await p.waitForFunction(() => Module.bqState().notice === '' && Module.bqPersistIdle(), null, { timeout: 15000 });
  const kept = await records(p);
  check(/"muted":false/.test(kept['/data/settings.json'] || ''), `settings not kept: ${kept['/data/settings.json']}`);
  check((kept['/data/analytics.jsonl'] || '').length > 0, 'what the start-up wrote was never tried again');
  await ctx.close();
});

await test('site data cleared mid-level: the next write keeps every file again, and no coin counts twice', async () => {
  const ctx = await browser.newContext({ ...phone });
  const log = [];
  const p = await openGame(ctx, server.url + '?autoplay', log);
  await mute(p);
  // Half-way through the level: its progress, the save and the settings are all in the tab.
  await p.waitForFunction(() => ['level-progress.json', 'bramblequay.dat', 'settings.json']
    .every((n) => FS.analyzePath('/data/' + n).exists), null, { timeout: 30000 });
  await idle(p);
  const cdp = await ctx.newCDPSession(p);
  await cdp.send('Storage.clearDataForOrigin', { origin: origin(), storageTypes: 'indexeddb' });
  await p.waitForTimeout(300);
  const before = await p.evaluate(() => Module.bqPersisted);
  await idle(p, before);  // the bot's next throw, or its coins
  await p.evaluate(() => Module.pauseMainLoop());
  await idle(p, 0);
  check(await p.evaluate(() => Module.bqState().notice) === '', 'a notice shows though the write went through');
  check(!log.some((m) => /closing/.test(m.text)), 'a write went to the closed storage');
  const held = await p.evaluate(() => Object.fromEntries(
    FS.readdir('/data').filter((n) => FS.isFile(FS.stat('/data/' + n).mode))
      .map((n) => ['/data/' + n, FS.readFile('/data/' + n, { encoding: 'utf8' })])));
  const kept = await records(p);
  for (const name of ['/data/bramblequay.dat', '/data/level-progress.json', '/data/settings.json'])
    check(name in held, `${name} was not in the tab`);
  for (const [name, text] of Object.entries(held))
    check(kept[name] === text, `${name} is not kept as the tab holds it: ${(kept[name] || '(none)').slice(0, 80)}`);
  await p.close();

  const again = await openGame(ctx, server.url);
  const settings = await again.evaluate(() => { try { return FS.readFile('/data/settings.json', { encoding: 'utf8' }); } catch { return ''; } });
  check(/"muted":true/.test(settings), `after a reload the settings are "${settings}"`);
  // The level resumes with the coins its beads earned, once: one coin a bead, from a fresh profile.
  const progress = JSON.parse(held['/data/level-progress.json']);
  const state = await again.evaluate(() => Module.bqState());
  check(state.filled === progress.filled.length && state.coins === state.filled,
        `after a reload ${state.coins} coins for ${state.filled} beads filled (${progress.filled.length} kept)`);
  await ctx.close();
});

await test('a bad page parameter says so on the page and gives exit code 2', async () => {
  const ctx = await browser.newContext({ ...phone });
  for (const query of ['?bogus', '?levels', '?levels=0', '?frames=abc', '?frames=1e9', '?levels=2&levels=3',
                       '?seed=-1', '?frames=99999999999999999999']) {
    const p = await openGame(ctx, server.url + query);
    const [code, text] = await p.evaluate(() => [window.bqExitCode, document.getElementById('message').textContent]);
    check(code === 2, `${query} gave exit code ${code}`);
    check(/page parameter/.test(text) && !/--/.test(text), `${query} says "${text}"`);
    // In the game's words, never the command-line parser's own.
    check(!/Could not convert|At Most|required but received|not expected|is required/.test(text), `${query} says "${text}"`);
    await p.close();
  }
  await ctx.close();
});

await test('the headless run in the browser prints the native lines and digest', async () => {
  const native = fs.readFileSync(nativeLines, 'utf8').split('\n').filter((l) => /^(level \d+ complete|digest) /.test(l));
  const ctx = await browser.newContext({ ...phone });
  const log = [];
  const p = await openGame(ctx, server.url + '?headless&autoplay&levels=13&seed=1&digest', log);
  await p.waitForFunction(() => window.bqExitCode !== undefined, null, { timeout: 180000 });
  const lines = log.filter((m) => m.type === 'log' && /^(level \d+ complete|digest) /.test(m.text)).map((m) => m.text);
  check(await p.evaluate(() => window.bqExitCode) === 0, 'the run failed');
  const first = native.findIndex((l, i) => lines[i] !== l);
  check(first < 0 && lines.length === native.length,
        `line ${first + 1} differs: native "${native[first]}", browser "${lines[first]}"`);
  await ctx.close();
});

// A headless run at the canvas's size plays the page's game: the same simulation digest (the
// page's interface also holds what only a browser offers, MOVE and SHARE; BQ_BINARY: the native
// program; without it this test is left out, said in one line).
await test('at a phone the page plays as a headless run of its canvas size', async () => {
  const binary = process.env.BQ_BINARY;
  if (!binary) { console.log('# BQ_BINARY is not set: the headless comparison is left out'); return; }
  const ctx = await browser.newContext({ ...phone });
  const log = [];
  const p = await openGame(ctx, server.url + '?autoplay&frames=600&digest', log);
  await p.waitForFunction(() => window.bqExitCode !== undefined, null, { timeout: 180000 });
  const [w, h] = await p.evaluate(() => [canvas.width, canvas.height]);
  const page = log.find((m) => /^simulation digest [0-9a-f]{16}$/.test(m.text));
  await ctx.close();
  check(page, 'the page printed no simulation digest');
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'bq-size-'));
  const out = execFileSync(binary, ['--headless', '--size', `${w}x${h}`, '--autoplay', '--frames', '600', '--digest',
                                    '--data-dir', data]).toString();
  fs.rmSync(data, { recursive: true, force: true });
  check(out.includes(page.text), `the page at ${w}x${h} gave "${page.text}", headless at that size: ${out.trim()}`);
});

await browser.close();
await server.close();
process.exit(failed ? 1 : 0);
