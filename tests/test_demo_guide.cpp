// docs/guide.md's pictures of the tour, against the tour on the headless
// console (see guide_support.h).
#include "guide_support.h"
#include "test_demo_support.h"

namespace {

using namespace demo_test;

// A screen of the tour and the keys that bring it up.
struct tour_screen {
    const char* name;
    void (*keys)();
};

const tour_screen screens[] = {
    {"title", [] { hl::type("Ada"); }},
    {"menu", [] { enter_name("Ada"); }},
    {"fill",
     [] {
         enter_name("Ada");
         choose(fl_item);
         any_key();
     }},
    {"storm",
     [] {
         enter_name("Ada");
         choose(wn_item);
         keys(2);
         hl::press_later(6, 's');
     }},
};

TEST_F(DemoTest, TheGuidesPicturesAreTheToursScreens) {
    for (const tour_screen& s : screens) {
        fresh_console();
        s.keys();
        ASSERT_EQ(run().how, outcome::waiting) << s.name;
        EXPECT_EQ(zot_test::guide_picture(s.name), zot_test::screen_picture())
            << "docs/guide.md, picture " << s.name << ": the tour now shows the second";
    }
}

}  // namespace
