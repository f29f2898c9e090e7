// The web page in headless Chromium, driven with keys as a person would,
// each screen compared with the headless console's for the same keys (the
// same seed, the time fixed); the picture's pixels against the glyphs and
// the PC's colours; the pace against the store count; the keys the browser
// must not act on; pastes; the text copy; the end and a new run.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const zw = require('./zot_web_support.js');

let env;
before(async () => { env = await zw.start(); });
after(async () => { if (env) await env.close(); });

// Sends the keys, waits until the page's program waits for a key again,
// and compares its screen, cursor and text copy with the headless run of
// all the keys so far.
async function expect_like_headless(page, so_far, what, options = {}) {
  await zw.until_waiting(page);
  const want = zw.headless(so_far, options);
  assert.equal(want.how, 'waiting', `${what}: the headless run waits for a key`);
  const got = await zw.page_screen(page);
  assert.equal(zw.screen_difference(got.bytes, want.bytes), '', `${what}: the screens differ`);
  assert.deepEqual([got.col, got.row], [want.col, want.row], `${what}: the cursor`);
  // The text copy has the screen's text, its frames, shades and blocks blank.
  const text = await page.evaluate(() => window.zot_page_state.text());
  assert.deepEqual(text, want.text.map((line) => line.replace(/[\u2500-\u25a0]/g, ' ')), `${what}: the text copy`);
  return want;
}

// Presses the keys and compares; returns all the keys so far.
async function step(page, so_far, keys, what, options) {
  await zw.send(page, keys);
  const all = [...so_far, ...keys];
  await expect_like_headless(page, all, what, options);
  return all;
}

const to_menu = [{ press: 'Enter' }];  // no name: the tour says Friend

test('the title and the name prompt, then the name typed and edited', async () => {
  const page = await zw.open_page(env);
  let keys = [];
  await expect_like_headless(page, keys, 'the title');
  keys = await step(page, keys, [{ type: 'Adx' }, { press: 'Backspace' }, { type: 'a' }], 'typed, one rubbed out');
  keys = await step(page, keys, [{ press: 'Home' }, { press: 'Delete' }, { type: 'Zo' }, { char: 'ë', code: 137 }],
                    'edited at the start, with a letter of code page 437');
  keys = await step(page, keys, [{ press: 'Insert' }, { press: 'ArrowLeft' }, { type: 'e' }, { press: 'End' }],
                    'overwritten in the other mode');
  assert.deepEqual(page.zot_errors, []);
  await page.close();
});

test('the menu with the bar moved, and a demonstration', async () => {
  const page = await zw.open_page(env);
  let keys = await step(page, [], to_menu, 'the menu');
  keys = await step(page, keys, [...zw.down(3), { press: 'ArrowUp' }], 'the bar moved');
  keys = await step(page, keys, [...zw.down(2), { press: 'Enter' }], 'the fill demonstration\'s page');
  keys = await step(page, keys, [{ type: 'x' }], 'the fill demonstration');
  assert.deepEqual(page.zot_errors, []);
  await page.close();
});

test('the mouse: a click chooses a menu item, and a click closes its page', async () => {
  const page = await zw.open_page(env);
  let keys = await step(page, [], to_menu, 'the menu');
  const menu = zw.headless(keys).text;
  const row = menu.findIndex((line) => line.includes('Fill() Demo')) + 1;
  assert.ok(row > 0, 'the menu shows the fill item');
  const col = menu[row - 1].indexOf('Fill() Demo') + 3;
  keys = await step(page, keys, [{ click: [row, col] }], 'the fill demonstration\'s page, chosen by a click');
  keys = await step(page, keys, [{ click: [1, 1] }], 'the page closed by a click: the fill demonstration');
  assert.deepEqual(page.zot_errors, []);
  await page.close();
});

// ---- The picture ----

// The PC's 16 colours.
const palette = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
                 0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];

