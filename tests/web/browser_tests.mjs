// The game in a phone's browser: Debian's chromium (software WebGL2) with a
// phone profile, driven through playwright-core.
//   node browser_tests.mjs SITE_DIR NATIVE_LINES [DOCS_DIR]
// NATIVE_LINES: the native program's output for
//   --headless --autoplay --levels 13 --seed 1 --digest
// DOCS_DIR: where the menu, play and level-complete screenshots go.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launch, openGame, phone, serve } from './harness.mjs';

const [site, nativeLines, docs] = process.argv.slice(2);
let failed = 0;
async function test(name, body) {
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

let before = null;
await test('a level is played to the end by touch', async () => {
  const log = [];
  page = await openGame(context, server.url + '?touch-bot', log);
  const cdp = await context.newCDPSession(page);
  const touch = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] });
  let sent = 0, shotTaken = false;
  const deadline = Date.now() + 300000;
  const complete = () => log.find((m) => /^level 1 complete: /.test(m.text));
  // The bot chooses; every press, drag and release reaches the game as a
  // touch the browser delivers, and the game waits for it.
  const kinds = { press: 'touchStart', move: 'touchMove', release: 'touchEnd' };
  while (!complete()) {
    check(Date.now() < deadline, `level 1 was not finished by touch in 5 minutes (${sent} gestures sent)`);
    const wishes = await page.evaluate(() => Module.bqBotTake());
    // The line was logged before the wishes were taken, so it is in by now:
    // the bot's tap on "next" is not delivered and the screen stays.
    if (complete()) break;
    if (!wishes.length) {
      await page.waitForTimeout(4);
      continue;
    }
    for (const w of wishes) await touch(kinds[w.kind], w.x, w.y);
    await page.evaluate(() => Module.bqBotAck());
    sent += wishes.length;
    if (!shotTaken && sent >= 30) {
      shotTaken = true;
      await shot(page, 'screenshot-web-play.png');
    }
  }
  check(sent > 20, `only ${sent} touch gestures were sent`);
  await page.waitForTimeout(300);
  await shot(page, 'screenshot-web-complete.png');
  await persisted(page);
  before = await saved(page);
  check(before && before.level === 1, `the save holds ${JSON.stringify(before && before.level)} as the level, not 1`);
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
  // With no pictures yet, the button goes straight to the photos.
  let chooser = p.waitForEvent('filechooser', { timeout: 10000 });
  await tapButton('PicturesButton');
  await (await chooser).setFiles({ name: 'heart.png', mimeType: 'image/png', buffer: heartPng });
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
  check(row.message === '', `the chooser says "${row.message}" instead of showing the picture`);
  chooser = p.waitForEvent('filechooser', { timeout: 10000 });
  await tapButton('NewPicture');
  await (await chooser).setFiles({ name: 'notes.png', mimeType: 'image/png', buffer: Buffer.from('just some text\n') });
  await p.waitForFunction(() => Module.bqState().message !== '', null, { timeout: 20000 });
  const refused = await state();
  check(/not a picture/.test(refused.message) && !refused.started, `a text file gave ${JSON.stringify(refused)}`);
  check(JSON.stringify(await levels()) === '["heart.txt"]', `after the text file the levels folder holds ${JSON.stringify(await levels())}`);
  await tapButton('PlayPicture');
  await p.waitForFunction(() => Module.bqState().level === 'heart' && Module.bqState().started, null, { timeout: 20000 });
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

await browser.close();
await server.close();
process.exit(failed ? 1 : 0);
