// A pseudo-terminal with a terminal emulator behind it, for tests that run a
// real program on a real terminal.
//
// pty_session starts a program on the slave side of a new pseudo-terminal (as
// a session leader, with the terminal as its controlling terminal, so that
// resizes, hang-ups and job control reach it as they would from a terminal
// window) and feeds everything it writes into libvterm. A test then sends keys,
// waits until the emulated screen shows what it expects, and reads cells,
// colours and the cursor back.
//
// Everything happens on the calling thread: output is read only inside pump()
// and the wait_*() calls, so between two calls the screen holds still. The
// program's writes never stall for long, because every wait keeps reading.
//
// Typical use:
//
//     pty::session s({probe_path, "pattern"});              // 80x25 by default
//     ASSERT_TRUE(s.wait_until([&] { return s.glyph(1, 1) == U'A'; }, 2000)) << s.describe();
//     s.send("\x1b");
//     ASSERT_TRUE(s.wait_exit(2000));
//     EXPECT_EQ(s.exit_code(), 0);
//     EXPECT_TRUE(pty::same_modes(s.modes_at_start(), s.modes_now()));
//
// The program runs with core dumps off, so that crash tests leave no files.
//
// Rows and columns are 1-based, row first, as on the PC screen. Timeouts are in
// milliseconds of wall time; they bound a wait but a wait returns as soon as its
// condition holds. Nothing here calls exit() or throws on a program's failure:
// each call reports by its result, and describe() gives a dump for assertion
// messages.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vt_model.h"


namespace pty {

// A colour as the emulator holds it: the terminal's default colour, an index
// into its palette (what SGR 30-37, 40-47, 90-97 give: 0-15 in ANSI order),
// or 24-bit RGB (SGR 38;2 / 48;2).
struct colour {
    enum kind_t { default_colour, indexed, rgb } kind = default_colour;
    int index = -1;  // for indexed
    std::uint32_t value = 0;  // for rgb: 0xRRGGBB
    bool operator==(const colour&) const = default;
};
std::string to_string(const colour& c);

struct options {
    int cols = 80;
    int rows = 25;
    // Changes to the environment the program inherits from the test: each
    // (name, value) sets the variable; an empty value removes it. TERM is
    // xterm-256color unless set here, and COLORTERM is removed unless set here,
    // so that a test does not depend on the terminal it was started from.
    std::vector<std::pair<std::string, std::string>> env;
    // Where the program's stderr goes: into a pipe the session reads (true;
    // see stderr_text()), or onto the terminal like stdout (false).
    bool capture_stderr = true;
    // Where the program's stdout goes instead of the terminal: a file it
    // creates or empties (as x=$(program) gives it a pipe); empty: the terminal.
    std::string stdout_path;
    // Signals the program starts with ignored (SIGHUP for a program under
    // nohup, say); every other signal starts with its default action.
    std::vector<int> ignored_signals;
    // Bytes fed to the emulator before the program starts, standing for what
    // the user's screen showed (a prompt, say): after the program has left,
    // they should be back.
    std::string user_screen;
    // Whether the emulator's answers to the program's queries (a cursor
    // position report, say) go back to the program as soon as the query has
    // been read (true), or are held until release_answers() (false: never
    // released, a terminal that does not answer).
    bool answer_queries = true;
    // How a terminal that answers gives its answers, as a slow or strange
    // link does: each delay_ms after its query was read, in two pieces
    // split_gap_ms apart (the first split_at bytes, then the rest; 0:
    // whole), and twice where twice is set. Answers go out only inside
    // pump() and the wait_*() calls.
    // The first on_time answers go at once: a link that fills up as the
    // program draws (the start-up probe answered in time, the pictures'
    // answers late). With no_status the status request goes unanswered
    // (CSI 0 n is never sent), as on a terminal that answers only cursor
    // position requests.
    struct answering {
        int delay_ms = 0;
        std::size_t split_at = 0;
        int split_gap_ms = 0;
        bool twice = false;
        std::size_t on_time = 0;
        bool no_status = false;
        // No answer in a DCS (DECRQSS, XTGETTCAP), as urxvt and st give
        // none. (OSC 4 is answered only with options::palette.)
        bool no_dcs = false;
        // No answer to DECRQSS of the SGR state alone, as a terminal that
        // keeps no 24-bit colour to show may give none.
        bool no_sgr_state = false;
        // Whether the terminal reports the synchronized-update mode as one
        // it knows (DECRPM CSI ? 2026 ; 2 $ y), as the terminals that have it
        // do, so that the pictures come marked; libvterm itself says it does
        // not know the mode (setting 0).
        bool knows_sync = true;
        // Only every split_every-th status answer split (above 1), the
        // first at split_phase; with rest_overtaken, every answer not split
        // goes at once, ahead of the rest of one that was, as where two
        // parties answer on one link.
        std::size_t split_every = 0;
        std::size_t split_phase = 0;
        bool rest_overtaken = false;
    } answer_with;
    // Whether the terminal keeps a palette of 16 colours that a program may
    // set (OSC 4 ; n ; rgb:...), ask about (OSC 4 ; n ; ?) and put back
    // (OSC 104), as xterm does, starting from xterm's own; libvterm alone
    // ignores all three.
    bool palette = false;
    // With palette: OSC 104 changes nothing, as in urxvt and mlterm.
    bool palette_ignores_reset = false;
    // With palette: a theme the user set with OSC 4 before the program
    // started, other than the terminal's own colours OSC 104 goes back to.
    bool palette_theme = false;
    // The cursor's shape the user had, as DECSCUSR numbers it (2: a steady
    // block, xterm's own), set before the program starts; 0: libvterm's.
    int user_cursor_shape = 0;
    // Whether the terminal has an alternate screen; without one (xterm with
    // titeInhibit, GNU screen without altscreen) the last picture stays.
    bool alternate_screen = true;
    // Whether the program runs as a shell's job: in a process group of its
    // own under a parent in its session, so that Ctrl-Z stops it until
    // SIGCONT, as a shell's fg sends. Otherwise the program leads its own
    // session, and a stop signal, coming to it there, is thrown away.
    // signal() goes to the job.
    bool job_control = false;
    // Whether the program's terminal is opened O_NONBLOCK, as another
    // program sharing the terminal may leave it.
    bool nonblocking = false;
    // Whether the terminal decodes UTF-8 (true), or takes each byte as a
    // character of ISO 8859-1 (false), as xterm or urxvt started in the C
    // locale or a Latin-1 one do: 0x80..0x9F are C1 controls, 0xA0..0xFF
    // characters, and its cursor reports count a column for each.
    bool decodes_utf8 = true;
    // Whether the terminal draws East Asian Ambiguous characters two
    // columns wide (xterm -cjk_width, mlterm --ac=2), and these too.
    bool ambiguous_wide = false;
    std::vector<char32_t> also_wide;
};

class session {
public:
    // Starts argv[0] (a path; no PATH search) with argv on a new terminal of
    // opt.cols x opt.rows in the usual cooked modes. started() says whether the
    // fork worked; a failed exec shows as exit code 127.
    explicit session(const std::vector<std::string>& argv, const options& opt = {});
    // Kills the program (SIGKILL) if it still runs, reaps it, frees everything.
    ~session();
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // ---- Talking to the program ----