// Compares a screenshot of the screen canvas, as Chromium shows it, pixel
// for pixel with the cells drawn from the glyph file and the palette: each
// cell's block must be one of the pictures it may have (a blinking
// character shown or hidden, the cursor on or off), and nothing else.
async function picture_mismatches(page, want) {
  const png = (await page.locator('.zot_screen').screenshot()).toString('base64');
  return page.evaluate(async ({ png, screen, cursor, palette }) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const img = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const g = new Uint8Array(await (await fetch('zot_vga_9x16.bin')).arrayBuffer());
    const w = g[0], h = g[1], row_bytes = (w + 7) >> 3;
    // Each device pixel of a cell shows the glyph pixel the page maps it to.
    const { cw, ch, col_of, line_of } = window.zot_page_state.geometry();
    if (img.width !== 80 * cw || img.height !== 25 * ch)
      return { bad: [`the picture is ${img.width} x ${img.height}, not 80 x 25 cells of ${cw} x ${ch}`] };
    const c = new OffscreenCanvas(img.width, img.height).getContext('2d');
    c.drawImage(img, 0, 0);
    const data = c.getImageData(0, 0, img.width, img.height).data;
    const bit = (ch, line, col) => (g[2 + (ch * h + line) * row_bytes + (col >> 3)] >> (7 - (col & 7))) & 1;
    const bad = [];
    const seen = new Set();
    const blinking = { shown: 0, hidden: 0 };
    for (let cell = 0; cell < 2000; cell++) {
      const code = screen[2 * cell], at = screen[2 * cell + 1];
      const x0 = (cell % 80) * cw, y0 = Math.floor(cell / 80) * ch;
      const fg = palette[at & 15], bg = palette[(at >> 4) & 7];
      const at_cursor = cell === (cursor[1] - 1) * 80 + (cursor[0] - 1);
      // The pictures the cell may have: blink shown or hidden, cursor on or off.
      const ok = [];
      for (const hidden of (at & 0x80) ? [false, true] : [false])
        for (const with_cursor of at_cursor ? [false, true] : [false]) ok.push({ hidden, with_cursor });
      let first_wrong = '';
      const matches = ok.filter(({ hidden, with_cursor }) => {
        for (let y = 0; y < ch; y++) {
          const line = line_of[y];
          const cursor_line = with_cursor && (line === h - 3 || line === h - 2);
          for (let x = 0; x < cw; x++) {
            const on = cursor_line || bit(code, line, col_of[x]);
            const want = on ? (cursor_line || !hidden ? fg : bg) : bg;
            const p = ((y0 + y) * img.width + x0 + x) * 4;
            const got = (data[p] << 16) | (data[p + 1] << 8) | data[p + 2];
            if (got !== want) {
              first_wrong = `pixel ${x},${y} of the cell is ${got.toString(16)}, not ${want.toString(16)}`;
              return false;
            }
          }
        }
        return true;
      });
      if (matches.length === 0 && bad.length < 5)
        bad.push(`row ${Math.floor(cell / 80) + 1} col ${cell % 80 + 1}: ${first_wrong}`);
      // A colour counts as checked where the cell's only picture shows it;
      // a blinking character, as shown or hidden.
      if (matches.length === 1) {
        let inked = false;
        for (let line = 0; line < h; line++) for (let col = 0; col < w; col++) inked = inked || !!bit(code, line, col);
        if (inked && !matches[0].hidden) seen.add(at & 15);
        seen.add((at >> 4) & 7);
        if (inked && (at & 0x80)) blinking[matches[0].hidden ? 'hidden' : 'shown']++;
      }
    }
    return { bad, cell: [cw, ch], colours: [...seen].sort((a, b) => a - b), blinking };
  }, { png, screen: [...want.bytes], cursor: [want.col, want.row], palette });
}

