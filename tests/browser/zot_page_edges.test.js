// The page at its edges, with zot_echo (a program that shows every code it
// gets): arguments that do not fit, keys composed from dead keys and the
// control keys of punctuation, pastes larger than the page's buffer, the
// ways a program ends, a change of the screen's pixel ratio, wheels of any
// step and a program that prints much.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const zw = require('./zot_web_support.js');

let env;
before(async () => { env = await zw.start(); });
after(async () => { if (env) await env.close(); });

// The codes zot_echo has shown, once it waits again.
async function codes(page) {
  await zw.until_waiting(page);
  const text = await page.evaluate(() => window.zot_page_state.text());
  return text.slice(1).join('').trim().split(/\s+/).filter(Boolean).map(Number);
}

const message = (page) => page.evaluate(() => window.zot_page_state.message());

// ---- Arguments ----

test('arguments reach main whole, or the program is not run and the page says why', async () => {
  const cases = [
    // URL arguments after zot_echo's own name; what main sees, or null when refused.
    [['args', 'a', 'bc'], 'argc 4 lengths 8 4 1 2'],
    [['args', 'x'.repeat(4081)], 'argc 3 lengths 8 4 4081'],  // the buffer exactly full
    [['args', 'x'.repeat(4082)], null],
    [['args', 'x'.repeat(4000), ...Array(200).fill('')], null],
    [['args', ...Array(62).fill('y')], `argc 64 lengths 8 4${' 1'.repeat(62)}`],
    [['args', ...Array(63).fill('y')], null],
    [['args', ...Array(100).fill('')], null],
    [['args', ...Array(3).fill('z'.repeat(2000))], null],
  ];
  for (const [args, want] of cases) {
    const what = `${args.length} arguments, ${args.join('').length} bytes`;
    const page = await zw.load_page(env, { run: 'zot_echo', args });
    if (want === null) {
      await page.waitForFunction(() => window.zot_page_state && (window.zot_page_state.waiting ||
                                 /could not run/.test(window.zot_page_state.message())), null,
                                 { timeout: zw.patience_ms });
      assert.match(await message(page), /could not run: its arguments do not fit/, what);
      assert.equal(await page.evaluate(() => window.zot_page_state.running), false, what);
    } else {
      await zw.until_waiting(page);
      const text = await page.evaluate(() => window.zot_page_state.text());
      assert.equal(text.slice(1).join('').trim(), want, what);
    }
    assert.deepEqual(page.zot_errors, [], what);
    await page.close();
  }
});

// ---- Keys ----

// A key as a layout with dead keys sends it: keydown of the dead key, then
// keydown of the base letter, with the composed character only as the text
// the key inserts.
async function dead_then(page, dead_code, key, code, text) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Dead', code: dead_code });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Dead', code: dead_code });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key, code, text, unmodifiedText: text });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key, code });
  await cdp.detach();
}

test('a dead key and a letter give the composed character, and Ctrl with punctuation its control code', async () => {
  const page = await zw.open_page(env, { run: 'zot_echo' });
  const want = [];
  for (const [dead, key, code, text, pc] of [
    ['Backquote', 'e', 'KeyE', 'ê', 136],
    ['Equal', 'a', 'KeyA', 'á', 160],
    ['Backquote', ' ', 'Space', '^', 94],
    ['BracketLeft', 'u', 'KeyU', 'ü', 129],
  ]) {
    await dead_then(page, dead, key, code, text);
    want.push(pc);
    assert.deepEqual(await codes(page), want, `dead key at ${dead}, then ${code} typing ${text}`);
  }
  for (const [key, pc] of [['Control+BracketLeft', 27], ['Control+Backslash', 28], ['Control+BracketRight', 29],
                           ['Control+Digit6', 30], ['Control+Minus', 31], ['Control+KeyA', 1], ['e', 101]]) {
    await page.keyboard.press(key);
    want.push(pc);
    assert.deepEqual(await codes(page), want, key);
  }
  assert.deepEqual(page.zot_errors, []);
  await page.close();
});

// ---- Pastes ----

