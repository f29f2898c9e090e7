// The headless console built for WebAssembly (a 32-bit machine) shows every
// screen as the one built for this machine does: the same draws, the same
// heap, so the window pile after the storm stops at the same window. Each
// run, keys_to_screen natively and under node, must agree byte for byte.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const zw = require('./zot_web_support.js');

const down = zw.down;
// From the menu to the window demonstration, through its two pages.
const to_storm = [...down(6), { press: 'Enter' }, { type: 'xx' }];

const runs = [
  ['the title', []],
  ['the menu', [{ press: 'Enter' }]],
  ['the fill demonstration', [{ press: 'Enter' }, ...down(4), { press: 'Enter' }, { type: 'x' }]],
  ['the attribute demonstration', [{ press: 'Enter' }, ...down(5), { press: 'Enter' }, { type: 'xx' }]],
];

for (const [what, keys] of runs) {
  test(`${what}: the same screen under WebAssembly`, () => {
    const native = zw.headless(keys);
    const wasm = zw.headless(keys, { wasm: true });
    assert.equal(zw.screen_difference(wasm.bytes, native.bytes), '');
    const rest = (d) => ({ col: d.col, row: d.row, how: d.how, status: d.status, heap: d.heap });
    assert.deepEqual(rest(wasm), rest(native));
  });
}

// The pile grows until the heap has no room for another window: where a
// window record counted its own size, the 32-bit pile went further.
for (const [name, storm_windows] of [['', 5], ['Ada', 1], ['Abcdefghijklmnopqrstuvwxyz0123', 3]]) {
  test(`the pile after ${storm_windows} storm windows for "${name || 'Friend'}" stops at the same window`, () => {
    const words = [{ type: name }, { press: 'Enter' }, ...to_storm];
    const native = zw.headless(words, { later: [storm_windows, 's'.charCodeAt(0)] });
    const wasm = zw.headless(words, { later: [storm_windows, 's'.charCodeAt(0)], wasm: true });
    assert.equal(native.how, 'waiting');
    const numbers = (d) => d.text.join('\n').match(/#[0-9]+/g).map((n) => Number(n.slice(1)));
    assert.ok(Math.max(...numbers(native)) > 20, 'the pile is up');
    assert.equal(Math.max(...numbers(wasm)), Math.max(...numbers(native)), 'the top window\'s number');
    assert.equal(wasm.heap, native.heap);
    assert.equal(zw.screen_difference(wasm.bytes, native.bytes), '');
  });
}
