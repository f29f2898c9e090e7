// The terminal's environment and the choices it leads to (see termenv.h).
#include "terminal/pure/termenv.h"

#include <errno.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "core/video.h"

namespace zot::pc::termenv {

bool starts_with(const char* s, std::string_view prefix) {
    return s && std::string_view(s).substr(0, prefix.size()) == prefix;
}

namespace {

bool set(const char* value) { return value && *value; }

// TERM as a message may show it: printable ASCII only, and not too long, so
// that a hostile value cannot send sequences to the terminal through stderr.
std::string shown(const char* term) {
    std::string s(term, std::min<std::size_t>(std::strlen(term), 40));
    for (char& c : s)
        if (c < 0x20 || c > 0x7e) c = '?';
    return s;
}

// Words of text into lines of at most width characters, appended to lines;
// a word longer than the line is cut.
void wrap_words(std::string_view text, std::size_t width, std::vector<std::string>& lines) {
    std::string line;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        std::string_view word = text.substr(0, std::min(end, width));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(line);
}

}  // namespace

bool linux_console(const char* term) { return starts_with(term, "linux"); }

bool cannot_address(const char* term) {
    if (!set(term)) return true;
    const std::string_view t(term);
    return t == "dumb" || starts_with(term, "dumb-") || t == "unknown";
}

std::string refusal(std::string_view program, const char* term) {
    std::string line(program);
    if (!set(term)) return line + ": TERM is not set, so nothing says the terminal can place the cursor";
    return line + ": this terminal (TERM=" + shown(term) + ") cannot place the cursor";
}

std::string no_terminal(std::string_view program, bool own) {
    std::string line(program);
    if (own) return line + ": no terminal to draw on (/dev/tty)";
    return line + ": standard input and output must be a terminal";
}

const char* program_name() {
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    return program_invocation_short_name;
#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__) || \
    defined(__DragonFly__)
    return getprogname();
#else
    return "zot";
#endif
}

multiplexer inside(const char* term, const char* tmux, const char* sty) {
    if (starts_with(term, "screen") && (!set(tmux) || set(sty))) return multiplexer::screen;
    if (set(tmux) || starts_with(term, "tmux")) return multiplexer::tmux;
    return multiplexer::none;
}

bool mouse_reports(multiplexer m) { return m != multiplexer::screen; }

bool has_rgb(std::string_view features) {
    while (!features.empty()) {
        const std::size_t end = std::min(features.find_first_of(",\n"), features.size());
        if (features.substr(0, end) == "RGB") return true;
        features.remove_prefix(std::min(end + 1, features.size()));
    }
    return false;
}

tmux_answer read_tmux_answer(std::string_view out) {
    tmux_answer a;
    const std::size_t space = std::min(out.find(' '), out.size());
    a.rgb = has_rgb(out.substr(0, space));
    for (std::size_t i = space + 1; i < out.size() && out[i] >= '0' && out[i] <= '9' && a.created < 1'000'000'000'000;
         ++i)
        a.created = a.created * 10 + (out[i] - '0');
    return a;
}

bool ask_tmux_again(const tmux_answer& a, long long now_s) {
    return !a.rgb && a.created > 0 && now_s - a.created <= 2 && now_s - a.created >= -2;
}

bool ask_to_grow(int cols, int rows, multiplexer m, bool linux_console) {
    return (cols < screen_cols || rows < screen_rows) && m == multiplexer::none && !linux_console;
}

std::string resize_to(int cols, int rows) {
    return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

std::string grow_request(int cols, int rows) {
    return resize_to(std::max(cols, screen_cols), std::max(rows, screen_rows));
}

namespace {

// Phrases packed into lines of at most width characters, a phrase broken
// only where it is longer than the line.
std::vector<std::string> pack(const std::vector<std::string>& phrases, std::size_t width) {
    std::vector<std::string> lines;
    for (const std::string& phrase : phrases) {
        if (!lines.empty() && lines.back().size() + 1 + phrase.size() <= width)
            lines.back() += ' ' + phrase;
        else
            wrap_words(phrase, width, lines);
    }
    return lines;
}

// The longest word of the phrases: narrower lines would cut it.
std::size_t longest_word(const std::vector<std::string>& phrases) {
    std::size_t longest = 0;
    for (const std::string& phrase : phrases) {
        std::size_t run = 0;
        for (const char c : phrase) {
            run = c == ' ' ? 0 : run + 1;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

}  // namespace

// The notice in ever shorter forms, each keeping what matters most: the
// size needed and how to leave; the terminal's own size goes first.
std::vector<std::string> notice_lines(int cols, int rows) {
    const std::string needed = std::to_string(screen_cols) + " columns by " + std::to_string(screen_rows) + " rows,";
    const std::string needed_short = std::to_string(screen_cols) + " x " + std::to_string(screen_rows) + ",";
    const std::string needed_shortest = std::to_string(screen_cols) + "x" + std::to_string(screen_rows);
    const std::vector<std::vector<std::string>> forms = {
        {"This terminal is " + std::to_string(cols) + " x " + std::to_string(rows) + ".", "Please make it at least",
         needed, "or press Ctrl-C to leave."},
        {"Please make it at least", needed, "or press Ctrl-C to leave."},
        {"Make it " + needed_short, "or Ctrl-C to leave."},
        {needed_shortest, "Ctrl-C"},
    };
    const std::size_t width = cols > 0 ? static_cast<std::size_t>(cols) : 1;
    const std::size_t height = rows > 0 ? static_cast<std::size_t>(rows) : 1;
    std::vector<std::string> lines;
    for (const std::vector<std::string>& form : forms) {
        lines = pack(form, width);
        if (lines.size() <= height && longest_word(form) <= width) return lines;
    }
    lines.resize(std::min(lines.size(), height));
    return lines;
}

}  // namespace zot::pc::termenv
