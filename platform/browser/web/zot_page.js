// ZOT's own page: one screen (zot_console.js), on the program named by
// ?run=NAME (NAME.js and NAME.wasm beside this file; the tour when none is
// named), with each ?arg= as an argument. ?time=SECONDS fixes the calendar
// time the program reads (the tests seed the tour with it); ?pixels=square
// draws square pixels rather than the PC's 4:3 screen. The screen's state
// is window.zot_page_state, for the tests and benchmarks.
import { mount } from './zot_console.js';

const params = new URLSearchParams(location.search);
const asked = params.get('run') || 'zotdemo';
const run = /^[A-Za-z0-9_-]+$/.test(asked) ? asked : 'zotdemo';
const time = /^[0-9]+$/.test(params.get('time') || '') ? Number(params.get('time')) : undefined;
document.title = run === 'zotdemo' ? 'ZOT: the tour' : `ZOT: ${run}`;
const screen = mount(document.getElementById('zot_here'), {
  program: `${run}.js`, name: run, args: params.getAll('arg'), time, fill: true,
  proportions: params.get('pixels') === 'square' ? 'square' : '4:3',
});
window.zot_page_state = screen.state;
