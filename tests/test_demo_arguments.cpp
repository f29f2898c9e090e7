// The tour's command line: --help and --version answer, anything else is a
// mistake, and only no argument at all runs the tour.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "zot/version.h"
#include "zotdemo.h"

namespace {

// What one call wrote to a stream.
std::string written(std::FILE* f) {
    std::string s;
    // C requires a repositioning call between writing and reading the same update stream, and the
    // text starts at offset 0.
    std::rewind(f);
    // c stays an int so that a 0xFF byte is not taken for EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
    return s;
}

// argv holds the program name first and, unlike main's, no null pointer after the last argument,
// so only the count bounds it.
struct Case {
    std::vector<const char*> argv;
    // -1 lets the tour run, 0 means the question was answered, 2 that the arguments were refused.
    int status;
    const char* out_has;  // null: nothing on out
    const char* err_has;  // null: nothing on err
};

TEST(DemoArguments, AnswersOrRefusesBeforeTheTour) {
    // Must outlive cases, which keep only its c_str() pointer.
    const std::string version = "zotdemo (ZOT) " + std::to_string(ZOT_VERSION_MAJOR) + "." +
                                std::to_string(ZOT_VERSION_MINOR) + "\n";
    // With two arguments even a valid first one is refused, and the message names that first one:
    // '--help', not 'extra'.
    const std::vector<Case> cases = {
        {{"zotdemo"}, -1, nullptr, nullptr},
        {{"zotdemo", "--help"}, 0, "usage: zotdemo [--help | --version]\n", nullptr},
        {{"zotdemo", "-h"}, 0, "80 columns by 25 rows", nullptr},
        {{"zotdemo", "--version"}, 0, version.c_str(), nullptr},
        {{"zotdemo", "-V"}, 0, version.c_str(), nullptr},
        {{"zotdemo", "--colour"}, 2, nullptr, "zotdemo: unexpected argument '--colour'\nusage: zotdemo"},
        {{"zotdemo", "tour"}, 2, nullptr, "unexpected argument 'tour'"},
        {{"zotdemo", "--help", "extra"}, 2, nullptr, "unexpected argument '--help'"},
        {{"zotdemo", ""}, 2, nullptr, "unexpected argument ''"},
    };
    for (const auto& k : cases) {
        std::string label;
        for (const char* a : k.argv) label += std::string(a) + " ";
        // New streams for each case, so an earlier case's text cannot satisfy or spoil a later
        // check.
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_TRUE(out && err);
        EXPECT_EQ(zotdemo_arguments(static_cast<int>(k.argv.size()), k.argv.data(), out, err), k.status) << label;
        const std::string o = written(out), e = written(err);
        // Expected text need only occur somewhere in the output, but a null demands a wholly empty
        // stream.
        if (k.out_has) EXPECT_NE(o.find(k.out_has), std::string::npos) << label << ": " << o;
        else EXPECT_EQ(o, "") << label;
        if (k.err_has) EXPECT_NE(e.find(k.err_has), std::string::npos) << label << ": " << e;
        else EXPECT_EQ(e, "") << label;
        std::fclose(out);
        std::fclose(err);
    }
}

}  // namespace