async function paste(page, text) {
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData('text/plain', t);
    const target = document.activeElement || document.body;
    target.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

test('a paste keeps its first keys however many bytes come before them', async () => {
  // Cyrillic has no code page 437 codes: the letters are no keys, and the
  // line end and the letters after them are the paste's first keys.
  for (const [text, want] of [
    ['Ж'.repeat(2100) + 'OK', [79, 75]],
    ['Ж'.repeat(1023) + '\r\nA', [13, 65]],
    ['Ж'.repeat(1024) + '\r\nB', [13, 66]],
    ['Ж'.repeat(2047) + '\r\nC', [13, 67]],
    ['😀'.repeat(3000) + 'D', [68]],
    ['x'.repeat(200), Array(112).fill(120)],
  ]) {
    const page = await zw.open_page(env, { run: 'zot_echo' });
    await paste(page, text);
    assert.deepEqual(await codes(page), want, `${text.length} UTF-16 units, ending ${JSON.stringify(text.slice(-4))}`);
    await page.close();
  }
});

// ---- The end ----

test('an exit is reported with its status, a crash as a failure', async () => {
  for (const [how, ended, said] of [
    ['exit', 3, /zot_echo has ended with status 3\./],
    ['abort', null, /zot_echo failed: /],
    ['throw', null, /zot_echo failed: /],
    ['trap', null, /zot_echo failed: /],
  ]) {
    const page = await zw.load_page(env, { run: 'zot_echo', args: [how] });
    await page.waitForFunction(() => window.zot_page_state && window.zot_page_state.running === false &&
                               window.zot_page_state.message() !== '', null, { timeout: zw.patience_ms });
    assert.equal(await page.evaluate(() => window.zot_page_state.ended), ended, how);
    const m = await message(page);
    assert.match(m, said, how);
    assert.doesNotMatch(m, /could not run/, how);
    assert.equal(await page.isVisible('text=Run it again'), true, how);
    await page.close();
  }
});

// ---- The picture's scale ----

// The screen's canvas holds one of its pixels for each device pixel it covers.
const canvas_fits = (page) => page.evaluate(() => {
  const c = document.querySelector('canvas');
  const css = c.getBoundingClientRect();
  const dpr = window.devicePixelRatio;
  return Math.abs(c.width - css.width * dpr) < 1 && Math.abs(c.height - css.height * dpr) < 1;
});

test('a change of the pixel ratio without a resize redraws at the new one', async () => {
  const page = await zw.open_page(env, { run: 'zot_echo', width: 1600, height: 1000, dpr: 2 });
  assert.equal(await canvas_fits(page), true, 'at 2');
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: 1600, height: 1000, deviceScaleFactor: 1.25, mobile: false });
  await page.waitForFunction(() => window.devicePixelRatio === 1.25, null, { timeout: zw.patience_ms });
  await page.waitForFunction(() => {
    const c = document.querySelector('canvas');
    return Math.abs(c.width - c.getBoundingClientRect().width * 1.25) < 1;
  }, null, { timeout: zw.patience_ms }).catch(() => {});
  assert.equal(await canvas_fits(page), true, 'at 1.25');
  await page.close();
});

// ---- The wheel ----

test('the wheel steps by the distance scrolled, not by the events', async () => {
  const down = 515, up = 514;
  for (const [what, events, want] of [
    ['one notch of 100 px', [[100, 0]], [down]],
    ['the same as 50 touchpad events', Array(50).fill([2, 0]), [down]],
    ['three notches at once', [[300, 0]], [down, down, down]],
    ['a notch up', [[-100, 0]], [up]],
    ['3 lines', [[3, 1]], [down]],
    ['a page', [[1, 2]], Array(8).fill(down)],
    ['less than a step', [[40, 0]], []],
  ]) {
    const page = await zw.open_page(env, { run: 'zot_echo' });
    await page.evaluate((evs) => {
      const c = document.querySelector('canvas');
      const r = c.getBoundingClientRect();
      for (const [deltaY, deltaMode] of evs)
        c.dispatchEvent(new WheelEvent('wheel', { deltaY, deltaMode, clientX: r.left + 50, clientY: r.top + 50,
                                                  bubbles: true, cancelable: true }));
    }, events);
    assert.deepEqual(await codes(page), want, what);
    await page.close();
  }
});

// ---- The program's output ----

test('what a program prints is all kept, each line written once', async () => {
  const lines = 3000;
  const page = await env.browser.newPage({ viewport: { width: 1000, height: 700 } });
  // Counts the characters put into the output, however it is done.
  await page.addInitScript(() => {
    window.zot_output_written = 0;
    new MutationObserver((records) => {
      for (const r of records) {
        if (!(r.target instanceof Element ? r.target : r.target.parentElement)?.closest('pre')) continue;
        for (const n of r.addedNodes) window.zot_output_written += n.textContent.length;
        if (r.type === 'characterData') window.zot_output_written += r.target.data.length;
      }
    }).observe(document, { subtree: true, childList: true, characterData: true });
  });
  await page.goto(`${env.base}?run=zot_echo&arg=print&arg=${lines}`);
  await zw.until_waiting(page);
  await page.waitForFunction((n) => document.querySelector('pre').textContent.includes(`line ${n}\n`), lines,
                             { timeout: zw.patience_ms });
  const out = await page.evaluate(() => document.querySelector('pre').textContent);
  const want = Array.from({ length: lines }, (_, i) => `line ${i + 1}\n`).join('');
  assert.equal(out, want, 'every line, in order');
  const written = await page.evaluate(() => window.zot_output_written);
  assert.ok(written <= 2 * want.length, `${written} characters written for ${want.length}`);
  await page.close();
});
