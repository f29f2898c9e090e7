// A ZOT program's screen in a web page: mount(element, {program, ...})
// puts one into the element, as many on a page as wanted, each with a
// program of its own (platform/browser/browser.cpp says what each side
// gives the other). The screen is drawn by zot_picture.js and read out by
// zot_reader.js; this file loads and runs the program, hands it the keys,
// the text typed, pastes and the mouse, and says how it ended.
//
//   program      the program's NAME.js (built with zot::browser), as a URL
//                (relative to the page); NAME.wasm is looked for beside it
//   args         its arguments after its name (strings)
//   name         what the page calls it (NAME by default)
//   time         the calendar time it reads, in seconds (the real one by default)
//   proportions  '4:3' (the PC's monitor, the default) or 'square' pixels
//   fill         true: the screen fills the element's own box; false (the
//                default): the element's width, at most the window's height
//   focus        true (the default): the screen takes the keys at once
//   onend(status), onfail(why)
//                told when the program has ended, or failed
//
// mount returns { state, restart(), unmount() }; state is what tests and
// benchmarks look at.

import { cols, rows, cells, frame_ms, read_glyphs, make_picture } from './zot_picture.js';
import { make_reader } from './zot_reader.js';

const here = import.meta.url;
const half = 2048;  // browser.cpp: the event's code lies half-way into the buffer
const encoder = new TextEncoder();

// Files every screen shares, fetched once a page.
const shared = new Map();
function once(key, make) {
  if (!shared.has(key)) shared.set(key, make());
  return shared.get(key);
}

function fetched(url) {
  return fetch(url).then((r) => {
    if (!r.ok) throw new Error(`${url}: ${r.status} ${r.statusText}`);
    return r;
  });
}

// Compiled while it arrives where the server says it is WebAssembly.
function compile(url) {
  const plain = () => fetched(url).then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b));
  return WebAssembly.compileStreaming ? WebAssembly.compileStreaming(fetched(url)).catch(plain) : plain();
}

// The console's style sheet, once a document, resolved when it applies.
function style_sheet() {
  return once('style', () => new Promise((resolve, reject) => {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = new URL('zot_console.css', here).href;
    link.onload = resolve;
    link.onerror = () => reject(new Error(`${link.href} did not load`));
    document.head.appendChild(link);
  }));
}

function element(tag, classes, attributes = {}) {
  const e = document.createElement(tag);
  e.className = classes;
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  return e;
}

// The screen's parts, inside the element.
function build(into, name) {
  const root = element('div', 'zot_console');
  const room = element('div', 'zot_room');
  const frame = element('div', 'zot_frame', { tabindex: '-1' });
  const canvas = element('canvas', 'zot_screen', { 'aria-hidden': 'true', width: '720', height: '400' });
  const cursor = element('div', 'zot_cursor', { 'aria-hidden': 'true' });
  const text = element('div', 'zot_text', { role: 'document', 'aria-label': `The screen of ${name}`,
                                            'aria-roledescription': 'text screen' });
  const typing = element('textarea', 'zot_typing', { 'aria-label': `Keys for ${name}`, autocapitalize: 'off',
                                                     autocomplete: 'off', autocorrect: 'off', spellcheck: 'false' });
  // The status line is not a live region of its own: what it says that
  // matters is announced in the one live region, once.
  const status = element('p', 'zot_status');
  const message = element('span', 'zot_message');
  const away = element('span', 'zot_away_note');
  const again = element('button', 'zot_again', { type: 'button' });
  const output = element('pre', 'zot_output');
  const live = element('div', 'zot_said zot_unseen', { 'aria-live': 'polite' });
  message.textContent = 'Loading…';
  again.textContent = 'Run it again';
  again.hidden = output.hidden = true;
  frame.append(canvas, cursor, text, typing);
  room.append(frame);
  status.append(message, away, again);
  root.append(room, status, output, live);
  into.append(root);
  return { root, room, frame, canvas, cursor, text, typing, message, away, again, output, live };
}

