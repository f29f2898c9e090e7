// The picture of one screen: its cells drawn on a canvas in the VGA's 9x16
// glyphs and the PC's 16 colours, blinking characters, the cursor, and the
// size the screen takes in the room it is given.
//
// Each cell is drawn as the same whole number of device pixels across and
// down wherever it stands, and each of those pixels takes the colour of the
// glyph pixel nearest its middle. So the picture holds only the palette's
// colours (nothing is smoothed, by the page or by the browser: the canvas
// has one pixel for each device pixel it covers), every character looks the
// same in every cell, and the screen can take any size a whole cell allows.
// By default the screen is 4:3, as the VGA's 720x400 text screen filled a
// 4:3 monitor with pixels 1.35 times taller than wide; square pixels (1.8:1)
// on request. From twice the glyph's width up, a cell as wide as a whole
// multiple of its 9 columns is preferred where one comes within an eighth
// of the widest that fits, so that every vertical stroke is as wide as
// every other; below that, the size matters more.

export const cols = 80;
export const rows = 25;
export const cells = cols * rows;

// The colour display's frame is 262 lines of 63.695 us. Characters blink
// 16 frames on and 16 off, the cursor 8 and 8.
export const frame_ms = 262 * 0.063695;
const blink_ms = 16 * frame_ms;
const cursor_ms = 8 * frame_ms;

// The PC's 16 colours, as the canvas stores a pixel in one 32-bit word.
export const palette = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
                        0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
const little_endian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
const pixel = palette.map((c) => {
  const r = c >> 16, g = (c >> 8) & 255, b = c & 255;
  return (little_endian ? (255 << 24) | (b << 16) | (g << 8) | r : (r << 24) | (g << 16) | (b << 8) | 255) >>> 0;
});
const css_colour = (c) => `#${palette[c].toString(16).padStart(6, '0')}`;

// The glyph file (fontbits.cpp): cell width and height, then each glyph's rows.
export function read_glyphs(buffer) {
  const d = new Uint8Array(buffer);
  const w = d[0], h = d[1], row_bytes = (w + 7) >> 3;
  if (d.length !== 2 + 256 * h * row_bytes) throw new Error('the glyph file is damaged');
  const bits = new Uint16Array(256 * h);
  for (let i = 0; i < 256 * h; i++) {
    let v = 0;
    for (let b = 0; b < row_bytes; b++) v = (v << 8) | d[2 + i * row_bytes + b];
    bits[i] = v;
  }
  return { w, h, bits, top_bit: row_bytes * 8 - 1 };
}

// The cell's size in device pixels for a room of room_w x room_h device
// pixels: 4:3 ('4:3') or square pixels ('square'), at least the glyph's own
// (a smaller room scrolls).
export function cell_size(glyphs, room_w, room_h, proportions) {
  const fit_w = Math.floor(room_w / cols), fit_h = Math.floor(room_h / rows);
  if (proportions === 'square') {
    const s = Math.max(1, Math.min(Math.floor(fit_w / glyphs.w), Math.floor(fit_h / glyphs.h)));
    return { w: s * glyphs.w, h: s * glyphs.h };
  }
  const tall = (rows * 4) / (cols * 3);  // a cell's height over its width at 4:3
  let w = Math.max(glyphs.w, Math.min(fit_w, Math.floor(fit_h * tall)));
  const whole = Math.floor(w / glyphs.w) * glyphs.w;
  if (whole >= 2 * glyphs.w && whole * 8 >= w * 7) w = whole;
  // A room too low for 4:3 even at the glyph's width: as tall as it holds,
  // and never less than the glyph, every line of it shown.
  const h = Math.round(w / tall);
  return { w, h: h <= fit_h ? h : Math.max(glyphs.h, fit_h) };
}

// For each device pixel of a cell, the glyph pixel nearest its middle.
function nearest(device, glyph) {
  return Uint8Array.from({ length: device }, (_, i) => Math.floor(((i + 0.5) * glyph) / device));
}

