// What the browser tests and benchmarks share: the page's folder served on
// 127.0.0.1, Debian's chromium driven by playwright-core, the page opened
// and waited on, keys sent to it, and the headless console's screen for the
// same keys (keys_to_screen).
//
// scripts/web.sh sets ZOT_WEB_SITE (the page's folder), ZOT_CHROMIUM, and for
// the tests ZOT_KEYS_TO_SCREEN (and ZOT_KEYS_TO_SCREEN_WASM, its WebAssembly
// build, run under node).
'use strict';

const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');
const { serve } = require('../../scripts/web_serve.js');

// The time the tests fix, as the headless tests do: its low 16 bits seed the tour.
const start_time = 1766361600;

// How long anything the page does may take on a loaded machine.
const patience_ms = 120000;

function needed(name) {
  const v = process.env[name];
  if (!v) throw new Error(`${name} is not set: run the tests with bash scripts/web.sh test`);
  return v;
}

// The flags Chromium needs on a machine without a network; as root also
// --no-sandbox, without which it does not start there (playwright passes it
// in any case, but says so only where it must).
function chromium_flags() {
  const flags = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  return flags;
}

// The page's folder served, and a browser; close() ends both.
async function start() {
  const server = await serve(needed('ZOT_WEB_SITE'), 0);
  const browser = await chromium.launch({ executablePath: needed('ZOT_CHROMIUM'), args: chromium_flags() });
  const base = `http://127.0.0.1:${server.address().port}/zot_page.html`;
  return {
    base,
    browser,
    async close() {
      await browser.close();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// A new page on the program, its time fixed, as soon as it has loaded.
async function load_page(env, { run = 'zotdemo', args = [], width = 1000, height = 700, dpr = 1, query = {} } = {}) {
  const page = await env.browser.newPage({ viewport: { width, height }, deviceScaleFactor: dpr });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.zot_errors = errors;
  const q = new URLSearchParams({ run, time: String(start_time), ...query });
  for (const a of args) q.append('arg', a);
  await page.goto(`${env.base}?${q}`);
  return page;
}

// The same, once the program waits for a key.
async function open_page(env, options = {}) {
  const page = await load_page(env, options);
  await until_waiting(page);
  return page;
}

async function until_waiting(page) {
  await page.waitForFunction(() => window.zot_page_state && window.zot_page_state.waiting, null,
                             { timeout: patience_ms, polling: 20 });
}

async function until_ended(page) {
  await page.waitForFunction(() => window.zot_page_state && window.zot_page_state.ended !== null, null,
                             { timeout: patience_ms, polling: 20 });
  return page.evaluate(() => window.zot_page_state.ended);
}

// PC key codes of the keys the tests press, as the other consoles give them.
const ext = 256;
const pc_codes = {
  Enter: 13, Escape: 27, Backspace: 8, Tab: 9, 'Shift+Tab': ext + 15,
  ArrowUp: ext + 72, ArrowDown: ext + 80, ArrowLeft: ext + 75, ArrowRight: ext + 77,
  Home: ext + 71, End: ext + 79, PageUp: ext + 73, PageDown: ext + 81, Insert: ext + 82, Delete: ext + 83,
  F1: ext + 59,
};

// n presses of the down arrow: the menu's bar n items on.
const down = (n) => Array(n).fill({ press: 'ArrowDown' });

// Keys as steps: { type: 'text' } (ASCII), { press: 'Enter' } (a key pressed
// by name), { char: 'ë', code: 137 } (a character and its PC code) or
// { click: [row, col] } (the left button at a cell).
function headless_words(steps) {
  return steps.map((s) => {
    if (s.type !== undefined) return `t:${s.type}`;
    if (s.click !== undefined) return `c:${s.click[0]}:${s.click[1]}`;
    if (s.char !== undefined) return `k:${s.code}`;
    if (!(s.press in pc_codes)) throw new Error(`no PC code for ${s.press}`);
    return `k:${pc_codes[s.press]}`;
  });
}

// A character no US keyboard has, as a keyboard whose layout has it sends
// it: playwright knows only the US layout's keys, so the browser is told
// of the key itself.
async function press_character(page, ch, code) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, code, text: ch, unmodifiedText: ch });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch, code });
  await cdp.detach();
}

// A click of the left button in the middle of a cell of the screen.
async function click_cell(page, row, col) {
  const box = await page.locator('.zot_screen').boundingBox();
  await page.mouse.click(box.x + ((col - 0.5) * box.width) / 80, box.y + ((row - 0.5) * box.height) / 25);
}

async function send(page, steps) {
  for (const s of steps) {
    if (s.type !== undefined) await page.keyboard.type(s.type);
    else if (s.char !== undefined) await press_character(page, s.char, s.key_code || 'KeyE');
    else if (s.click !== undefined) await click_cell(page, s.click[0], s.click[1]);
    else await page.keyboard.press(s.press);
  }
}

// The headless console's run of the program with those keys; later
// [polls, code] queues one more key that kbhit sees only after that many
// polls (the window storm runs until it does).
function headless(steps, { run = 'zotdemo', args = [], wasm = false, later = null } = {}) {
  const words = [run, String(start_time), ...args.map((a) => `a:${a}`), ...headless_words(steps)];
  if (later) words.push(`later:${later[0]}:${later[1]}`);
  const out = wasm
    ? execFileSync(process.execPath, ['--no-experimental-fetch', needed('ZOT_KEYS_TO_SCREEN_WASM'), ...words])
    : execFileSync(needed('ZOT_KEYS_TO_SCREEN'), words);
  // The first line: a program may print after it (picker's choice).
  const d = JSON.parse(out.toString().split('\n')[0]);
  d.bytes = Buffer.from(d.screen, 'hex');
  return d;
}

// What the page's program has on its screen.
async function page_screen(page) {
  const [bytes, cursor] = await page.evaluate(() => [window.zot_page_state.screen(), window.zot_page_state.cursor()]);
  return { bytes: Buffer.from(bytes), col: cursor[0], row: cursor[1] };
}

// The first cells where two screens differ, as text, or '' when they agree.
function screen_difference(got, want) {
  const out = [];
  for (let i = 0; i < 4000 && out.length < 5; i += 2) {
    if (got[i] === want[i] && got[i + 1] === want[i + 1]) continue;
    const cell = i / 2;
    out.push(`row ${Math.floor(cell / 80) + 1} col ${(cell % 80) + 1}: char ${got[i]} attr ${got[i + 1]}, ` +
             `headless char ${want[i]} attr ${want[i + 1]}`);
  }
  return out.join('; ');
}

module.exports = {
  start_time, patience_ms, start, load_page, open_page, until_waiting, until_ended, down, send, headless, page_screen,
  screen_difference, site: () => needed('ZOT_WEB_SITE'),
};
