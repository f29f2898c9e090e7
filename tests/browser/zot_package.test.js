// The console as a user's own site takes it: a scratch app installs the npm
// package (bash scripts/web.sh pack makes it; ZOT_PACKAGE names it) offline,
// mounts two programs side by side on its own page, and a person drives
// both: each screen gets its own keys and shows what the headless console
// shows for them, and the module leaves no globals behind.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');
const { serve } = require('../../scripts/web_serve.js');
const zw = require('./zot_web_support.js');

const page_html = `<!doctype html>
<html lang="en">
<head><meta charset="utf-8"><title>My two programs</title>
<style>body { background: #222; } .pair { display: flex; gap: 16px; } .pair > div { flex: 1; min-width: 0; }</style>
<script>window.before_zot = Object.getOwnPropertyNames(window);</script>
</head>
<body>
<h1>My two programs</h1>
<div class="pair"><div id="left"></div><div id="right"></div></div>
<script type="module">
import { mount } from './node_modules/zot-console/zot_console.js';
const programs = './node_modules/zot-console/programs/';
window.screens = [
  mount(document.getElementById('left'), { program: programs + 'form.js', time: ${zw.start_time} }),
  mount(document.getElementById('right'), { program: programs + 'picker', args: ['Red', 'Green', 'Blue'],
                                            time: ${zw.start_time}, focus: false }),
];
</script>
</body>
</html>
`;

let app, server, browser;
before(async () => {
  const tarball = process.env.ZOT_PACKAGE;
  if (!tarball) throw new Error('ZOT_PACKAGE is not set: run the tests with bash scripts/web.sh test');
  app = fs.mkdtempSync(path.join(os.tmpdir(), 'zot-app-'));
  fs.writeFileSync(path.join(app, 'package.json'), JSON.stringify({ name: 'my-app', private: true }));
  execFileSync('npm', ['install', '--offline', '--no-audit', '--no-fund', '--loglevel=error', tarball], { cwd: app });
  fs.writeFileSync(path.join(app, 'index.html'), page_html);
  server = await serve(app, 0);
  browser = await chromium.launch({ executablePath: process.env.ZOT_CHROMIUM, args: ['--disable-gpu', ...(process.getuid() === 0 ? ['--no-sandbox'] : [])] });
});
after(async () => {
  if (browser) await browser.close();
  if (server) await new Promise((resolve) => server.close(resolve));
  if (app) fs.rmSync(app, { recursive: true, force: true });
});

const waiting = (page, i) => page.waitForFunction((n) => window.screens && window.screens[n].state.waiting, i,
                                                  { timeout: zw.patience_ms, polling: 20 });

async function same_as_headless(page, i, keys, run, args, what) {
  await waiting(page, i);
  const want = zw.headless(keys, { run, args });
  const got = await page.evaluate((n) => window.screens[n].state.screen(), i);
  assert.equal(zw.screen_difference(Buffer.from(got), want.bytes), '', what);
}

test('two programs from the installed package, on one page, each driven on its own', async () => {
  const page = await browser.newPage({ viewport: { width: 1500, height: 700 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
  const picker = ['Red', 'Green', 'Blue'];
  await same_as_headless(page, 0, [], 'form', [], 'the form, at first');
  await same_as_headless(page, 1, [], 'picker', picker, 'the picker, at first');
  // The first screen has the keys; the second is given them by a click.
  await page.keyboard.type('Ada');
  await same_as_headless(page, 0, [{ type: 'Ada' }], 'form', [], 'the form, typed into');
  const box = await page.locator('#right canvas').boundingBox();
  await page.mouse.click(box.x + 2, box.y + 2);
  await page.keyboard.press('ArrowDown');
  await same_as_headless(page, 1, [{ press: 'ArrowDown' }], 'picker', picker, 'the picker, its bar moved');
  await same_as_headless(page, 0, [{ type: 'Ada' }], 'form', [], 'the form, untouched by the picker\'s key');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.screens[1].state.ended !== null, null, { timeout: zw.patience_ms });
  assert.equal(await page.evaluate(() => window.screens[1].state.ended), zw.headless([{ press: 'ArrowDown' }, { press: 'Enter' }], { run: 'picker', args: picker }).status);
  assert.match(await page.textContent('#right .zot_message'), /picker has ended with status/);
  assert.equal(await page.textContent('#left .zot_message'), '', 'the form runs on');
  // The ended screen taken away: its element is empty again, the other runs on.
  await page.evaluate(() => window.screens[1].unmount());
  assert.equal(await page.evaluate(() => document.getElementById('right').childElementCount), 0);
  const left = await page.locator('#left canvas').boundingBox();
  await page.mouse.click(left.x + 2, left.y + 2);
  await page.keyboard.type('x');
  await same_as_headless(page, 0, [{ type: 'Adax' }], 'form', [], 'the form, after the other screen went');
  const added = await page.evaluate(() => Object.getOwnPropertyNames(window).filter((n) => !window.before_zot.includes(n)));
  assert.deepEqual(added.filter((n) => n !== 'before_zot'), ['screens'], 'globals the module left');
  assert.deepEqual(errors, []);
  await page.close();
});