test('the picture: the glyphs and the 16 colours exactly, at 4:3 and with square pixels', async () => {
  for (const [pixels, width, height] of [['square', 1600, 1000], ['4:3', 1600, 1000], ['4:3', 1000, 700]]) {
    const page = await zw.open_page(env, { width, height, query: { pixels } });
    // The second fill of the tour has characters in every colour.
    const fill = [...zw.down(4), { press: 'Enter' }, { type: 'x' }];
    const keys = [...to_menu, ...fill, { press: 'Escape' }, ...fill];
    await zw.send(page, keys);
    const want = await expect_like_headless(page, keys, `the fill demonstration, twice (${pixels}, ${width} x ${height})`);
    const r = await picture_mismatches(page, want);
    assert.deepEqual(r.bad, [], `${pixels}: cells whose pixels are not their glyph in their colours`);
    const [cw, ch] = r.cell;
    if (pixels === 'square') assert.deepEqual([cw % 9, ch % 16, cw / 9], [0, 0, ch / 16], `square pixels: ${r.cell}`);
    else assert.ok(Math.abs((80 * cw) / (25 * ch) - 4 / 3) < 0.03, `4:3 at ${width} x ${height}: cells of ${r.cell}`);
    assert.deepEqual(r.colours, [...Array(16).keys()], 'every colour of the palette was on the screen to be checked');
    await page.close();
  }
});

// A chart of every code in every colour, put on the screen as the program
// would have put it: the glyphs of all 256 codes, the 16 colours on the 8
// backgrounds, blinking shown and hidden.
test('every glyph in every colour, and blinking characters shown, then hidden', async () => {
  const page = await zw.open_page(env, { width: 900, height: 700, query: { pixels: 'square' } });
  const chart = Buffer.alloc(4000);
  for (let cell = 0; cell < 2000; cell++) {
    chart[2 * cell] = cell % 256;
    chart[2 * cell + 1] = (cell * 37 + (cell >> 8)) % 256;
  }
  await page.evaluate((bytes) => window.zot_page_state.show_cells(bytes), [...chart]);
  const [col, row] = await page.evaluate(() => window.zot_page_state.cursor());
  const want = { bytes: chart, col, row };
  // Pictures until both halves of the blink have been seen (a picture takes
  // a while to make, so one may miss the other half), each checked whole.
  const phases = new Set();
  for (let shot = 0; shot < 12 && phases.size < 2; shot++) {
    if (shot) {
      const seen = phases.has('shown');
      await page.waitForFunction((b) => window.zot_page_state.blink_on() !== b, seen, { timeout: zw.patience_ms });
    }
    const r = await picture_mismatches(page, want);
    assert.deepEqual(r.bad, [], 'cells whose pixels are not their glyph in their colours');
    assert.deepEqual(r.colours, [...Array(16).keys()], 'every colour was on the screen to be checked');
    assert.ok(r.blinking.shown + r.blinking.hidden > 500, `blinking characters: ${JSON.stringify(r.blinking)}`);
    assert.ok(r.blinking.shown === 0 || r.blinking.hidden === 0,
              `the screen blinks as one: ${JSON.stringify(r.blinking)}`);
    phases.add(r.blinking.shown > 0 ? 'shown' : 'hidden');
  }
  assert.deepEqual([...phases].sort(), ['hidden', 'shown']);
  await page.close();
});

// ---- The pace ----

// The stores a demonstration makes take their time on the colour display:
// 63.695 us each. Never faster; slower only where the machine falls behind,
// so a slow measurement is made again (up to three times).
test('the fill demonstration keeps the colour display\'s pace within 1%', async () => {
  const line_ms = 0.063695;
  const ratios = [];
  for (let attempt = 0; attempt < 3; attempt++) {
    const page = await zw.open_page(env);
    await zw.send(page, [...to_menu]);
    await zw.until_waiting(page);
    await zw.send(page, [...zw.down(4), { press: 'Enter' }]);
    await zw.until_waiting(page);
    const s0 = await page.evaluate(() => window.zot_page_state.stores());
    await zw.send(page, [{ type: 'x' }]);
    await zw.until_waiting(page);
    const s1 = await page.evaluate(() => window.zot_page_state.stores());
    const t = await page.evaluate(() => window.zot_page_state.times());
    await page.close();
    const ratio = (t.idle_ms - t.last_key_ms) / ((s1 - s0) * line_ms);
    ratios.push(ratio.toFixed(4));
    assert.ok(s1 - s0 > 20000, `the demonstration made ${s1 - s0} stores`);
    assert.ok(ratio > 0.99, `faster than the display: ${ratio}`);
    if (ratio < 1.01) return;
  }
  assert.fail(`slower than the display by more than 1% three times: ${ratios.join(', ')}`);
});