    // Writes bytes to the terminal as if typed (keys: "\x1b[A" is Up, and so
    // on); behind the rest of an answer whose start has gone, as a link
    // keeps the order of what goes through it.
    void send(std::string_view bytes);
    // Reads whatever the program has written within timeout_ms into the
    // emulator; returns the number of bytes read. Also notices its exit.
    std::size_t pump(int timeout_ms = 0);
    // Pumps until pred() holds (true) or the timeout passes or the program has
    // exited and its output is drained with pred() still false (false).
    bool wait_until(const std::function<bool()>& pred, int timeout_ms);
    // Pumps until the program has exited and its last output is in the emulator.
    bool wait_exit(int timeout_ms);
    // Pumps until no output has come for quiet_ms (or the timeout passes):
    // the screen has settled. True when it settled.
    bool wait_quiet(int quiet_ms, int timeout_ms);
    // Pumps until the program has read every byte sent to it (or the
    // timeout passes). True when nothing sent is left unread.
    bool wait_input_read(int timeout_ms);

    // The terminal stops reading, as a stalled remote link or a paused
    // emulator does: nothing is read until the next pump() or wait_*(), and
    // the terminal's output buffer is topped up with NUL bytes (which the
    // emulator ignores) until it is full, so that the program's next write
    // cannot go through. True when the buffer was seen full.
    bool stall();
    // Waits for the program to end without reading anything from the
    // terminal (still stalled); pump() or wait_exit() afterwards reads what
    // it left. True when it ended within the timeout.
    bool wait_exit_unread(int timeout_ms);

    // Sends a signal to the program.
    void signal(int sig);
    // Whether the program is stopped (Linux; with job_control, a stop
    // stops it until SIGCONT).
    bool stopped() const;
    // Resizes the terminal (TIOCSWINSZ; the kernel sends SIGWINCH) and the
    // emulator to match.
    void resize(int cols, int rows);
    // Feeds bytes to the emulator directly, as if someone else had written them
    // to the terminal (to see whether a repaint covers them).
    void emulate(std::string_view bytes);
    // Sends the answers held so far (options::answer_queries false) to the
    // program, as a slow terminal would; from then on they are held again.
    void release_answers();
    // The mouse as the emulator reports it to the program: a button (1 left,
    // 2 middle, 3 right) pressed or released at the cell, or a step of the
    // wheel. The emulator sends a report only where the program has switched
    // its reports on, in the form the program chose (X10, or SGR with mode
    // 1006), as a terminal window does.
    void mouse_button(int row, int col, int button, bool pressed);
    void click(int row, int col, int button = 1);
    void wheel(int row, int col, bool up);
    // Pumps until every planned answer has gone to the program (true) or
    // the timeout passes: the link is empty.
    bool deliver_answers(int timeout_ms);
    // What the terminal holds for whoever reads it next (the shell, once the
    // program has ended or stopped): every byte waiting, line ended or not,
    // once at least at_least have come or the timeout has passed.
    std::string input_left(std::size_t at_least = 0, int timeout_ms = 0);
    // Sets the terminal's modes behind the program's back (as a shell does
    // while the program is stopped).
    void set_modes(const termios& t);
    // Closes the terminal's master side: the program's terminal hangs up
    // (SIGHUP, then reads and writes fail). Output can no longer be read, and
    // modes_now() has nothing to read any more.
    void hang_up();

