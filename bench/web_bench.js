// The web page's figures (bash scripts/web.sh bench): the tour's module as
// a static host sends it, the time from navigation to the first picture, the
// pace of the fill demonstration against its store count, and how busy the
// page's thread is while the tour waits at the menu. Prints what it measured,
// then one line per figure, "ratio NAME VALUE", as scripts/bench.sh does:
//   web_module_gzip_vs_64KB         zotdemo.wasm and zotdemo.js, gzip -9
//   web_first_picture_vs_250ms      the median of 5 fresh loads
//   web_pace                        the fill's time / its stores x 63.695 us
//   web_idle_busy_vs_1pct           the thread's busy share over 5 s at the menu
//   web_idle_cpu_vs_static_page     the whole browser's CPU (every process of
//                                   it, from /proc) at the tour's menu over 10 s,
//                                   less that with a static page, against 1% of
//                                   a core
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

// CPU seconds used so far by every descendant of a process (the browser and
// all it started, below this script), from /proc.
function tree_cpu_s(root) {
  const parent = new Map();
  const used = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^[0-9]+$/.test(d))) {
    let stat;
    try { stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8'); } catch (e) { continue; }
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(pid), Number(f[1]));
    used.set(Number(pid), Number(f[11]) + Number(f[12]));  // utime, stime
  }
  const in_tree = (pid) => {
    for (let p = parent.get(pid) || 0; p > 1; p = parent.get(p) || 0) if (p === root) return true;
    return false;
  };
  let ticks = 0;
  for (const [pid, t] of used) if (in_tree(pid)) ticks += t;
  return ticks / 100;  // USER_HZ
}

// The whole browser's share of a core over 10 s with the page open.
async function tree_share(env, open) {
  const page = await open();
  await new Promise((resolve) => setTimeout(resolve, 2000));  // let loading settle
  const root = process.pid;
  const c0 = tree_cpu_s(root), t0 = performance.now();
  await new Promise((resolve) => setTimeout(resolve, 10000));
  const share = (tree_cpu_s(root) - c0) / ((performance.now() - t0) / 1000);
  await page.close();
  return share;
}

async function idle_cpu(env) {
  const at_menu = () => zw.open_page(env).then(async (page) => {
    await zw.send(page, [{ press: 'Enter' }]);
    await zw.until_waiting(page);
    return page;
  });
  const still = async () => {
    const page = await env.browser.newPage({ viewport: { width: 1000, height: 700 } });
    await page.setContent('<!doctype html><title>still</title><p>A page that does nothing.</p>');
    return page;
  };
  const menu = [], plain = [];
  for (let i = 0; i < 2; i++) {
    plain.push(await tree_share(env, still));
    menu.push(await tree_share(env, at_menu));
  }
  return { menu: Math.min(...menu), plain: Math.min(...plain) };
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
    const cpu = await idle_cpu(env);
    console.log(`the whole browser: ${(100 * cpu.menu).toFixed(2)}% of a core at the menu, ` +
                `${(100 * cpu.plain).toFixed(2)}% with a static page (the least of 2 runs of 10 s each)`);
    console.log(`ratio web_idle_cpu_vs_static_page ${((cpu.menu - cpu.plain) / 0.01).toFixed(3)}`);
  } finally {
    await env.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