// The picture on canvas, with the cursor (an element over it). Returns what
// the console calls.
export function make_picture(canvas, cursor, glyphs) {
  const shown = new Uint8Array(2 * cells);  // the cells as drawn
  for (let i = 0; i < cells; i++) shown[2 * i + 1] = 0x07;
  let cw = glyphs.w, ch = glyphs.h, col_of = nearest(cw, glyphs.w), line_of = nearest(ch, glyphs.h);
  let width = 0, height = 0, image = null, pixels = null, ctx = null, ratio = 1;
  let cursor_col = 1, cursor_row = 1;
  let blink_on = true;
  let dirty_top = rows, dirty_bottom = -1, dirty_left = cols, dirty_right = -1;

  function draw_cell(i) {
    const c = shown[2 * i], at = shown[2 * i + 1];
    const paper = pixel[(at >> 4) & 7];
    const ink = (at & 0x80) && !blink_on ? paper : pixel[at & 15];
    const col = i % cols, row = (i / cols) | 0;
    let p = row * ch * width + col * cw;
    for (let y = 0; y < ch; y++, p += width) {
      const bits = glyphs.bits[c * glyphs.h + line_of[y]];
      for (let x = 0; x < cw; x++) pixels[p + x] = (bits >> (glyphs.top_bit - col_of[x])) & 1 ? ink : paper;
    }
    dirty_top = Math.min(dirty_top, row);
    dirty_bottom = Math.max(dirty_bottom, row);
    dirty_left = Math.min(dirty_left, col);
    dirty_right = Math.max(dirty_right, col);
  }

  // What was drawn since the last flush, onto the canvas: only that
  // rectangle, so that a blinking character costs the page next to nothing.
  function flush() {
    if (dirty_bottom < dirty_top || !ctx) return;
    ctx.putImageData(image, 0, 0, dirty_left * cw, dirty_top * ch, (dirty_right - dirty_left + 1) * cw,
                     (dirty_bottom - dirty_top + 1) * ch);
    dirty_top = rows;
    dirty_left = cols;
    dirty_bottom = dirty_right = -1;
  }

  // The VGA's cursor: scan lines 13 and 14 of the 16 (where the colour
  // display's 6 and 7 of 8 land), in the colour of the character under it.
  function place_cursor() {
    const first = line_of.indexOf(glyphs.h - 3), last = line_of.lastIndexOf(glyphs.h - 2);
    cursor.style.left = `${((cursor_col - 1) * cw) / ratio}px`;
    cursor.style.top = `${((cursor_row - 1) * ch + first) / ratio}px`;
    cursor.style.width = `${cw / ratio}px`;
    cursor.style.height = `${(last - first + 1) / ratio}px`;
    cursor.style.setProperty('--zot-cell-top', `${-first / ratio}px`);
    cursor.style.setProperty('--zot-cell-height', `${ch / ratio}px`);
    cursor.style.animationDuration = `${2 * cursor_ms}ms`;
    cursor.style.color = css_colour(shown[2 * ((cursor_row - 1) * cols + cursor_col - 1) + 1] & 15);
  }

  return {
    // The screen as large as the room allows (device pixels room_w x
    // room_h), laid on whole device pixels; redrawn whole.
    place(room_w, room_h, dpr, proportions) {
      ratio = dpr;
      ({ w: cw, h: ch } = cell_size(glyphs, room_w, room_h, proportions));
      col_of = nearest(cw, glyphs.w);
      line_of = nearest(ch, glyphs.h);
      width = cols * cw;
      height = rows * ch;
      canvas.width = width;
      canvas.height = height;
      canvas.style.width = `${width / dpr}px`;
      canvas.style.height = `${height / dpr}px`;
      ctx = canvas.getContext('2d');
      image = ctx.createImageData(width, height);
      pixels = new Uint32Array(image.data.buffer);
      for (let i = 0; i < cells; i++) draw_cell(i);
      flush();
      place_cursor();
      return { row_px: ch / dpr, width_px: width / dpr, height_px: height / dpr };
    },
    // Copies a screen array (4,000 bytes from at) and draws the cells that changed.
    draw(memory, at, col, row) {
      for (let i = 0; i < cells; i++) {
        const c = memory[at + 2 * i], a = memory[at + 2 * i + 1];
        if (c === shown[2 * i] && a === shown[2 * i + 1]) continue;
        shown[2 * i] = c;
        shown[2 * i + 1] = a;
        if (image) draw_cell(i);
      }
      cursor_col = col;
      cursor_row = row;
      place_cursor();
      flush();
    },
    // Blinking characters change on the display's frames; true when they did.
    blink(now) {
      const b = Math.floor(now / blink_ms) % 2 === 0;
      if (b === blink_on) return false;
      blink_on = b;
      for (let i = 0; i < cells; i++) if (shown[2 * i + 1] & 0x80) draw_cell(i);
      flush();
      return true;
    },
    blink_ms,
    shown,
    cursor() { return [cursor_col, cursor_row]; },
    blink_on() { return blink_on; },
    ratio() { return ratio; },
    geometry() { return { cw, ch, col_of: [...col_of], line_of: [...line_of] }; },
  };
}
