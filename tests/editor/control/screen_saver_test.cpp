// The star field: its start, one frame's step, and the saver as the main
// loop's wait runs it: after the idle minutes, in mode 13h with the grey
// palette, stopped by a key (thrown away) or the mouse.
#include "editor/control/screen_saver.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/control/read_key.h"
#include "tests/editor/control/control_helpers.h"

namespace qm::test {
namespace {

constexpr int kFar = 100000;  // a star placed here is never on the screen

// A field whose stars are all off the screen but those a test places.
StarField Empty() {
    StarField s;
    for (int i = 1; i <= kStarCount; ++i) {
        s.x[size_t(i)] = kFar;
        s.y[size_t(i)] = 0;
        s.z[size_t(i)] = 0;
    }
    return s;
}

TEST(StarField, StarsStartOnTheCircleAtSeededDepths) {
    std::mt19937 random(7);
    const StarField s = StartStars(random);
    std::mt19937 again(7);
    for (int i = 1; i <= kStarCount; ++i) ASSERT_EQ(s.z[size_t(i)], -int(again() % 320)) << i;
    struct Case {
        int i, x, y;
    };
    for (const Case& c : std::vector<Case>{{100, 40, 0}, {200, 0, -40}, {300, -40, 0}, {400, 0, 40}, {50, 28, 28},
                                           {1, 1, 40}, {33, 20, 35}}) {
        EXPECT_EQ(s.x[size_t(c.i)], c.x) << c.i;
        EXPECT_EQ(s.y[size_t(c.i)], c.y) << c.i;
    }
}

TEST(StarField, AStepMovesEachStarNearerAndBrighter) {
    struct Case {
        const char* what;
        int x, y, z;       // before the step
        int zAfter;
        int column, row;   // where it is drawn; -1: not drawn
        int colour;
    };
    const std::vector<Case> cases = {
        {"far: colour 10", 40, 0, -100, -97, 160 * 40 / 417 + 160, 100, 10},
        {"up and left", -40, 40, 0, 3, 160 * -40 / 317 + 160, 100 - 160 * 40 / 317, 10},
        {"nearer: z div 2", 0, -40, 200, 203, 160, 100 + 160 * 40 / 117, 101},
        {"at 277 it starts again far away", 40, 0, 277, -20, 160 * 40 / 340 + 160, 100, 10},
        {"off the bottom", 0, -40, 270, 273, -1, -1, 0},
        {"column 318 is drawn", 158, 0, 157, 160, 318, 100, 80},
        {"column 319 is not", 159, 0, 157, 160, -1, -1, 0},
    };
    for (const Case& c : cases) {
        StarField s = Empty();
        // Star 100 sits at (40, 0) on the circle, where a restart puts it.
        s.x[100] = c.x;
        s.y[100] = c.y;
        s.z[100] = c.z;
        std::vector<uint8_t> pixels(64000, 0);
        const int oldColumn = 160 * c.x / (320 - c.z) + 160, oldRow = 100 - 160 * c.y / (320 - c.z);
        if (oldColumn > 0 && oldColumn < 319 && oldRow >= 0 && oldRow < 200) pixels[size_t(oldRow * 320 + oldColumn)] = 99;
        StepStars(s, pixels);
        EXPECT_EQ(s.z[100], c.zAfter) << c.what;
        std::vector<int> lit;
        for (size_t p = 0; p < pixels.size(); ++p)
            if (pixels[p]) lit.push_back(int(p));
        if (c.column < 0) {
            EXPECT_TRUE(lit.empty()) << c.what;
        } else {
            ASSERT_EQ(lit, std::vector<int>{c.row * 320 + c.column}) << c.what;
            EXPECT_EQ(pixels[size_t(lit[0])], c.colour) << c.what;
        }
    }
}

// An editor waiting in the main loop's key read with the saver allowed.
struct Waiting : ControlEditor {
    std::vector<std::vector<uint8_t>> frames;
    Waiting(int minutes) {
        ed.config.screenSaverMinutes = uint8_t(minutes);
        ed.clockSeconds = ed.lastKeyTime = machine.SecondsSinceMidnight();
        ed.randomGenerator.seed(42);
    }
    // Idle until the saver drew `wanted` frames (or `limit` seconds passed
    // without it), then `stop` should end it; three frames later a key does.
    // Returns the key read afterwards.
    Key Wait(size_t wanted, int limit, const std::function<void(HeadlessMachine&)>& stop) {
        const int64_t start = machine.Millis();
        bool stopped = false;
        machine.onDry = [=, this, &stopped](HeadlessMachine& m) mutable {
            if (m.VideoMode() == 0x13) {
                frames.emplace_back(m.Graphics().begin(), m.Graphics().end());
                if (frames.size() == wanted) stop(m);
                if (frames.size() == wanted + 3) m.PushKey(Letter('y'));
                return true;
            }
            if (stopped || frames.size() >= wanted || m.Millis() - start >= int64_t(limit) * 1000) {
                stopped = true;
                m.PushKey(Letter('n'));
            }
            return true;
        };
        return ed.ReadKey(true, true);
    }
};

TEST(ScreenSaver, StartsAfterTheIdleMinutesAndAKeyEndsIt) {
    Waiting w(1);
    w.Keys({});
    const Key next = w.Wait(3, 120, [](HeadlessMachine& m) { m.PushKey(Letter('x')); });
    ASSERT_EQ(w.frames.size(), 3u);
    EXPECT_EQ(next, Letter('n'));  // the key that stopped the saver was thrown away
    EXPECT_EQ(w.machine.VideoMode(), 3);
    for (int c : {1, 30, 255}) {
        EXPECT_EQ(w.machine.palette[size_t(c)][0], c / 3) << c;
        EXPECT_EQ(w.machine.palette[size_t(c)][2], c / 3) << c;
    }
    // The frames are those of the seeded field, stars still far and dim.
    std::mt19937 random(42);
    StarField expected = StartStars(random);
    std::vector<uint8_t> pixels(64000, 0);
    for (const auto& frame : w.frames) {
        StepStars(expected, pixels);
        EXPECT_EQ(frame, pixels);
        int lit = 0;
        for (uint8_t p : frame) {
            if (p) ++lit;
            ASSERT_TRUE(p == 0 || p == 10);
        }
        EXPECT_GT(lit, 100);
    }
    EXPECT_NE(w.frames[0], w.frames[2]);
    // Back in text mode: the frame is drawn again and the idle time counts anew.
    EXPECT_NE(w.StatusRow().find("F1"), std::string::npos);
    EXPECT_GE(w.ed.lastKeyTime, w.ed.clockSeconds);
}

TEST(ScreenSaver, NotBeforeItsTimeAndNeverWithZeroMinutes) {
    Waiting early(1);
    early.Wait(1, 59, [](HeadlessMachine&) {});
    EXPECT_TRUE(early.frames.empty());
    Waiting never(0);
    never.Wait(1, 3600, [](HeadlessMachine&) {});
    EXPECT_TRUE(never.frames.empty());
}

TEST(ScreenSaver, AMouseMoveOrClickEndsItOnlyWithAMouse) {
    for (bool click : {false, true}) {
        Waiting w(2);
        w.ed.mousePresent = true;
        w.machine.mouseInstalled = true;
        w.Wait(2, 300, [click](HeadlessMachine& m) {
            if (click) m.PushMouse(1, m.mouse.column, m.mouse.row);
            else m.PushMouse(0, m.mouse.column + 1, m.mouse.row);
        });
        EXPECT_EQ(w.frames.size(), 2u) << click;
        EXPECT_EQ(w.machine.VideoMode(), 3) << click;
        EXPECT_EQ(w.ed.mouseHeld, click);  // the click does not reach the text
    }
    // Without a mouse driver, moving it does nothing: a key is needed.
    Waiting w(1);
    w.Wait(4, 120, [](HeadlessMachine& m) { m.PushMouse(0, 9, 9); });
    EXPECT_EQ(w.frames.size(), 7u);
}

}  // namespace
}  // namespace qm::test
