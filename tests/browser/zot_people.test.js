// The page as people use it: what a screen reader finds in Chromium's
// accessibility tree (the text copy in screen order without drawing
// characters, and what is announced at each wait for a key), the screen
// when the keys go elsewhere and after the end, the screen's proportions
// and place in the window, and text that comes without key events.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const zw = require('./zot_web_support.js');

let env;
before(async () => { env = await zw.start(); });
after(async () => { if (env) await env.close(); });

// From the accessibility tree: the text of the polite live region, and the
// lines of the text screen, each as the tree has them.
async function accessible(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  await cdp.detach();
  const by_id = new Map(nodes.map((n) => [n.nodeId, n]));
  const texts = (n) => {
    if (!n) return [];
    if (n.role && n.role.value === 'StaticText') return [n.name ? n.name.value : ''];
    return (n.childIds || []).flatMap((id) => texts(by_id.get(id)));
  };
  const lives = nodes.filter((n) => (n.properties || []).some((p) => p.name === 'live' && p.value.value === 'polite'));
  assert.equal(lives.length, 1, 'one polite live region');
  const screen = nodes.find((n) => n.name && /^The screen of /.test(n.name.value));
  return { said: texts(lives[0]).join('\n'), lines: texts(screen) };
}

const drawing = /[\u2500-\u25a0]/;

async function said_after(page, keys) {
  await zw.send(page, keys);
  await zw.until_waiting(page);
  return (await accessible(page)).said;
}

test('a screen reader: the rows without drawing, and what changed at each wait for a key', async () => {
  const page = await zw.open_page(env);
  // The name prompt.
  let ax = await accessible(page);
  assert.match(ax.said, /^Enter your name now\. {1,2}Press ESC to exit\./, 'the help line first');
  assert.match(ax.said, /Please enter your name here/);
  assert.equal(ax.lines.length, 25, `the screen's rows: ${JSON.stringify(ax.lines)}`);
  const title = ax.lines.findIndex((l) => l.includes('ZOT Screen Stuff Demo'));
  const prompt = ax.lines.findIndex((l) => l.includes('Please enter your name here'));
  assert.ok(title >= 0 && prompt > title, 'the rows in screen order');
  for (const l of ax.lines) assert.doesNotMatch(l, drawing, `a row read with drawing characters: ${l}`);
  assert.doesNotMatch(ax.said, drawing);
  assert.equal(await said_after(page, [{ type: 'Ada' }]), 'Ada', 'the field and its text');
  // The menu: the bar moved twice is the third item, and only that is said.
  assert.match(await said_after(page, [{ press: 'Enter' }]), /Thanks, Ada!|Choose Your Poison/);
  await page.waitForFunction(() => window.zot_page_state.text()[23].includes('Select a demo'), null,
                             { timeout: zw.patience_ms });
  await zw.until_waiting(page);
  const menu = (await accessible(page)).said;
  assert.match(menu, /Select a demo to view or press ESC to Quit\./);
  assert.match(menu, /Run through all the demos/);
  assert.equal(await said_after(page, zw.down(2)), 'Helpline() Demo', 'Down twice: the third item');
  assert.equal(await said_after(page, [{ press: 'ArrowUp' }]), 'Clearscr() Demo', 'Up: the second');
  // A message window: the clearscr() page's text.
  const page_said = await said_after(page, [{ press: 'Enter' }]);
  assert.match(page_said, /\[ clearscr\(\) \]/);
  assert.match(page_said, /clearscr\(int NormColor,int BrightColor,char \*Title\);/);
  assert.doesNotMatch(page_said, drawing);
  // The end.
  await zw.send(page, [{ press: 'Escape' }]);
  await page.waitForFunction(() => window.zot_page_state.text()[23].includes('Select a demo'), null,
                             { timeout: zw.patience_ms });
  assert.match(await said_after(page, [{ press: 'Escape' }]), /Okay, we're all done for now/);
  await zw.send(page, [{ type: 'x' }]);
  assert.equal(await zw.until_ended(page), 0);
  await page.waitForFunction(() => /has ended/.test(window.zot_page_state.said()), null, { timeout: zw.patience_ms });
  assert.equal((await accessible(page)).said, 'zotdemo has ended with status 0.');
  await page.close();
});

// ---- Focus and the end ----

const cursor_class = (page) => page.evaluate(() => document.querySelector('.zot_cursor').className);

// The cursor's classes over three of its blink periods.
async function cursor_over_a_while(page) {
  await page.evaluate(() => {
    window.zot_classes = new Set([document.querySelector('.zot_cursor').className]);
    new MutationObserver(() => window.zot_classes.add(document.querySelector('.zot_cursor').className))
      .observe(document.querySelector('.zot_cursor'), { attributes: true, attributeFilter: ['class'] });
  });
  const t0 = await page.evaluate(() => performance.now());
  await page.waitForFunction((t) => performance.now() > t + 6 * 8 * 262 * 0.063695, t0, { timeout: zw.patience_ms });
  return page.evaluate(() => [...window.zot_classes].sort());
}

test('with the keys elsewhere the cursor is hollow and steady and the status line says so; after the end, none', async () => {
  const page = await zw.open_page(env);
  const animation = () => page.evaluate(() => getComputedStyle(document.querySelector('.zot_cursor')).animationName);
  assert.equal(await animation(), 'zot_cursor_blink', 'focused: it blinks');
  const focused = await page.locator('.zot_screen').screenshot();
  await page.evaluate(() => document.querySelector('nav a').focus());
  await page.waitForFunction(() => !window.zot_page_state.focused, null, { timeout: zw.patience_ms });
  assert.match(await page.textContent('.zot_status'), /Not typing/);
  assert.deepEqual(await cursor_over_a_while(page), ['zot_cursor zot_away'], 'elsewhere: hollow');
  assert.equal(await animation(), 'none', 'elsewhere: steady');
  const away = await page.screenshot({ clip: await page.locator('.zot_frame').boundingBox() });
  assert.notDeepEqual(away, focused, 'the screen shows that the keys go elsewhere');
  // A click gives the screen the keys again.
  const box = await page.locator('.zot_screen').boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + 5);
  await page.waitForFunction(() => window.zot_page_state.focused, null, { timeout: zw.patience_ms });
  assert.doesNotMatch(await page.textContent('.zot_status'), /Not typing/);
  assert.doesNotMatch(await cursor_class(page), /zot_away/);
  assert.equal(await animation(), 'zot_cursor_blink', 'blinking again');
  await zw.send(page, [{ press: 'Escape' }]);
  assert.equal(await zw.until_ended(page), 1);
  assert.match(await cursor_class(page), /zot_gone/);
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('.zot_cursor')).display), 'none');
  assert.doesNotMatch(await page.textContent('.zot_status'), /Not typing/);
  await page.close();
});

