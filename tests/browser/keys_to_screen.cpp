// Runs one of the web page's programs (the tour or an example) on the
// headless console with the keys given, and prints the screen as it stands
// when the keys run out or the program ends: the browser tests compare the
// page's screen with it, and this program built for WebAssembly with the
// same program built for this machine.
//
//   keys_to_screen PROGRAM TIME WORD...
// PROGRAM is zotdemo, hello, form or picker; TIME is what time() returns.
// Each WORD is a:ARG (an argument for the program), t:TEXT (each byte of
// TEXT typed), k:CODE (a key code as getkey returns it), c:ROW:COL (a click
// of the left button at that cell) or later:POLLS:CODE (a key that kbhit
// sees only after POLLS empty polls). Prints one line of
// JSON: the screen array as 8,000 hex digits, its rows as text (UTF-8), the
// cursor, how the run ended (waiting for a key, returned or exit) with its
// status, and the heap the program holds at that moment.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zot/headless.h"
#include "core/video.h"
#include "zotdemo.h"

int hello_main();
int form_main();
int picker_main(int argc, char** argv);

namespace {

namespace hl = zot::headless;

struct outcome {
    const char* how;
    int status;
};

// Runs the program until it ends or waits for a key that is not queued.
outcome run(const std::string& program, std::vector<char*>& args) {
    try {
        int status = 0;
        if (program == "zotdemo") status = zotdemo_main();
        else if (program == "hello") status = hello_main();
        else if (program == "form") status = form_main();
        else status = picker_main(static_cast<int>(args.size()) - 1, args.data());
        return {"returned", status};
    } catch (const hl::out_of_keys&) {
        return {"waiting", 0};
    } catch (const hl::exit_called& e) {
        return {"exit", e.status};
    }
}

// UTF-8 text as the inside of a JSON string.
std::string json_text(const std::string& s) {
    std::string out;
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

bool starts(const char* word, const char* with) { return std::strncmp(word, with, std::strlen(with)) == 0; }

// Queues one word of the key list (or takes an argument); false for a word
// nobody knows.
bool take_word(char* word, std::vector<char*>& args) {
    if (starts(word, "a:")) {
        args.insert(args.end() - 1, word + 2);
        return true;
    }
    if (starts(word, "t:")) {
        hl::type(word + 2);
        return true;
    }
    if (starts(word, "k:")) {
        hl::press(std::atoi(word + 2));
        return true;
    }
    if (starts(word, "c:")) {
        char* rest = nullptr;
        const long row = std::strtol(word + 2, &rest, 10);
        if (!rest || *rest != ':') return false;
        hl::click(static_cast<int>(row), std::atoi(rest + 1));
        return true;
    }
    if (starts(word, "later:")) {
        char* rest = nullptr;
        const long polls = std::strtol(word + 6, &rest, 10);
        if (!rest || *rest != ':') return false;
        hl::press_later(static_cast<int>(polls), std::atoi(rest + 1));
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: keys_to_screen PROGRAM TIME WORD...\n");
        return 2;
    }
    const std::string program = argv[1];
    if (program != "zotdemo" && program != "hello" && program != "form" && program != "picker") {
        std::fprintf(stderr, "keys_to_screen: no program %s\n", argv[1]);
        return 2;
    }
    hl::reset();
    hl::set_time(std::atol(argv[2]));
    std::vector<char*> args = {argv[1], nullptr};
    for (int i = 3; i < argc; ++i) {
        if (!take_word(argv[i], args)) {
            std::fprintf(stderr, "keys_to_screen: unknown word %s\n", argv[i]);
            return 2;
        }
    }
    const outcome o = run(program, args);
    std::printf("{\"screen\":\"");
    const unsigned char* s = hl::screen();
    for (int i = 0; i < zot::pc::screen_bytes; ++i) std::printf("%02x", s[i]);
    std::printf("\",\"text\":[");
    for (int row = 1; row <= zot::pc::screen_rows; ++row)
        std::printf("%s\"%s\"", row > 1 ? "," : "", json_text(hl::row_text(row)).c_str());
    std::printf("],\"col\":%d,\"row\":%d,\"how\":\"%s\",\"status\":%d,\"heap\":%llu}\n", hl::cursor_col(),
                hl::cursor_row(), o.how, o.status, static_cast<unsigned long long>(hl::heap_used()));
    return 0;
}
