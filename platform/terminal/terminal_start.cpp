// The terminal console's start-up questions, once at opening: whether it
// may start at all, what the environment and tmux say of the colours, a
// terminal too small asked to grow, and the probe (see the top of
// terminal.cpp), whose answers may come later still.
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>

#include "core/cp437.h"
#include "terminal/asktmux.h"
#include "terminal/pure/replies.h"
#include "terminal/pure/termopts.h"
#include "terminal/terminal_state.h"
#include "core/video.h"

namespace zot::pc::termcon {

namespace {

// How long the REP probe waits for the terminal's answer: a local terminal
// answers within a millisecond or two, a remote one within a round trip; the
// cost of a terminal that never answers is this much delay once at start-up.
constexpr int probe_wait_ms = 150;

// How long a terminal asked to grow has to do it: a window manager answers
// within tens of milliseconds; a terminal that ignores the request costs this
// much once, before the notice.
constexpr int grow_wait_ms = 250;

// How long tmux has to say what its client's terminal takes; it answers in a
// few milliseconds, and a tmux that hangs must not hold the start for long.
constexpr int tmux_wait_ms = 500;

// How long a client that has just attached is given to hear from its
// terminal before tmux is asked again: a local terminal answers tmux's
// queries within milliseconds, one over a network within a round trip.
constexpr int tmux_learning_ms = 250;

// The probe up to its questions of width (probe_string).
constexpr std::string_view probe_seq =
    "\x1b[5n"
    "\x1b[0m\x1b[2;1H \x1b[1b\x1b[6n"
    "\x1b[3;1H\xc2\xa3\x1b[1b\x1b[6n"
    "\x1b[0;38;2;170;85;0m\x1bP$qm\x1b\\\x1b[0m"  // the SGR state with 24-bit brown set
    "\x1bP+q524742\x1b\\"                          // RGB among the capabilities
    "\x1b]4;0;?\a\x1b]4;1;?\a\x1b]4;2;?\a\x1b]4;3;?\a"  // the palette's 16 colours
    "\x1b]4;4;?\a\x1b]4;5;?\a\x1b]4;6;?\a\x1b]4;7;?\a"
    "\x1b]4;8;?\a\x1b]4;9;?\a\x1b]4;10;?\a\x1b]4;11;?\a"
    "\x1b]4;12;?\a\x1b]4;13;?\a\x1b]4;14;?\a\x1b]4;15;?\a"
    "\x1bP$q q\x1b\\"                               // the cursor's shape
    "\x1b[?2026$p";                                 // whether it knows synchronized updates (DECRQM)
// The last question: its answer comes after all the others.
constexpr std::string_view probe_last = "\x1b[4;1H\xc2\xa3\x1b[6n";
constexpr int ascii_row = 2;  // the rows the answers name
constexpr int glyph_row = 3;
constexpr int utf8_row = 4;
constexpr int width_row = 5;

// A code point's UTF-8 (of three bytes at most).
std::string utf8_of(char32_t cp) {
    std::string s;
    if (cp < 0x80) return std::string(1, static_cast<char>(cp));
    if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

// The questions of width, on width_row: an East Asian Ambiguous glyph (a
// box line, U+2500) and then each narrow candidate (cp437.h), each from its
// own column (width_spacing apart), then where the cursor went. U+2500 and
// the candidates are of bytes that a terminal of one byte a character takes
// for harmless C1 controls at worst (no DCS, CSI, OSC, nor a tab stop set).
constexpr int width_spacing = 4;
constexpr int widths_measured = 1 + static_cast<int>(std::size(narrow_candidates));
constexpr int width_cols = 1 + width_spacing * widths_measured;  // the columns they need

// Where the measure of glyph k (0: U+2500, then the candidates) starts.
constexpr int width_col(int k) { return 1 + width_spacing * k; }

// The probe: with the questions of width where the terminal has room for them.
std::string probe_string(bool widths) {
    std::string s(probe_seq);
    if (widths) {
        for (int k = 0; k < widths_measured; ++k) {
            s += "\x1b[" + std::to_string(width_row) + ";" + std::to_string(width_col(k)) + "H";
            s += k == 0 ? "\xe2\x94\x80" : utf8_of(narrow_candidates[k - 1]);
            s += "\x1b[6n";
        }
    }
    s += probe_last;
    return s;
}
static_assert(replies::probe_rgb == 0xAA5500, "the probe sets 170;85;0");

// The cursor position requests in s.
constexpr int requests_in(std::string_view s) {
    int n = 0;
    for (std::size_t at = s.find("\x1b[6n"); at != std::string_view::npos; at = s.find("\x1b[6n", at + 1)) ++n;
    return n;
}

// Sleeps for ms milliseconds or until a signal comes.
void nap(int ms) {
    const timespec ts{0, ms * 1'000'000L};
    nanosleep(&ts, nullptr);
}

// Whether tmux says its client's terminal takes RGB; asked twice where the
// client has only just attached (tmux new-session with the program in it).
bool tmux_says_rgb() {
    termenv::tmux_answer a = termenv::read_tmux_answer(asktmux::features(termenv::tmux_question, tmux_wait_ms));
    if (termenv::ask_tmux_again(a, ::time(nullptr))) {
        nap(tmux_learning_ms);
        a = termenv::read_tmux_answer(asktmux::features(termenv::tmux_question, tmux_wait_ms));
    }
    return a.rgb;
}

}  // namespace

namespace {

// Bytes for the terminal now: behind the rest of a picture where one is
// still going out, so as not to split its sequences.
void send_soon(std::string_view s) {
    if (s.empty()) return;
    if (pic.out_buf.empty())
        write_raw(s);
    else
        pic.out_buf += s;
}

}  // namespace

// How far the cursor went after each glyph of width_row (all in before the
// last report): an East Asian Ambiguous one two columns on, and the
// renderer draws with narrow stand-ins, those candidates that went one
// column on among them. A picture already drawn goes again.
void take_widths() {
    render::options& opt = pic.render_opts;
    const bool wide = typeahead::reported(input.ahead, width_row, width_col(0) + 2);
    unsigned narrow_ok = 0;
    for (int k = 1; k < widths_measured; ++k)
        if (typeahead::reported(input.ahead, width_row, width_col(k) + 1)) narrow_ok |= 1u << (k - 1);
    if (wide == opt.ambiguous_wide && narrow_ok == opt.narrow_ok) return;
    opt.ambiguous_wide = wide;
    opt.narrow_ok = narrow_ok;
    if (pic.view.valid) {
        pic.view.valid = false;
        pic.stale = true;
    }
}

// What the terminal said of itself in the probe's control strings, all in
// before the last report (answers come in the order asked): the colours
// decided again with it (termopts.h), a picture already drawn in other
// colours drawn again, and the looks set (looks.h).
void take_what_was_said() {
    pic.env.said = input.ahead.heard;
    const render::options decided = termopts::decide(pic.env);
    render::options& opt = pic.render_opts;
    const bool other_colours = decided.palette != opt.palette;
    opt.palette = decided.palette;
    opt.pc_palette = decided.pc_palette;
    looks::build(pic.looks, opt.pc_palette ? &pic.env.said.colours : nullptr,
                 termopts::sets_cursor(pic.env) ? pic.env.said.cursor_shape : -1);
    send_soon(looks::entering(pic.looks));
    if (other_colours && pic.view.valid) {
        pic.view.valid = false;
        pic.stale = true;
    }
}

// What the probe's answers say, whenever they come, within its wait or
// after it: REP where the terminal repeated (the first answer alone: ASCII
// at most), and whether it decodes UTF-8 (termenv.h; one that takes each
// byte as a character repeats no glyph of several bytes: its glyphs are of
// one); and once the last row's has come, after every answer to the first
// (answers come in the order asked), how many answers the terminal gives to
// one request; that the pictures may be paced by cursor position requests
// (flow.h); and whether they go as synchronized updates, where the terminal
// reported that mode. A report of column 1 is the way out's (last_answers.h).
void take_probe_answers() {
    render::options& opt = pic.render_opts;
    const int ascii = typeahead::reported_col(input.ahead, ascii_row);
    if (ascii <= 1) return;
    const int glyph = typeahead::reported_col(input.ahead, glyph_row);
    const int utf8 = glyph > 0 ? typeahead::reported_col(input.ahead, utf8_row) : 0;
    opt.output = termopts::encoding_from(utf8);
    opt.rep = ascii == 3;
    opt.rep_any_glyph = opt.rep && glyph == 3 && opt.output == render::encoding::utf8;
    if (utf8 <= 0) return;
    // Set or reset: the terminal knows the mode (its report came before the last row's).
    opt.sync = input.ahead.sync_setting == 1 || input.ahead.sync_setting == 2;
    answers::learn_per_request(talk.asked, typeahead::reports_on(input.ahead, ascii_row));
    talk.probe_settled = true;
    flow::probe_reports(talk.link);
    take_widths();
    take_what_was_said();
}

// Whether the terminal repeats a character on REP, ASCII and a wider glyph,
// whether it decodes UTF-8 (termopts.h) and whether it answers a status
// request: the probe, and at most probe_wait_ms for the answers, which come
// in the order asked; answers that come later still count
// (take_probe_answers, flow.h). Its requests are counted due before they
// go, as a signal may end the program at any moment after. A terminal with
// fewer than 4 rows or 3 columns could not show the answers apart from a
// key's; it gets no REP and no pacing by answers.
void probe() {
    pic.render_opts.rep = pic.render_opts.rep_any_glyph = false;
    static_assert(probe_seq.starts_with(flow::request), "the probe's status request goes first (flow::start)");
    flow::start(talk.link, now_ns(), tty.raw_written + static_cast<long long>(flow::request.size()));
    int cols = 0, rows = 0;
    read_size(cols, rows);
    talk.probe_settled = rows < utf8_row || cols < 3;
    if (talk.probe_settled) return;
    typeahead::clear_reports(input.ahead);
    asked_for(answers::kind::status, 1);
    const std::string probe = probe_string(rows >= width_row && cols > width_cols);
    asked_for(answers::kind::report, requests_in(probe));
    write_raw(probe);
    const long long deadline = now_ns() + probe_wait_ms * 1'000'000LL;
    for (long long left; !talk.probe_settled && (left = deadline - now_ns()) > 0;)
        read_input(static_cast<int>((left + 999'999) / 1'000'000));
    flow::decide(talk.link);
}

// Why the console cannot start on tty.in and tty.out (own: /dev/tty's), in
// one line, or null when it can: both must be a terminal whose modes can be
// read (they are kept for leaving), and TERM must name one that can place
// the cursor.
const char* refusal(bool own) {
    static std::string why;
    const char* term = std::getenv("TERM");
    if (!isatty(tty.in) || !isatty(tty.out) || tcgetattr(tty.in, &tty.saved) != 0)
        why = termenv::no_terminal(termenv::program_name(), own);
    else if (termenv::cannot_address(term))
        why = termenv::refusal(termenv::program_name(), term);
    else
        return nullptr;
    return why.c_str();
}

// Once at opening: a terminal smaller than the screen is asked to grow, and
// given grow_wait_ms to; leaving for good puts the old size back where it
// grew, then or later (size_restore.h).
void grow(termenv::multiplexer m) {
    int cols = 0, rows = 0;
    read_size(cols, rows);
    if (!termenv::ask_to_grow(cols, rows, m, tty.linux_console)) return;
    size_restore::asked(tty.size_back, cols, rows, leave_string());
    write_raw(termenv::grow_request(cols, rows));
    int now_cols = cols, now_rows = rows;
    for (const long long deadline = now_ns() + grow_wait_ms * 1'000'000LL; now_ns() < deadline;) {
        nap(5);
        read_size(now_cols, now_rows);
        if (now_cols >= screen_cols && now_rows >= screen_rows) break;
    }
    size_restore::waited(tty.size_back, now_cols, now_rows);
}

// How the pictures go, decided from the environment (termopts.h); tmux is
// asked only where its answer matters.
render::options choose_options(const char* term) {
    termopts::facts& env = pic.env;
    env = termopts::facts{};
    env.term = term;
    env.colorterm = std::getenv("COLORTERM");
    env.tmux = std::getenv("TMUX");
    env.sty = std::getenv("STY");
    env.palette = std::getenv("ZOT_PALETTE");
    env.tmux_rgb = termopts::worth_asking_tmux(env) && tmux_says_rgb();
    return termopts::decide(env);
}

}  // namespace zot::pc::termcon