// A program that polls kbhit without drawing: the page stays its own, and
// the key comes, only because kbhit gives the page its turn.
test('a key reaches a program that polls for it without drawing', async () => {
  const page = await env.browser.newPage({ viewport: { width: 1000, height: 700 } });
  await page.goto(`${env.base}?run=zot_polling`);
  const row_says = (row, s) => page.waitForFunction(([r, t]) => window.zot_page_state &&
      window.zot_page_state.running && window.zot_page_state.text()[r - 1].includes(t), [row, s],
      { timeout: zw.patience_ms });
  await row_says(1, 'Polling for a key');
  await page.keyboard.press('F7');
  await zw.until_waiting(page);
  await row_says(2, 'A key came: 321');
  await page.close();
});

// getkey_within gives the page its turn while it waits, so a key comes to
// it; end_console leaves the picture and lets the program's printing show
// under it; the next store takes the screen again.
test('a bounded wait takes a key, and the screen given back shows the printing', async () => {
  const page = await env.browser.newPage({ viewport: { width: 1000, height: 700 } });
  await page.goto(`${env.base}?run=zot_within`);
  const row_says = (row, s) => page.waitForFunction(([r, t]) => window.zot_page_state &&
      window.zot_page_state.running && window.zot_page_state.text()[r - 1].includes(t), [row, s],
      { timeout: zw.patience_ms });
  await row_says(1, 'Waited 2');
  await page.keyboard.press('F7');
  await row_says(2, 'A key came: 321');
  await page.waitForFunction(() => document.querySelector('.zot_output').textContent.includes('given back after'),
                             null, { timeout: zw.patience_ms });
  await row_says(3, 'Taken again');
  await zw.until_waiting(page);
  await page.close();
});

