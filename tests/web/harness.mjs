// What the browser tests and the web figures share: a static server for the
// site, the system's chromium with software WebGL2, a phone profile.
import { chromium, devices } from 'playwright-core';
import { execSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.json': 'application/json',
};

// Serves `site` on an ephemeral port of localhost (a secure context, as service workers need).
export async function serve(site) {
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    let p = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    if (p.endsWith('/')) p += 'index.html';
    const file = path.join(site, path.normalize(p).replace(/^(\.\.[/\\])+/, ''));
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
      res.end(data);
    });
  });
  server.on('connection', (s) => { sockets.add(s); s.on('close', () => sockets.delete(s)); });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://localhost:${server.address().port}/`,
    // The network goes away: the server stops and drops every connection.
    close: () => new Promise((resolve) => { server.close(resolve); for (const s of sockets) s.destroy(); }),
  };
}

// Debian's chromium, never a downloaded one; software WebGL2 through SwiftShader.
export async function launch() {
  let executablePath = '';
  try {
    executablePath = execSync('command -v chromium', { shell: '/bin/sh' }).toString().trim();
  } catch {
    throw new Error('chromium is not installed (scripts/deps web installs it)');
  }
  try {
    return await chromium.launch({
      executablePath, headless: true,
      args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
    });
  } catch (e) {
    throw new Error(`chromium (${executablePath}) cannot start: ${String(e.message).split('\n')[0]}`);
  }
}

// A phone: Pixel 7 (412x915 CSS pixels, touch, mobile user agent).
export const phone = devices['Pixel 7'];
// A tablet held sideways (1138x712 CSS pixels, touch): the boxes stand beside the picture.
export const tablet = devices['Galaxy Tab S4 landscape'];
// A page wider than 21:9 (a desktop browser with a touch screen): the canvas in its middle.
export const widePage = { viewport: { width: 2000, height: 700 }, deviceScaleFactor: 1, hasTouch: true, isMobile: false };

// Opens `url` in a new page of `context` and waits for the game's first frame.
export async function openGame(context, url, log = []) {
  const page = await context.newPage();
  page.on('console', (m) => log.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => log.push({ type: 'pageerror', text: e.message }));
  await page.goto(url);
  await page.waitForFunction(() => window.bqFirstFrame !== undefined || window.bqExitCode !== undefined, null,
                             { timeout: 30000 });
  return page;
}