export function mount(into, options = {}) {
  if (!(into instanceof Element)) throw new TypeError('mount: the first argument must be an element');
  if (typeof options.program !== 'string' || options.program === '')
    throw new TypeError('mount: options.program must name the program\'s .js file');
  const js_url = new URL(options.program.endsWith('.js') ? options.program : `${options.program}.js`,
                         document.baseURI).href;
  const wasm_url = options.wasm ? new URL(options.wasm, document.baseURI).href : js_url.replace(/\.js$/, '.wasm');
  const name = options.name || js_url.replace(/^.*\//, '').replace(/\.js$/, '');
  const args = (options.args || []).map(String);
  const fixed_time = Number.isInteger(options.time) && options.time >= 0 ? options.time : -1;
  const proportions = options.proportions === 'square' ? 'square' : '4:3';
  const ui = build(into, name);
  if (options.fill) ui.root.classList.add('zot_fill');
  const reader = make_reader(ui.text, ui.live);

  let picture = null;
  let factory = null, compiled = null;
  let program = null, generation = 0, screen_at = 0, buffer_at = 0;
  let running = false, ended_status = null, failure = null, key_waiter = null;
  let focused = false, gone = false, tick_timer = 0;
  const state_times = { first_picture_ms: null, last_key_ms: 0, idle_ms: 0, idles: 0 };

  // ---- Size, the cursor's look, the blink ----

  function place() {
    if (!picture || gone) return;
    const dpr = window.devicePixelRatio || 1;
    const fill = ui.root.classList.contains('zot_fill');
    const status_px = ui.root.offsetHeight - ui.room.offsetHeight;
    const room_w = ui.room.clientWidth;
    const room_h = fill ? ui.room.clientHeight : window.innerHeight - status_px - 16;
    const laid = picture.place(room_w * dpr, Math.max(room_h, 1) * dpr, dpr, proportions);
    reader.lay_out(laid.row_px, laid.width_px);
    if (!fill) ui.room.style.height = `${laid.height_px}px`;
    // Centred, on whole device pixels wherever the room lies, so that
    // nothing is smoothed.
    const r = ui.room.getBoundingClientRect();
    const snap = (at, room, size) => Math.round((at + Math.max(0, room - size) / 2) * dpr) / dpr - at;
    ui.frame.style.left = `${snap(r.left, ui.room.clientWidth, laid.width_px)}px`;
    ui.frame.style.top = `${snap(r.top, fill ? ui.room.clientHeight : laid.height_px, laid.height_px)}px`;
  }

  // Steady and hollow while the keys go elsewhere, none once the program
  // has ended, else the PC's blinking underline. The blink is the style
  // sheet's stepped animation: of all the ways tried, the one that costs the
  // browser least (a timer that turns the cursor on and off costs it more).
  function cursor_look() {
    const c = ui.cursor.classList;
    c.toggle('zot_away', running && !focused);
    c.toggle('zot_gone', !running);
  }

  // One timer for the characters' blink and the pixel ratio (a window moved
  // to another screen, or zoomed, may change it without a resize or any
  // event): at each half of the blink, nothing between, and nothing drawn
  // unless a character blinks, so that the page stays idle while the
  // program waits.
  function tick() {
    tick_timer = 0;
    if (gone) return;
    const now = performance.now();
    if ((window.devicePixelRatio || 1) !== picture.ratio()) place();
    picture.blink(now);
    tick_timer = setTimeout(tick, picture.blink_ms - (now % picture.blink_ms) + 1);
  }

  ui.root.addEventListener('focusin', () => { focused = true; ui.away.textContent = ''; if (picture) cursor_look(); });
  ui.root.addEventListener('focusout', (e) => {
    if (ui.root.contains(e.relatedTarget)) return;
    focused = false;
    if (running) ui.away.textContent = 'Not typing: click the screen to give it the keys.';
    if (picture) cursor_look();
  });

  // ---- The program ----

  // A turn for the page at once: a message, which no timer clamp delays;
  // but at least every other frame by timer, so that the page's own timers
  // (the text copy's) are not kept waiting behind messages on a busy machine.
  const channel = new MessageChannel();
  const soon_queue = [];
  channel.port1.onmessage = () => soon_queue.shift()();
  let last_timer_turn = 0;
  function turn_soon(resolve) {
    const now = performance.now();
    if (now - last_timer_turn >= 2 * frame_ms) {
      last_timer_turn = now;
      setTimeout(resolve, 0);
      return;
    }
    soon_queue.push(resolve);
    channel.port2.postMessage(0);
  }

  function wake_for_key() {
    const w = key_waiter;
    key_waiter = null;
    if (w) w();
  }

  function hooks_for(run_generation) {
    const current = () => run_generation === generation && !gone;
    return {
      open(at) { if (current()) screen_at = at; },
      show(col, row) {
        if (!current()) return;
        picture.draw(program.HEAPU8, screen_at, col, row);
        if (state_times.first_picture_ms === null) state_times.first_picture_ms = performance.now();
        reader.soon();
      },
      wait(ms, for_key) {
        return new Promise((resolve) => {
          if (!current()) return;
          if (for_key) {
            key_waiter = resolve;
            state_times.idle_ms = performance.now();
            state_times.idles++;
            reader.waits();
          }
          if (ms === 0) turn_soon(resolve);
          else if (ms > 0) setTimeout(() => { last_timer_turn = performance.now(); resolve(); }, ms);
        });
      },
      ended(status) { if (current()) finish(status); },
      clock() { return fixed_time >= 0 ? fixed_time : Math.floor(Date.now() / 1000); },
    };
  }

  // What the program prints, under the screen, each line added on its own
  // so that the last costs no more than the first.
  function say_output(s) {
    ui.output.hidden = false;
    ui.output.append(`${s}\n`);
  }

  function stop_with(text) {
    running = false;
    key_waiter = null;
    ui.message.textContent = text;
    ui.away.textContent = '';
    ui.again.hidden = compiled === null;
    reader.announce(text);
    if (picture) cursor_look();
  }

  function finish(status) {
    if (!running) return;
    ended_status = status;
    picture.draw(program.HEAPU8, screen_at, ...picture.cursor());
    reader.update();
    stop_with(`${name} has ended with status ${status}.`);
    if (focused || document.activeElement === document.body) ui.again.focus();
    if (options.onend) options.onend(status);
  }

  function failed(why) {
    failure = why;
    stop_with(`${name} could not run: ${why}`);
    if (options.onfail) options.onfail(why);
  }

  // The run stopped other than by returning from main: an exit with its
  // status, or a failure (an abort, an exception no one caught, a trap).
  function stopped(e) {
    if (e && e.name === 'ExitStatus' && Number.isInteger(e.status)) return finish(e.status);
    failure = e && e.message ? e.message : String(e);
    stop_with(`${name} failed: ${failure}`);
    if (options.onfail) options.onfail(failure);
    return undefined;
  }

  // argc and argv for main: the program's name, then its arguments, each
  // ended by a zero in the buffer; null when they do not all fit
  // (browser.cpp takes all of them or none).
  function arguments_for(instance) {
    const all = [name, ...args];
    const memory = instance.HEAPU8;
    let at = 0;
    for (const a of all) {
      const bytes = encoder.encode(a);
      if (at + bytes.length + 1 > 2 * half) return null;
      memory.set(bytes, buffer_at + at);
      memory[buffer_at + at + bytes.length] = 0;
      at += bytes.length + 1;
    }
    const argv = instance._zot_web_argv(all.length);
    return argv ? [all.length, argv] : null;
  }

  function start() {
    const run_generation = ++generation;
    running = false;
    ended_status = failure = null;
    key_waiter = null;
    ui.again.hidden = true;
    ui.message.textContent = '';
    ui.output.textContent = '';
    ui.output.hidden = true;
    reader.restart();
    factory({
      zot_page: hooks_for(run_generation),
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled), failed);
        return {};
      },
      print: (s) => say_output(s),
      printErr: (s) => say_output(s),
    }).then((instance) => {
      if (run_generation !== generation || gone) return undefined;
      program = instance;
      buffer_at = instance._zot_web_buffer();
      reader.use((c) => String.fromCodePoint(instance._zot_web_unicode(c)), picture.shown, picture.cursor);
      const argv = arguments_for(instance);
      if (!argv) {
        failed('its arguments do not fit (at most 63 after its name, and 4,096 bytes of UTF-8 in all, ' +
               'with one more for each)');
        return undefined;
      }
      running = true;
      cursor_look();
      return Promise.resolve(instance.ccall('main', 'number', ['number', 'number'], argv, { async: true }))
        .then((status) => { if (run_generation === generation) finish(status); });
    }).catch((e) => {
      if (run_generation !== generation) return;
      if (running) stopped(e);
      else failed(e && e.message ? e.message : String(e));
    });
  }

  // ---- Keys, typed text and pastes ----

  function put(s, offset, room) {
    const memory = program.HEAPU8;
    const { written } = encoder.encodeInto(s, memory.subarray(buffer_at + offset, buffer_at + offset + room - 1));
    memory[buffer_at + offset + written] = 0;
    return written;
  }

  // A key that types a character where text is typed: the character comes
  // with the input event that follows, composed with a dead key or by an
  // input method before it, so the keydown is left to the browser.
  function types_text(e) {
    return e.target === ui.typing && !e.ctrlKey && !e.altKey && !e.metaKey &&
        ([...e.key].length === 1 || e.key === 'Dead');
  }

  ui.frame.addEventListener('keydown', (e) => {
    if (!running || e.isComposing || e.key === 'Process' || types_text(e)) return;
    put(e.key, 0, half);
    put(e.code, half, half);
    const mods = (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0) | (e.metaKey ? 8 : 0) |
        (e.getModifierState && e.getModifierState('AltGraph') ? 16 : 0);
    if (!program._zot_web_key(mods)) return;
    e.preventDefault();
    state_times.last_key_ms = performance.now();
    wake_for_key();
    // Keys typed on the screen itself (after a selection) go on to where
    // text is typed.
    if (e.target !== ui.typing) ui.typing.focus({ preventScroll: true });
  });

  // Text typed without key events of its own (an input method's, an
  // on-screen keyboard's, a dead key's composition): keys as typed.
  function take_typed() {
    const t = ui.typing.value;
    ui.typing.value = '';
    if (!running || t === '') return;
    for (let i = 0; i < t.length; i += half / 4) program._zot_web_typed(put(t.slice(i, i + half / 4), 0, half));
    state_times.last_key_ms = performance.now();
    wake_for_key();
  }
  ui.typing.addEventListener('input', (e) => { if (!e.isComposing) take_typed(); });
  ui.typing.addEventListener('compositionend', () => take_typed());

  // A paste as typed, handed over in parts the buffer holds (at most 3
  // bytes of UTF-8 a UTF-16 unit), none splitting a character or a line
  // end, until it is cut: its first keys count, however many bytes of what
  // are no keys come before them.
  const paste_part_units = 1024;
  function paste(t) {
    program._zot_web_paste_begin();
    for (let i = 0; i < t.length;) {
      let end = Math.min(t.length, i + paste_part_units);
      const last = t.charCodeAt(end - 1);
      if (end < t.length && ((last >= 0xd800 && last < 0xdc00) || (last === 13 && t.charCodeAt(end) === 10))) end--;
      if (!program._zot_web_paste_part(put(t.slice(i, end), 0, 2 * half))) break;
      i = end;
    }
    program._zot_web_paste_end();
  }

  ui.frame.addEventListener('paste', (e) => {
    if (!running) return;
    e.preventDefault();
    paste(e.clipboardData ? e.clipboardData.getData('text/plain') : '');
    wake_for_key();
  });

  // ---- The mouse: presses, releases and wheel steps at cells, while the program has it on ----

  // The cell under the pointer, 1-based; null off the screen.
  function cell_at(e) {
    const r = ui.canvas.getBoundingClientRect();
    const col = Math.floor(((e.clientX - r.left) * cols) / r.width) + 1;
    const row = Math.floor(((e.clientY - r.top) * rows) / r.height) + 1;
    return col >= 1 && col <= cols && row >= 1 && row <= rows ? { row, col } : null;
  }

  // The DOM's buttons 0, 1, 2 (left, middle, right) as console.h numbers them.
  const button_of = [1, 2, 3];

  // Hands the event to the program; true when it took it. Shift leaves the
  // pointer to the page, so that the screen's text can still be selected.
  function mouse(kind, e, button) {
    if (!running || e.shiftKey) return false;
    const at = cell_at(e);
    if (!at || !program._zot_web_mouse(kind, at.row, at.col, button)) return false;
    e.preventDefault();
    wake_for_key();
    return true;
  }

  ui.frame.addEventListener('mousedown', (e) => { if (e.button <= 2) mouse(0, e, button_of[e.button]); });
  // A click on the screen gives it the keys; a selection just made is left alone.
  ui.frame.addEventListener('mouseup', (e) => {
    if (e.button <= 2) mouse(1, e, button_of[e.button]);
    if (window.getSelection().isCollapsed) ui.typing.focus({ preventScroll: true });
  });
  // The right button's menu is the program's while it has the mouse.
  ui.frame.addEventListener('contextmenu', (e) => {
    if (running && !e.shiftKey && cell_at(e) && program._zot_web_mouse_on()) e.preventDefault();
  });
  // The wheel steps by the distance scrolled, whatever the events: a step
  // is a notch of a mouse wheel (100 px, 3 lines), a page is 8 steps, so
  // that a touchpad's many small events add up to what a notch gives. Up
  // is away from the user; a turn the other way starts afresh.
  const step_px = 100;
  const px_per = [1, step_px / 3, 8 * step_px];  // by deltaMode: pixels, lines, pages
  let wheel_px = 0;
  ui.frame.addEventListener('wheel', (e) => {
    if (!running || e.shiftKey || !program._zot_web_mouse_on() || !cell_at(e)) return;
    e.preventDefault();
    const px = e.deltaY * (px_per[e.deltaMode] || 1);
    if (Math.sign(px) !== Math.sign(wheel_px)) wheel_px = 0;
    wheel_px += px;
    for (; Math.abs(wheel_px) >= step_px; wheel_px -= Math.sign(wheel_px) * step_px) mouse(wheel_px < 0 ? 2 : 3, e, 0);
  }, { passive: false });

  ui.again.addEventListener('click', () => {
    start();
    ui.typing.focus({ preventScroll: true });
  });
  const resized = new ResizeObserver(() => place());
  resized.observe(ui.room);

  // ---- Loading ----

  const glyph_url = options.glyphs ? new URL(options.glyphs, document.baseURI).href : new URL('zot_vga_9x16.bin', here).href;
  Promise.all([
    once(`glyphs ${glyph_url}`, () => fetched(glyph_url).then((r) => r.arrayBuffer()).then(read_glyphs)),
    once(`wasm ${wasm_url}`, () => compile(wasm_url)),
    once(`js ${js_url}`, () => import(js_url).then((m) => m.default)),
    style_sheet(),
  ]).then(([glyphs, module, made]) => {
    if (gone) return;
    compiled = module;
    factory = made;
    picture = make_picture(ui.canvas, ui.cursor, glyphs);
    place();
    tick();
    if (options.focus !== false) ui.typing.focus({ preventScroll: true });
    start();
  }).catch((e) => failed(e && e.message ? e.message : String(e)));

  const state = {
    // The program waits for a key and none is queued.
    get waiting() { return running && program !== null && program._zot_web_waiting() === 1; },
    get running() { return running; },
    get ended() { return ended_status; },
    get failure() { return failure; },
    get focused() { return focused; },
    // The program's screen array (4,000 bytes) and the cursor as shown.
    screen() { return Array.from(program.HEAPU8.subarray(screen_at, screen_at + 2 * cells)); },
    cursor() { return picture.cursor(); },
    text() { return reader.text(); },
    said() { return reader.said(); },
    message() { return ui.message.textContent + ui.away.textContent; },
    // Stores into the screen so far, one per retrace wait.
    stores() { return program._zot_web_stores(); },
    times() { return { ...state_times }; },
    blink_on() { return picture.blink_on(); },
    geometry() { return picture.geometry(); },
    // Puts 4,000 bytes into the program's screen array and draws them, as
    // the program would have: for pictures no program shows while it waits.
    show_cells(bytes) {
      program.HEAPU8.set(bytes, screen_at);
      picture.draw(program.HEAPU8, screen_at, ...picture.cursor());
    },
  };

  return {
    state,
    root: ui.root,
    restart() { if (compiled) start(); },
    // The screen goes; its program is left waiting for ever and goes with it.
    unmount() {
      gone = true;
      generation++;
      running = false;
      clearTimeout(tick_timer);
      resized.disconnect();
      ui.root.remove();
    },
  };
}
