// The browser's frame rate against the renderer's ceiling page, phone profile
// (Pixel 7), SwiftShader, one line each:
//   node render_ratio.mjs SITE_DIR CEILING_HTML [--quick]
// web_render_levelN   the game's frames per second while the bot plays level
//                     N, the ceiling page's, their ratio and the share of the
//                     60 fps cap; medians of 3 alternations (1 with --quick)
// web_idle_menu_raf   animation frames the game asked for in 5 s on the idle
//                     menu (0: it asks for none while nothing changes)
// A page's rate is the count of its requestAnimationFrame callbacks over 5 s
// (no flags that unhook animation frames from finished frames).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, openGame, phone, serve } from './harness.mjs';

const [site, ceilingHtml] = process.argv.slice(2);
const quick = process.argv.includes('--quick');
const alternations = quick ? 1 : 3;
const seconds = 5;
const kCap = 60;  // the browser's animation frames: the display's rate

// Counts the page's own animation frames: a chain of callbacks of ours, run
// once per frame the page shows.
async function countFrames(page) {
  return page.evaluate((s) => new Promise((resolve) => {
    let n = 0;
    const end = performance.now() + s * 1000;
    function tick(t) {
      if (t >= end) return resolve(n / s);
      ++n;
      requestAnimationFrame(tick);
    }
    requestAnimationFrame(tick);
  }), seconds);
}

const ceilingDir = fs.mkdtempSync(path.join(os.tmpdir(), 'bq-ceiling-'));
fs.copyFileSync(ceilingHtml, path.join(ceilingDir, 'index.html'));
const server = await serve(site);
const ceilingServer = await serve(ceilingDir);
const browser = await launch();
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

for (const level of [0, 12]) {
  const games = [], ceilings = [];
  for (let i = 0; i < alternations; ++i) {
    let ctx = await browser.newContext({ ...phone });
    const p = await openGame(ctx, `${server.url}?autoplay&test-level=${level}`);
    await p.waitForTimeout(2000);  // past the start-up's first frames
    games.push(await countFrames(p));
    await ctx.close();
    ctx = await browser.newContext({ ...phone });
    const c = await openGame(ctx, ceilingServer.url);
    await c.waitForTimeout(1000);
    ceilings.push(await countFrames(c));
    await ctx.close();
  }
  const g = median(games), c = median(ceilings);
  console.log(`web_render_level${level + 1} ${g.toFixed(1)} fps  ceiling ${c.toFixed(1)} fps  ratio ${(g / c).toFixed(2)}` +
              `  of the ${kCap} fps cap ${(g / kCap).toFixed(2)}`);
}

// The idle menu: the game's own requests for animation frames, counted by a
// wrapper put in before the page's scripts run.
{
  const ctx = await browser.newContext({ ...phone });
  await ctx.addInitScript(() => {
    const ask = window.requestAnimationFrame.bind(window);
    window.bqAsked = 0;
    window.requestAnimationFrame = (f) => { window.bqAsked += 1; return ask(f); };
  });
  const p = await openGame(ctx, server.url);
  await p.waitForTimeout(2000);
  const before = await p.evaluate(() => window.bqAsked);
  await p.waitForTimeout(seconds * 1000);
  const after = await p.evaluate(() => window.bqAsked);
  console.log(`web_idle_menu_raf ${after - before}`);
  await ctx.close();
}

await browser.close();
await server.close();
await ceilingServer.close();
fs.rmSync(ceilingDir, { recursive: true, force: true });