// The storm and then the pile poll kbhit between their windows and read no
// key otherwise. Unstopped, the pile goes on until the heap is full, past #200.
test('a key stops the window storm, and another the pile', async () => {
  const page = await zw.open_page(env);
  await zw.send(page, [...to_menu]);
  await zw.until_waiting(page);
  await zw.send(page, [...zw.down(6), { press: 'Enter' }, { type: 'xx' }]);
  const row_24_says = (s) => page.waitForFunction((t) => window.zot_page_state.text()[23].includes(t), s,
                                                  { timeout: zw.patience_ms });
  await row_24_says('next newwin() demo screen');
  await zw.send(page, [{ type: 's' }]);
  await row_24_says('remove all the windows');
  await page.evaluate(() => {
    window.zot_pile = 0;
    setInterval(() => {
      for (const n of window.zot_page_state.text().join('').match(/#[0-9]+/g) || [])
        window.zot_pile = Math.max(window.zot_pile, Number(n.slice(1)));
    }, 5);
  });
  await page.waitForFunction(() => window.zot_pile >= 20, null, { timeout: zw.patience_ms });
  await zw.send(page, [{ type: 'x' }]);
  await zw.until_waiting(page);
  const text = await page.evaluate(() => window.zot_page_state.text());
  assert.match(text[23], /Select a demo/, 'back at the menu');
  const pile = await page.evaluate(() => window.zot_pile);
  assert.ok(pile < 60, `the pile stopped at #${pile}`);
  await page.close();
});

// ---- The end ----

test('ESC at the menu: the closing message, then the end with status 0, and a new run', async () => {
  const page = await zw.open_page(env);
  let keys = await step(page, [], to_menu, 'the menu');
  keys = await step(page, keys, [{ press: 'Escape' }], 'the closing message');
  await zw.send(page, [{ type: 'x' }]);
  keys.push({ type: 'x' });
  assert.equal(await zw.until_ended(page), 0);
  const want = zw.headless(keys);
  assert.deepEqual([want.how, want.status], ['returned', 0]);
  assert.equal(zw.screen_difference((await zw.page_screen(page)).bytes, want.bytes), '', 'the last screen stays');
  assert.match(await page.textContent('.zot_message'), /ended with status 0/);
  // Keys now are the page's: the button takes Enter.
  await page.keyboard.press('Enter');
  await expect_like_headless(page, [], 'the title again');
  await page.close();
});

test('ESC at the prompt ends the program with status 1', async () => {
  const page = await zw.open_page(env);
  await zw.send(page, [{ press: 'Escape' }]);
  assert.equal(await zw.until_ended(page), 1);
  const want = zw.headless([{ press: 'Escape' }]);
  assert.deepEqual([want.how, want.status], ['exit', 1]);
  assert.equal(zw.screen_difference((await zw.page_screen(page)).bytes, want.bytes), '');
  assert.match(await page.textContent('.zot_message'), /ended with status 1/);
  await page.click('.zot_again');
  await expect_like_headless(page, [], 'the title again');
  await page.close();
});

test('the examples run in the page as on the headless console', async () => {
  for (const [run, args, keys] of [
    ['hello', [], []],
    ['form', [], [{ type: 'Ada' }, { press: 'Tab' }]],
    ['picker', ['Red', 'Green', 'Blue'], [{ press: 'ArrowDown' }]],
  ]) {
    const page = await zw.open_page(env, { run, args });
    await zw.send(page, keys);
    await expect_like_headless(page, keys, run, { run, args });
    await zw.send(page, [{ press: 'Enter' }]);
    const want = zw.headless([...keys, { press: 'Enter' }], { run, args });
    if (want.how !== 'waiting') assert.equal(await zw.until_ended(page), want.status, `${run}'s status`);
    await page.close();
  }
});

// ---- Keys ----

test('the browser does not act on the keys the program takes, and keeps its own', async () => {
  const page = await zw.open_page(env);
  await page.evaluate(() => {
    window.zot_prevented = [];
    window.addEventListener('keydown', (e) => window.zot_prevented.push([e.key, e.defaultPrevented]));
  });
  const taken = ['Tab', 'Shift+Tab', 'F1', 'F5', 'F12', 'Backspace', 'ArrowDown', 'PageDown', 'Home', 'Alt+KeyF',
                 'Alt+Digit1', 'Control+KeyR', 'Escape'];
  const kept = ['Control+KeyC', 'Control+KeyV', 'Control+KeyL', 'Shift'];
  for (const k of [...kept, ...taken]) await page.keyboard.press(k);
  const seen = await page.evaluate(() => window.zot_prevented);
  const prevented = seen.filter(([, p]) => p).length;
  // Ctrl, Alt and Shift alone come as keys of their own, never prevented.
  assert.equal(prevented, taken.length, JSON.stringify(seen));
  const browsers = ['c', 'v', 'l', 'Control', 'Shift', 'Alt'];
  for (const [key, p] of seen) if (browsers.includes(key)) assert.equal(p, false, key);
  await page.close();
});

test('a paste goes in as typed, cut as on the terminal, and ESC after it still counts', async () => {
  const page = await zw.open_page(env);
  const paste = (text) => page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
  }, text);
  await paste('Grace\r\nHopper');
  // The line end is Enter: the name is taken, the rest goes to the pages that follow.
  await expect_like_headless(page, [{ type: 'Grace' }, { press: 'Enter' }, { type: 'Hopper' }], 'a pasted line');
  await page.close();

  const again = await zw.open_page(env);
  const long = 'abcdefghijklmnopqrstuvwxyz'.repeat(40);
  await again.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    document.activeElement.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true }));
  }, long);
  // 128 keys wait at most, 16 of them kept for typing.
  await expect_like_headless(again, [{ type: long.slice(0, 112) }], 'a long paste');
  await zw.send(again, [{ press: 'Escape' }]);
  assert.equal(await zw.until_ended(again), 1);
  await again.close();
});

// ---- For screen readers ----

test('the help line and the rows that change are read out', async () => {
  const page = await zw.open_page(env);
  assert.match(await page.evaluate(() => window.zot_page_state.said()), /Enter your name now/);
  await zw.send(page, to_menu);
  await expect_like_headless(page, to_menu, 'the menu');
  const said = await page.evaluate(() => window.zot_page_state.said());
  assert.equal(said.split('\n')[0], 'Select a demo to view or press ESC to Quit.');
  assert.match(said, /Choose Your Poison/);
  assert.equal(await page.getAttribute('.zot_said', 'aria-live'), 'polite');
  assert.equal(await page.getAttribute('.zot_screen', 'aria-hidden'), 'true');
  await page.close();
});