    // ---- The emulated screen ----

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // The character shown in a cell as a code point (U+0020 for a cell never written).
    char32_t glyph(int row, int col) const;
    colour fg(int row, int col) const;
    colour bg(int row, int col) const;
    bool blink(int row, int col) const;
    // The row's characters as UTF-8 (cols() of them, trailing blanks kept).
    std::string row_text(int row) const;
    // The characters of row `row` of the 80x25 picture where a terminal
    // larger than it shows it, in its middle (rounded up and to the left):
    // the 80 from there, as UTF-8.
    std::string picture_row(int row) const;
    // Where the cursor is, 1-based, and whether the program has it shown.
    int cursor_row() const;
    int cursor_col() const;
    bool cursor_visible() const { return vt_.now().cursor_visible; }
    // Whether the emulator shows its alternate screen now.
    bool alt_screen() const { return vt_.now().alt_screen; }
    // Whether the program has the emulator's mouse reports on now (any of
    // modes 1000, 1002, 1003).
    bool mouse_reports() const { return vt_.now().mouse != 0; }
    // Whether they would come in the SGR form: the program's last word on
    // mode 1006 was to set it.
    bool sgr_mouse() const;
    // Every byte the program has written to the terminal so far, in order.
    const std::string& output() const { return output_; }
    // The palette's colour of ANSI number 0..15 (options::palette), 0xRRGGBB.
    std::uint32_t palette_rgb(int ansi) const { return model_.palette[static_cast<std::size_t>(ansi & 15)]; }
    // Whether every palette colour is as it was when the program started.
    bool palette_as_at_start() const { return model_.palette == model_.at_start; }
    // The cursor's shape now, as DECSCUSR numbers it (1 a blinking block .. 6
    // a steady bar), and as it was when the program started.
    int cursor_shape() const;
    int cursor_shape_at_start() const { return start_cursor_shape_; }

    // ---- The end ----

    bool exited() const { return exited_; }
    // The exit status when the program ended normally, else -1.
    int exit_code() const;
    // The signal that ended the program, else 0.
    int term_signal() const;
    // What the program wrote to stderr (when captured).
    const std::string& stderr_text() const { return stderr_; }

    // ---- Terminal modes ----

    // The terminal's modes as the session set them before the program started.
    const termios& modes_at_start() const { return start_modes_; }
    // The terminal's modes now (read through the session's own hold on the
    // slave side, so this works after the program has ended).
    termios modes_now() const;

    // A multi-line dump for assertion messages: state, cursor and the screen.
    std::string describe() const;

private:
public:
    // Where the emulator's answers go: written to *fd, or kept in held.
    struct answers;
    // What the harness adds to libvterm: the palette (options::palette).
    struct terminal_model {
        bool palette_on = false;
        bool ignores_reset = false;
        std::array<std::uint32_t, 16> palette{};
        std::array<std::uint32_t, 16> configured{};  // what OSC 104 goes back to
        std::array<std::uint32_t, 16> at_start{};
        answers* answer_to = nullptr;
    };
    struct answers {
        const int* fd = nullptr;
        bool hold = false;
        std::string held;
        options::answering plan;
        struct timed {
            std::chrono::steady_clock::time_point at;
            std::string bytes;
            bool rest;   // the rest of an answer whose start has gone
            bool typed;  // keys typed behind it
        };
        std::vector<timed> due;  // planned, in the order they go
        std::size_t given = 0;   // answers given so far
        std::size_t statuses = 0;  // status answers given so far
    };

private:
    void feed(const char* bytes, std::size_t n);
    void reap(bool block);
    void drain_stderr();
    int deliver_due_answers();

    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;    // kept open so modes and the line survive the program
    int err_pipe_ = -1;
    int rows_ = 25;
    int cols_ = 80;
    bool latin1_ = false;
    vt::model vt_;
    answers answers_;
    terminal_model model_;
    int start_cursor_shape_ = 1;
    bool job_control_ = false;
    bool exited_ = false;
    int wait_status_ = 0;
    termios start_modes_{};
    std::string output_;
    std::string stderr_;
};

// Whether this system lets a program put bytes back into its own
// terminal's input (TIOCSTI; Linux 6.2 and later can forbid it), tried by a
// child on a terminal of its own.
bool takes_bytes_back();

// True when two sets of terminal modes agree in every flag and control
// character that a program may change (input, output, control and local
// flags, the control characters, the speeds).
bool same_modes(const termios& a, const termios& b);
// The differences between two sets of modes, for assertion messages.
std::string mode_diff(const termios& a, const termios& b);

}  // namespace pty