// ---- Proportions and place ----

test('the screen is 4:3 (or square pixels), centred, and uses most of the window', async () => {
  for (const [pixels, width, height, aspect] of [['4:3', 1280, 800, 4 / 3], ['4:3', 1920, 1080, 4 / 3],
                                                 ['4:3', 800, 1000, 4 / 3], ['square', 1280, 800, 1.8],
                                                 ['too low for 4:3', 1000, 600, 720 / 450]]) {
    const what = `${pixels} in ${width} x ${height}`;
    const page = await zw.open_page(env, { width, height, query: { pixels: pixels === 'square' ? 'square' : '4:3' } });
    const [screen, room] = await page.evaluate(() => [document.querySelector('.zot_screen').getBoundingClientRect(),
                                                      document.querySelector('.zot_room').getBoundingClientRect()]
      .map((r) => ({ left: r.left, top: r.top, width: r.width, height: r.height })));
    if (pixels === 'too low for 4:3') {
      // Between square pixels and 4:3, as tall as the room lets it be, all of it seen.
      assert.ok(screen.width === 720 && screen.height >= 400 && screen.height <= room.height, `${what}: ${JSON.stringify(screen)}`);
      await page.close();
      continue;
    }
    assert.ok(Math.abs(screen.width / screen.height - aspect) < 0.03 * aspect, `${what}: ${JSON.stringify(screen)}`);
    const left = screen.left - room.left, right = room.left + room.width - screen.left - screen.width;
    const top = screen.top - room.top, bottom = room.top + room.height - screen.top - screen.height;
    assert.ok(Math.abs(left - right) <= 2 && Math.abs(top - bottom) <= 2, `${what}: centred, ${[left, right, top, bottom]}`);
    const used = Math.max(screen.width / room.width, screen.height / room.height);
    assert.ok(used > (pixels === 'square' ? 0.5 : 0.85), `${what}: uses ${used.toFixed(2)} of the room`);
    await page.close();
  }
});

// ---- Text without key events ----

test('text from input events alone (an input method, an on-screen keyboard) reaches the program as typed', async () => {
  const page = await zw.open_page(env, { run: 'zot_echo' });
  await page.keyboard.insertText('Zoë€!');
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Input.imeSetComposition', { text: 'e', selectionStart: 1, selectionEnd: 1 });
  await cdp.send('Input.imeSetComposition', { text: 'é', selectionStart: 1, selectionEnd: 1 });
  await cdp.send('Input.insertText', { text: 'é' });
  await cdp.detach();
  await zw.until_waiting(page);
  const text = await page.evaluate(() => window.zot_page_state.text());
  assert.deepEqual(text.slice(1).join('').trim().split(/\s+/).map(Number), [90, 111, 137, 33, 130],
                   'Z o ë ! é: the euro sign has no code page 437 code');
  await page.close();
});
