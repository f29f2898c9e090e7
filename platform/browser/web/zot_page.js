// The page around a ZOT program built with the browser console
// (platform/browser/browser.cpp says what each side gives the other).
//
// It loads the program named by ?run=NAME (NAME.js and NAME.wasm beside this
// file; zotdemo when none is named), draws its screen array onto a canvas in
// the VGA's 9x16 glyphs and the PC's 16 colours, blinks characters and the
// cursor as the display did, hands the program the keys, keeps a text copy
// of the screen for screen readers and for copying, and says when the
// program has ended, with a button that runs it again.
//
// ?time=SECONDS fixes the calendar time the program reads (the tests seed
// the tour with it). window.zot_page_state is for tests and benchmarks to
// look at (at the end of this file).
'use strict';

(() => {
  const cols = 80;
  const rows = 25;
  const cells = cols * rows;

  // The colour display's frame is 262 lines of 63.695 us. Characters blink
  // 16 frames on and 16 off, the cursor 8 and 8.
  const frame_ms = 262 * 0.063695;
  const blink_ms = 16 * frame_ms;
  const cursor_ms = 8 * frame_ms;

  // The PC's 16 colours, as the canvas stores a pixel in one 32-bit word.
  const palette = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
                   0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
  const little_endian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
  const pixel = palette.map((c) => {
    const r = c >> 16, g = (c >> 8) & 255, b = c & 255;
    return (little_endian ? (255 << 24) | (b << 16) | (g << 8) | r : (r << 24) | (g << 16) | (b << 8) | 255) >>> 0;
  });

  const params = new URLSearchParams(location.search);
  const asked = params.get('run') || 'zotdemo';
  const run = /^[A-Za-z0-9_-]+$/.test(asked) ? asked : 'zotdemo';
  const fixed_time = /^[0-9]+$/.test(params.get('time') || '') ? Number(params.get('time')) : -1;

  const holder = document.getElementById('zot_holder');
  const frame = document.getElementById('zot_frame');
  const screen = document.getElementById('zot_screen');
  const text = document.getElementById('zot_text');
  const cursor = document.getElementById('zot_cursor');
  const message = document.getElementById('zot_message');
  const again = document.getElementById('zot_again');
  const said = document.getElementById('zot_said');
  const output = document.getElementById('zot_output');
  const typing = document.getElementById('zot_typing');

  // ---- The glyphs: cell width and height, then each glyph's rows (fontbits.cpp) ----

  let cell_w = 9, cell_h = 16, glyph_rows = new Uint16Array(256 * 16), row_top_bit = 15;

  function take_glyphs(buffer) {
    const d = new Uint8Array(buffer);
    cell_w = d[0];
    cell_h = d[1];
    const row_bytes = (cell_w + 7) >> 3;
    if (d.length !== 2 + 256 * cell_h * row_bytes) throw new Error('the glyph file is damaged');
    glyph_rows = new Uint16Array(256 * cell_h);
    for (let i = 0; i < 256 * cell_h; i++) {
      let v = 0;
      for (let b = 0; b < row_bytes; b++) v = (v << 8) | d[2 + i * row_bytes + b];
      glyph_rows[i] = v;
    }
    row_top_bit = row_bytes * 8 - 1;
  }

  // ---- The picture: cells drawn into an image at one pixel a glyph pixel, ----
  // ---- then onto the screen canvas at a whole number of device pixels    ----

  let width = cols * cell_w, height = rows * cell_h;
  let native = null, native_ctx = null, image = null, pixels = null;
  let screen_ctx = null, scale = 1;
  const shown = new Uint8Array(2 * cells);  // the cells as drawn
  let cursor_col = 1, cursor_row = 1;       // as last shown
  let blink_on = true;
  // The cells drawn since the last flush lie within these rows and columns.
  let dirty_top = rows, dirty_bottom = -1, dirty_left = cols, dirty_right = -1;

  function make_image() {
    width = cols * cell_w;
    height = rows * cell_h;
    native = document.createElement('canvas');
    native.width = width;
    native.height = height;
    native_ctx = native.getContext('2d');
    image = native_ctx.createImageData(width, height);
    pixels = new Uint32Array(image.data.buffer);
    shown.fill(0);
    for (let i = 0; i < cells; i++) shown[2 * i + 1] = 0x07;
    for (let i = 0; i < cells; i++) draw_cell(i);
  }

  function draw_cell(i) {
    const ch = shown[2 * i], at = shown[2 * i + 1];
    const paper = pixel[(at >> 4) & 7];
    const fg = (at & 0x80) && !blink_on ? paper : pixel[at & 15];
    const col = i % cols, row = (i / cols) | 0;
    let p = row * cell_h * width + col * cell_w;
    for (let line = 0; line < cell_h; line++, p += width) {
      const bits = glyph_rows[ch * cell_h + line];
      for (let c = 0; c < cell_w; c++) pixels[p + c] = (bits >> (row_top_bit - c)) & 1 ? fg : paper;
    }
    dirty_top = Math.min(dirty_top, row);
    dirty_bottom = Math.max(dirty_bottom, row);
    dirty_left = Math.min(dirty_left, col);
    dirty_right = Math.max(dirty_right, col);
  }

  // What was drawn since the last flush, onto the screen canvas: only that
  // rectangle, so that a blinking cursor costs the page next to nothing.
  function flush() {
    if (dirty_bottom < dirty_top) return;
    const x = dirty_left * cell_w, w = (dirty_right - dirty_left + 1) * cell_w;
    const y = dirty_top * cell_h, h = (dirty_bottom - dirty_top + 1) * cell_h;
    native_ctx.putImageData(image, 0, 0, x, y, w, h);
    screen_ctx.imageSmoothingEnabled = false;
    screen_ctx.drawImage(native, x, y, w, h, x * scale, y * scale, w * scale, h * scale);
    dirty_top = dirty_left = rows + cols;
    dirty_bottom = dirty_right = -1;
  }

  function cell_index(col, row) { return (row - 1) * cols + (col - 1); }

  // The VGA's cursor: scan lines 13 and 14 of the 16 (where the colour
  // display's 6 and 7 of 8 land) in the colour of the character under it,
  // blinking 8 frames on and 8 off. It lies over the canvas and blinks by
  // itself, so that the page does no work for it while the program waits.
  function place_cursor() {
    const dpr = window.devicePixelRatio || 1;
    const unit = scale / dpr;
    cursor.style.left = `${(cursor_col - 1) * cell_w * unit}px`;
    cursor.style.top = `${((cursor_row - 1) * cell_h + cell_h - 3) * unit}px`;
    cursor.style.width = `${cell_w * unit}px`;
    cursor.style.height = `${2 * unit}px`;
    cursor.style.animationDuration = `${2 * cursor_ms}ms`;
  }

  function move_cursor(col, row) {
    const i = cell_index(col, row);
    const colour = palette[shown[2 * i + 1] & 15].toString(16).padStart(6, '0');
    cursor.style.background = `#${colour}`;
    if (col === cursor_col && row === cursor_row) return;
    cursor_col = col;
    cursor_row = row;
    place_cursor();
  }

  // Copies the program's screen array and draws the cells that changed.
  function draw_from(memory, at, col, row) {
    for (let i = 0; i < cells; i++) {
      const ch = memory[at + 2 * i], attr = memory[at + 2 * i + 1];
      if (ch === shown[2 * i] && attr === shown[2 * i + 1]) continue;
      shown[2 * i] = ch;
      shown[2 * i + 1] = attr;
      draw_cell(i);
    }
    move_cursor(col, row);
    flush();
  }

  // Blinking characters change on the display's frames.
  function blink() {
    if ((window.devicePixelRatio || 1) !== placed_ratio) place();
    const b = Math.floor(performance.now() / blink_ms) % 2 === 0;
    if (b !== blink_on) {
      blink_on = b;
      for (let i = 0; i < cells; i++) if (shown[2 * i + 1] & 0x80) draw_cell(i);
      flush();
    }
    setTimeout(blink, blink_ms - (performance.now() % blink_ms) + 1);
  }

  // The largest whole number of device pixels per glyph pixel that fits the
  // window (at least one), and the canvas laid on whole device pixels, so
  // that nothing is ever smoothed.
  let placed_ratio = 1;
  function place() {
    const dpr = window.devicePixelRatio || 1;
    placed_ratio = dpr;
    const room_w = holder.clientWidth;
    const room_h = window.innerHeight - holder.getBoundingClientRect().top - 120;
    scale = Math.max(1, Math.floor(Math.min((room_w * dpr) / width, (room_h * dpr) / height)));
    screen.width = width * scale;
    screen.height = height * scale;
    screen.style.width = `${(width * scale) / dpr}px`;
    screen.style.height = `${(height * scale) / dpr}px`;
    frame.style.transform = '';
    const r = frame.getBoundingClientRect();
    const dx = (Math.round(r.left * dpr) - r.left * dpr) / dpr;
    const dy = (Math.round(r.top * dpr) - r.top * dpr) / dpr;
    if (dx || dy) frame.style.transform = `translate(${dx}px, ${dy}px)`;
    screen_ctx = screen.getContext('2d');
    screen_ctx.imageSmoothingEnabled = false;
    screen_ctx.drawImage(native, 0, 0, width * scale, height * scale);
    place_cursor();
    lay_out_text((height * scale) / dpr / rows, (width * scale) / dpr);
  }

  // ---- The text copy: one line of text over each row of cells ----

  const unicode = new Array(256).fill(' ');
  const lines = [];
  const text_now = new Array(rows).fill('');
  let said_last = new Array(rows).fill('');
  let text_timer = 0;

  function make_text() {
    for (let r = 0; r < rows; r++) {
      const line = document.createElement('div');
      text.appendChild(line);
      lines.push(line);
    }
  }

  function lay_out_text(row_px, width_px) {
    const font_px = row_px * 0.8;
    const family = getComputedStyle(text).fontFamily;
    const probe = document.createElement('canvas').getContext('2d');
    probe.font = `${font_px}px ${family}`;
    const natural = probe.measureText('M'.repeat(cols)).width || width_px;
    lines.forEach((line, r) => {
      line.style.top = `${r * row_px}px`;
      line.style.height = line.style.lineHeight = `${row_px}px`;
      line.style.fontSize = `${font_px}px`;
      line.style.transform = `scaleX(${width_px / natural})`;
    });
  }

  function row_text(r) {
    let s = '';
    for (let c = 0; c < cols; c++) s += unicode[shown[2 * (r * cols + c)]];
    return s;
  }

  // Rows whose text changed are written anew (a selection elsewhere stays).
  function update_text() {
    clearTimeout(text_timer);
    text_timer = 0;
    for (let r = 0; r < rows; r++) {
      const s = row_text(r);
      if (s === text_now[r]) continue;
      text_now[r] = s;
      lines[r].textContent = s;
    }
  }

  // While the program draws, the text copy follows four times a second.
  function text_soon() {
    if (!text_timer) text_timer = setTimeout(update_text, 250);
  }

  // A row as it is worth reading out: frames, shades and blocks (U+2500 to
  // U+259F) are only drawing.
  function spoken(s) { return s.replace(/[\u2500-\u259f\s]+/g, ' ').trim(); }

  // When the program waits for a key: the help line (row 24, inside the
  // frame the library draws) and the rows that changed since the last time,
  // read out politely.
  function say_changes() {
    update_text();
    const news = [];
    const help = rows - 2;
    const changed = (r) => text_now[r] !== said_last[r] && spoken(text_now[r]);
    if (changed(help)) news.push(spoken(text_now[help]));
    for (let r = 0; r < rows; r++) if (r !== help && changed(r)) news.push(spoken(text_now[r]));
    said_last = text_now.slice();
    if (news.length) said.textContent = news.join('\n');
  }

  // ---- The program ----

  let compiled = null;   // the program's module, compiled once
  let program = null;    // the running instance
  let generation = 0;    // a new one for each run, so that a finished run's calls count for nothing
  let screen_at = 0;     // the screen array's address in the instance's memory
  let buffer_at = 0;     // where key events and pastes are written for it
  let running = false;
  let ended_status = null;
  let key_waiter = null;
  const encoder = new TextEncoder();
  const state = { first_picture_ms: null, last_key_ms: 0, idle_ms: 0, idles: 0 };

  // A turn for the page that ends at once: a message, which no timer clamp delays.
  const channel = new MessageChannel();
  const soon_queue = [];
  channel.port1.onmessage = () => soon_queue.shift()();
  function soon(f) {
    soon_queue.push(f);
    channel.port2.postMessage(0);
  }

  // A turn for the page at once goes by message, which comes quickest; but
  // the page's own timers (the text copy's, above all) wait behind messages
  // on a busy machine, so at least every other frame the turn goes by timer,
  // in their queue.
  let last_timer_turn = 0;
  function turn_soon(resolve) {
    const now = performance.now();
    if (now - last_timer_turn < 2 * frame_ms) return soon(resolve);
    last_timer_turn = now;
    setTimeout(resolve, 0);
  }

  function wake_for_key() {
    const w = key_waiter;
    key_waiter = null;
    if (w) w();
  }

  function hooks_for(run_generation) {
    const current = () => run_generation === generation;
    return {
      open(at) { if (current()) screen_at = at; },
      show(col, row) {
        if (!current()) return;
        draw_from(program.HEAPU8, screen_at, col, row);
        if (state.first_picture_ms === null) state.first_picture_ms = performance.now();
        text_soon();
      },
      wait(ms, for_key) {
        return new Promise((resolve) => {
          if (!current()) return;
          if (for_key) {
            key_waiter = resolve;
            state.idle_ms = performance.now();
            state.idles++;
            say_changes();
          }
          if (ms === 0) turn_soon(resolve);
          else if (ms > 0) setTimeout(() => { last_timer_turn = performance.now(); resolve(); }, ms);
        });
      },
      ended(status) { if (current()) finish(status); },
      clock() { return fixed_time >= 0 ? fixed_time : Math.floor(Date.now() / 1000); },
    };
  }

  // What the program writes on its standard output or error, under the screen.
  // Each line is added on its own, so that a program printing much costs
  // the page no more for its last line than for its first.
  function say_output(s) {
    output.hidden = false;
    output.append(`${s}\n`);
  }

  function finish(status) {
    if (!running) return;
    running = false;
    ended_status = status;
    key_waiter = null;
    draw_from(program.HEAPU8, screen_at, cursor_col, cursor_row);
    update_text();
    message.textContent = `${run} has ended with status ${status}.`;
    again.hidden = false;
    again.focus();
  }

  function failed(why) {
    running = false;
    message.textContent = `${run} could not run: ${why}`;
    again.hidden = compiled === null;
  }

  // The run stopped other than by returning from main: an exit with its
  // status, or a failure (an abort, an exception no one caught, a trap).
  function stopped(e) {
    if (e && e.name === 'ExitStatus' && Number.isInteger(e.status)) return finish(e.status);
    if (!running) return undefined;
    running = false;
    key_waiter = null;
    message.textContent = `${run} failed: ${e && e.message ? e.message : String(e)}`;
    again.hidden = false;
    return undefined;
  }

  // argc and argv for main: the program's name, then each ?arg= of the
  // address, each ended by a zero in the buffer; null when they do not all
  // fit (browser.cpp takes all of them or none).
  function arguments_for(instance) {
    const args = [run, ...params.getAll('arg')];
    const memory = instance.HEAPU8;
    let at = 0;
    for (const a of args) {
      const bytes = encoder.encode(a);
      if (at + bytes.length + 1 > 2 * half) return null;
      memory.set(bytes, buffer_at + at);
      memory[buffer_at + at + bytes.length] = 0;
      at += bytes.length + 1;
    }
    const argv = instance._zot_web_argv(args.length);
    return argv ? [args.length, argv] : null;
  }

  function start() {
    const run_generation = ++generation;
    running = false;
    ended_status = null;
    key_waiter = null;
    again.hidden = true;
    message.textContent = '';
    output.textContent = '';
    output.hidden = true;
    said_last = new Array(rows).fill('');
    window.zot_program({
      zot_page: hooks_for(run_generation),
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled), failed);
        return {};
      },
      print: (s) => say_output(s),
      printErr: (s) => say_output(s),
    }).then((instance) => {
      if (run_generation !== generation) return undefined;
      program = instance;
      buffer_at = instance._zot_web_buffer();
      for (let c = 0; c < 256; c++) unicode[c] = String.fromCodePoint(instance._zot_web_unicode(c));
      const argv = arguments_for(instance);
      if (!argv) {
        failed('its arguments do not fit (at most 63 after its name, and 4,096 bytes of UTF-8 in all, ' +
               'with one more for each)');
        return undefined;
      }
      running = true;
      return Promise.resolve(instance.ccall('main', 'number', ['number', 'number'], argv, { async: true }))
        .then((status) => { if (run_generation === generation) finish(status); });
    }).catch((e) => {
      if (run_generation !== generation) return;
      if (running) stopped(e);
      else failed(e && e.message ? e.message : String(e));
    });
  }

  // ---- Keys and pastes ----

  const half = 2048;  // browser.cpp: the event's code lies half-way into the buffer

  function put(s, offset, room) {
    const memory = program.HEAPU8;
    const { written } = encoder.encodeInto(s, memory.subarray(buffer_at + offset, buffer_at + offset + room - 1));
    memory[buffer_at + offset + written] = 0;
    return written;
  }

  // Links and buttons keep their own keys.
  function for_the_page(target) {
    return target instanceof Element && target !== typing &&
        target.closest('a, button, input, select, textarea') !== null;
  }

  // A key that types a character where text is typed: the character comes
  // with the input event that follows, composed with a dead key or by an
  // input method before it, so the keydown is left to the browser.
  function types_text(e) {
    return e.target === typing && !e.ctrlKey && !e.altKey && !e.metaKey &&
        ([...e.key].length === 1 || e.key === 'Dead');
  }

  document.addEventListener('keydown', (e) => {
    if (!running || e.isComposing || e.key === 'Process' || for_the_page(e.target) || types_text(e)) return;
    put(e.key, 0, half);
    put(e.code, half, half);
    const mods = (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0) | (e.metaKey ? 8 : 0) |
        (e.getModifierState && e.getModifierState('AltGraph') ? 16 : 0);
    if (!program._zot_web_key(mods)) return;
    e.preventDefault();
    state.last_key_ms = performance.now();
    wake_for_key();
  });

  // Text typed into the page: keys as typed, in code page 437 where it maps.
  // An input method's text comes once it is composed.
  function take_typed() {
    const t = typing.value;
    typing.value = '';
    if (!running || t === '') return;
    for (let i = 0; i < t.length; i += half / 4) program._zot_web_typed(put(t.slice(i, i + half / 4), 0, half));
    state.last_key_ms = performance.now();
    wake_for_key();
  }
  typing.addEventListener('input', (e) => { if (!e.isComposing) take_typed(); });
  typing.addEventListener('compositionend', () => take_typed());

  // A paste as typed, handed over in parts the buffer holds (at most 3
  // bytes of UTF-8 a UTF-16 unit), none splitting a character or a line
  // end, until it is cut: its first keys count, however many bytes of what
  // are no keys come before them.
  const paste_part_units = 1024;
  function paste(text) {
    program._zot_web_paste_begin();
    for (let i = 0; i < text.length;) {
      let end = Math.min(text.length, i + paste_part_units);
      const last = text.charCodeAt(end - 1);
      if (end < text.length && ((last >= 0xd800 && last < 0xdc00) || (last === 13 && text.charCodeAt(end) === 10))) end--;
      if (!program._zot_web_paste_part(put(text.slice(i, end), 0, 2 * half))) break;
      i = end;
    }
    program._zot_web_paste_end();
  }

  document.addEventListener('paste', (e) => {
    if (!running) return;
    e.preventDefault();
    paste(e.clipboardData ? e.clipboardData.getData('text/plain') : '');
    wake_for_key();
  });

  // ---- The mouse: presses, releases and wheel steps at cells, while the program has it on ----

  // The cell under the pointer, 1-based; null off the screen.
  function cell_at(e) {
    const r = screen.getBoundingClientRect();
    const col = Math.floor(((e.clientX - r.left) * cols) / r.width) + 1;
    const row = Math.floor(((e.clientY - r.top) * rows) / r.height) + 1;
    return col >= 1 && col <= cols && row >= 1 && row <= rows ? {row, col} : null;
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

  frame.addEventListener('mousedown', (e) => {
    if (e.button <= 2) mouse(0, e, button_of[e.button]);
  });
  // A click on the screen gives it the keys; a selection just made is left alone.
  frame.addEventListener('mouseup', (e) => {
    if (e.button <= 2) mouse(1, e, button_of[e.button]);
    if (window.getSelection().isCollapsed) typing.focus({ preventScroll: true });
  });
  // The right button's menu is the program's while it has the mouse.
  frame.addEventListener('contextmenu', (e) => {
    if (running && !e.shiftKey && cell_at(e) && program._zot_web_mouse_on()) e.preventDefault();
  });
  // The wheel steps by the distance scrolled, whatever the events: a step
  // is a notch of a mouse wheel (100 px, 3 lines), a page is 8 steps, so
  // that a touchpad's many small events add up to what a notch gives. Up
  // is away from the user; a turn the other way starts afresh.
  const step_px = 100;
  const px_per = [1, step_px / 3, 8 * step_px];  // by deltaMode: pixels, lines, pages
  let wheel_px = 0;
  frame.addEventListener('wheel', (e) => {
    if (!running || e.shiftKey || !program._zot_web_mouse_on() || !cell_at(e)) return;
    e.preventDefault();
    const px = e.deltaY * (px_per[e.deltaMode] || 1);
    if (Math.sign(px) !== Math.sign(wheel_px)) wheel_px = 0;
    wheel_px += px;
    for (; Math.abs(wheel_px) >= step_px; wheel_px -= Math.sign(wheel_px) * step_px)
      mouse(wheel_px < 0 ? 2 : 3, e, 0);
  }, {passive: false});

  again.addEventListener('click', () => start());
  window.addEventListener('resize', () => { if (native) place(); });

  // A new pixel ratio (the window moved to another screen, or zoomed) may
  // come without a resize, and not every browser says so by an event: the
  // blink's timer looks at it too.
  function watch_ratio() {
    const m = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    m.addEventListener('change', () => {
      if (native) place();
      watch_ratio();
    }, { once: true });
  }
  watch_ratio();

  // ---- Loading ----

  function fetched(url) {
    return fetch(url).then((r) => {
      if (!r.ok) throw new Error(`${url}: ${r.status} ${r.statusText}`);
      return r;
    });
  }

  function load_script(url) {
    return new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = url;
      s.onload = resolve;
      s.onerror = () => reject(new Error(`${url} did not load`));
      document.head.appendChild(s);
    });
  }

  // Compiled while it arrives where the server says it is WebAssembly.
  function compile(url) {
    if (WebAssembly.compileStreaming)
      return WebAssembly.compileStreaming(fetched(url)).catch(() =>
        fetched(url).then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
    return fetched(url).then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b));
  }

  document.title = run === 'zotdemo' ? 'ZOT: the tour' : `ZOT: ${run}`;
  make_text();
  Promise.all([fetched('zot_vga_9x16.bin').then((r) => r.arrayBuffer()), compile(`${run}.wasm`),
               load_script(`${run}.js`)])
    .then(([glyphs, module]) => {
      take_glyphs(glyphs);
      compiled = module;
      make_image();
      place();
      blink();
      typing.focus({ preventScroll: true });
      start();
    })
    .catch((e) => failed(e && e.message ? e.message : String(e)));

  // ---- For tests and benchmarks ----

  window.zot_page_state = {
    // The program waits for a key and none is queued.
    get waiting() { return running && program !== null && program._zot_web_waiting() === 1; },
    get running() { return running; },
    get ended() { return ended_status; },
    get scale() { return scale; },
    // The program's screen array (4,000 bytes) and the cursor as shown.
    screen() { return Array.from(program.HEAPU8.subarray(screen_at, screen_at + 2 * cells)); },
    cursor() { return [cursor_col, cursor_row]; },
    text() { update_text(); return text_now.slice(); },
    said() { return said.textContent; },
    message() { return message.textContent; },
    // Stores into the screen so far, one per retrace wait.
    stores() { return program._zot_web_stores(); },
    times() { return { ...state }; },
    blink_on() { return blink_on; },
    // Puts 4,000 bytes into the program's screen array and draws them, as
    // the program would have: for pictures the tests need and no program
    // shows while it waits.
    show_cells(bytes) {
      program.HEAPU8.set(bytes, screen_at);
      draw_from(program.HEAPU8, screen_at, cursor_col, cursor_row);
    },
  };
})();
