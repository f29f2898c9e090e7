// The web page's figures (bash scripts/web.sh bench): the tour's module as
// a static host sends it, the time from navigation to the first picture, the
// pace of the fill demonstration against its store count, and how busy the
// page's thread is while the tour waits at the menu. Prints what it measured,
// then one line per figure, "ratio NAME VALUE", as scripts/bench.sh does:
//   web_module_gzip_vs_64KB         zotdemo.wasm and zotdemo.js, gzip -9
//   web_first_picture_vs_250ms      the median of 5 fresh loads
//   web_pace                        the fill's time / its stores x 63.695 us
//   web_idle_busy_vs_1pct           the thread's busy share over 5 s at the menu
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const zw = require('../tests/browser/zot_web_support.js');

const line_ms = 0.063695;

function median(v) {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

function module_bytes() {
  let raw = 0, packed = 0;
  for (const name of ['zotdemo.wasm', 'zotdemo.js']) {
    const data = fs.readFileSync(path.join(zw.site(), name));
    raw += data.length;
    packed += zlib.gzipSync(data, { level: 9 }).length;
  }
  return { raw, packed };
}

async function first_picture(env) {
  const times = [];
  for (let i = 0; i < 5; i++) {
    const page = await zw.open_page(env);
    times.push(await page.evaluate(() => window.zot_page_state.times().first_picture_ms));
    await page.close();
  }
  return times;
}

async function fill_pace(env) {
  const page = await zw.open_page(env);
  await zw.send(page, [{ press: 'Enter' }]);
  await zw.until_waiting(page);
  await zw.send(page, [...zw.down(4), { press: 'Enter' }]);
  await zw.until_waiting(page);
  const s0 = await page.evaluate(() => window.zot_page_state.stores());
  await zw.send(page, [{ type: 'x' }]);
  await zw.until_waiting(page);
  const s1 = await page.evaluate(() => window.zot_page_state.stores());
  const t = await page.evaluate(() => window.zot_page_state.times());
  await page.close();
  const elapsed = t.idle_ms - t.last_key_ms;
  return { stores: s1 - s0, elapsed, ratio: elapsed / ((s1 - s0) * line_ms) };
}

// The page's main thread at the menu, from Chromium's own task accounting.
async function idle_busy(env) {
  const page = await zw.open_page(env);
  await zw.send(page, [{ press: 'Enter' }]);
  await zw.until_waiting(page);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async (name) => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value;
  const busy0 = await metric('TaskDuration'), wall0 = await metric('Timestamp');
  await new Promise((resolve) => setTimeout(resolve, 5000));
  const busy1 = await metric('TaskDuration'), wall1 = await metric('Timestamp');
  await page.close();
  return (busy1 - busy0) / (wall1 - wall0);
}

(async () => {
  const env = await zw.start();
  try {
    const size = module_bytes();
    console.log(`module: ${size.raw} bytes, ${size.packed} compressed (zotdemo.wasm and zotdemo.js)`);
    const firsts = await first_picture(env);
    console.log(`first picture: ${firsts.map((t) => t.toFixed(1)).join(', ')} ms after navigation`);
    const pace = await fill_pace(env);
    console.log(`fill: ${pace.stores} stores in ${pace.elapsed.toFixed(1)} ms, ${pace.ratio.toFixed(4)} of their time`);
    const busy = await idle_busy(env);
    console.log(`at the menu: the page's thread busy ${(100 * busy).toFixed(3)}% of 5 s`);
    console.log(`ratio web_module_gzip_vs_64KB ${(size.packed / 65536).toFixed(3)}`);
    console.log(`ratio web_first_picture_vs_250ms ${(median(firsts) / 250).toFixed(3)}`);
    console.log(`ratio web_pace ${pace.ratio.toFixed(4)}`);
    console.log(`ratio web_idle_busy_vs_1pct ${(busy / 0.01).toFixed(3)}`);
  } finally {
    await env.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
