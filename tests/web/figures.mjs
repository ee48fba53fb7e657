// The web figures that need a browser, one line each:
//   node figures.mjs SITE_DIR
// first_frame_ms     navigation to the first drawn frame, median of 5 fresh loads
// phone_fps          frames per second while the bot plays (600 frames drawn
//                    one per animation frame), phone profile, SwiftShader
// wasm_memory_mib    the game's WebAssembly memory at its first frame and after
//                    20 s of level 13 played by the bot (it starts small and grows)
import { launch, openGame, phone, serve } from './harness.mjs';

const server = await serve(process.argv[2]);
const browser = await launch();
const firsts = [];
for (let i = 0; i < 5; ++i) {
  const ctx = await browser.newContext({ ...phone });
  const p = await openGame(ctx, server.url);
  firsts.push(await p.evaluate(() => window.bqFirstFrame));
  await ctx.close();
}
firsts.sort((a, b) => a - b);
console.log(`first_frame_ms ${firsts[2].toFixed(0)}`);
{
  const ctx = await browser.newContext({ ...phone });
  const p = await openGame(ctx, `${server.url}?autoplay&test-level=12`);
  const mib = () => p.evaluate(() => Module.HEAPU8.length / 1048576);
  const first = await mib();
  await p.waitForTimeout(20000);
  console.log(`wasm_memory_mib ${first.toFixed(1)} ${(await mib()).toFixed(1)}`);
  await ctx.close();
}
for (const level of [0, 12]) {
  const ctx = await browser.newContext({ ...phone });
  const log = [];
  const p = await openGame(ctx, `${server.url}?autoplay&test-level=${level}&frames=600`, log);
  await p.waitForFunction(() => window.bqExitCode !== undefined, null, { timeout: 300000 });
  const line = log.find((m) => /^frame time: /.test(m.text));
  const fps = line ? line.text.match(/([\d.]+) fps/)[1] : '?';
  console.log(`phone_fps_level${level + 1} ${fps}`);
  await ctx.close();
}
await browser.close();
await server.close();
