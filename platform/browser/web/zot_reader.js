// What a screen reader gets of one screen: a text copy of the screen, one
// line over each row of cells, to review in screen order and to select and
// copy; and, each time the program waits for a key, a polite announcement
// of what changed since the last time.
//
// The console knows nothing of menus, fields or windows: what it says is
// inferred from the screen, the cursor and the wait. The library leaves the
// cursor where a person's eyes are (on a menu's highlighted item, at the line
// editor's insertion point), so the run of cells around the cursor in one
// colour is what has the user's attention: announced when it moved or its
// text changed, even when only colours changed (a menu's bar moving).
// Frames, shades and blocks are drawing, not text: they are left out of
// both the copy and what is said, as blanks.

import { cols, rows } from './zot_picture.js';

// Box drawing, blocks and shades, and the square: drawing, read as nothing.
const drawing = /[\u2500-\u25a0]/g;
export const as_read = (s) => s.replace(drawing, ' ');
// A row's text as worth saying: its words, blanks run together.
const spoken = (s) => as_read(s).replace(/\s+/g, ' ').trim();

export function make_reader(text, live) {
  const unicode = new Array(256).fill(' ');
  const lines = [];
  const text_now = new Array(rows).fill('');
  let said_rows = new Array(rows).fill('');
  let said_focus = '';
  let timer = 0;
  let shown = null;  // the picture's cells
  let cursor = () => [1, 1];
  for (let r = 0; r < rows; r++) {
    const line = document.createElement('div');
    text.appendChild(line);
    lines.push(line);
  }

  function row_text(r) {
    let s = '';
    for (let c = 0; c < cols; c++) s += unicode[shown[2 * (r * cols + c)]];
    return as_read(s);
  }

  // Rows whose text changed are written anew (a selection elsewhere stays).
  function update() {
    clearTimeout(timer);
    timer = 0;
    if (!shown) return;
    for (let r = 0; r < rows; r++) {
      const s = row_text(r);
      if (s === text_now[r]) continue;
      text_now[r] = s;
      lines[r].textContent = s;
    }
  }

  // The run of cells in the cursor's colour around it, on its row: a menu's
  // highlighted item, a field being edited; '' where it is only blanks.
  function at_cursor() {
    const [col, row] = cursor();
    if (row < 1 || row > rows || col < 1 || col > cols) return { row, from: 0, text: '' };
    const attr = (c) => shown[2 * ((row - 1) * cols + c) + 1];
    const a = attr(col - 1);
    let from = col - 1, to = col - 1;
    while (from > 0 && attr(from - 1) === a) from--;
    while (to < cols - 1 && attr(to + 1) === a) to++;
    return { row, from, text: spoken(text_now[row - 1].slice(from, to + 1)) };
  }

  function announce(s) { if (s) live.textContent = s; }

  return {
    // The glyphs as Unicode, and where the cells and cursor are read from.
    use(glyph_unicode, cells, cursor_of) {
      for (let c = 0; c < 256; c++) unicode[c] = glyph_unicode(c);
      shown = cells;
      cursor = cursor_of;
    },
    update,
    // While the program draws, the copy follows four times a second.
    soon() { if (!timer) timer = setTimeout(update, 250); },
    // The program waits for a key: the help line (row 24, inside the frame
    // the library draws) and the other rows that changed, then the run at
    // the cursor where it moved or changed and is not among them.
    waits() {
      update();
      const news = [];
      const help = rows - 2;
      const changed = (r) => text_now[r] !== said_rows[r] && spoken(text_now[r]);
      if (changed(help)) news.push(spoken(text_now[help]));
      for (let r = 0; r < rows; r++) if (r !== help && changed(r)) news.push(spoken(text_now[r]));
      const focus = at_cursor();
      const key = `${focus.row}:${focus.from}:${focus.text}`;
      if (key !== said_focus && focus.text && !news.some((n) => n.includes(focus.text))) news.push(focus.text);
      said_focus = key;
      said_rows = text_now.slice();
      announce(news.join('\n'));
    },
    // A new run: everything is new again.
    restart() {
      said_rows = new Array(rows).fill('');
      said_focus = '';
    },
    announce,
    text() { update(); return text_now.slice(); },
    said() { return live.textContent; },
    // Lines laid over the rows, each stretched to the screen's width.
    lay_out(row_px, width_px) {
      const font_px = row_px * 0.8;
      const probe = document.createElement('canvas').getContext('2d');
      probe.font = `${font_px}px ${getComputedStyle(text).fontFamily}`;
      const natural = probe.measureText('M'.repeat(cols)).width || width_px;
      lines.forEach((line, r) => {
        line.style.top = `${r * row_px}px`;
        line.style.height = line.style.lineHeight = `${row_px}px`;
        line.style.fontSize = `${font_px}px`;
        line.style.transform = `scaleX(${width_px / natural})`;
      });
    },
  };
}
