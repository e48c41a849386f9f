/*
 * Checks the scripted machine that stands in for a real terminal, and the CP862 conversions that
 * supply its text. Keys and clock steps wait in one script that the input calls consume in order;
 * when it runs dry, the onDry callback decides between carrying on and ScriptExhausted.
 */
#include <gtest/gtest.h>

#include "platform/cp862.h"
#include "platform/headless.h"

namespace qm {
namespace {

TEST(Cp862, LiteralsBecomeStoredBytes) {
    // Bytes keep the order of the source text, so the final mem, written first, gives 0x8D first.
    // Being constexpr, the conversion also works in static_assert, and the size leaves out the
    // terminator.
    constexpr auto shalom = "םולש"_cp862;
    static_assert(shalom.size() == 4);
    EXPECT_EQ(std::string(shalom), "\x8D\x85\x8C\x99");
    EXPECT_EQ(std::string("┌─┐ A"_cp862), "\xDA\xC4\xBF A");
    EXPECT_EQ(Utf8ToCp862("א b"), "\x80 b");
    EXPECT_EQ(Cp862ToUtf8("\x80\x01 \xFF"), "א☺ \u00A0");
}

TEST(Headless, ScriptedKeysComeInOrderAndDryCallbackDecides) {
    HeadlessMachine m;
    m.PushKey(0x3B, 0);
    m.TypeText("ab");
    EXPECT_TRUE(m.KeyAvailable());
    EXPECT_EQ(m.ReadKey(), (Key{0x3B, 0}));
    EXPECT_EQ(m.ReadKey(), (Key{0, 'a'}));
    EXPECT_EQ(m.ReadKey(), (Key{0, 'b'}));
    EXPECT_THROW(m.ReadKey(), ScriptExhausted);

    int calls = 0;
    m.onDry = [&](HeadlessMachine& hm) {
        if (++calls == 1) {
            hm.PushKey(0x01, 0x1B);
            return true;
        }
        return false;
    };
    // The first dry call queues Esc and returns true, so the read tries again and finds it. The
    // second returns false, which ends in the exception.
    EXPECT_EQ(m.ReadKey(), (Key{0x01, 0x1B}));
    EXPECT_THROW(m.ReadKey(), ScriptExhausted);
    EXPECT_EQ(calls, 2);
}

TEST(Headless, ClockMovesOnlyWhenToldOrWhileWaiting) {
    HeadlessMachine m;
    m.SetTime(3600);
    EXPECT_EQ(m.SecondsSinceMidnight(), 3600);
    m.PushClockAdvance(5);
    m.PushKey(0x1C, 0x0D);
    // Looking for a key consumes the queued clock step first: 3600 + 5 = 3605.
    EXPECT_TRUE(m.KeyAvailable());
    EXPECT_EQ(m.SecondsSinceMidnight(), 3605);
    m.ReadKey();
    m.onDry = [](HeadlessMachine&) { return true; };
    // A callback that returns true without queuing a key leaves the wait to time out, and its 1000
    // ms move the clock by one second.
    EXPECT_FALSE(m.WaitForInput(1000));
    EXPECT_EQ(m.SecondsSinceMidnight(), 3606);
    m.SetTime(86399);
    m.Advance(2);
    EXPECT_EQ(m.SecondsSinceMidnight(), 1);
}

TEST(Headless, HangupReachesTheNextInputCall) {
    HeadlessMachine m;
    m.PushKey(0x1C, 0x0D);
    m.SimulateHangup(1);
    // The hangup is reported once and leaves the queued Enter in place for the following call.
    EXPECT_THROW(m.KeyAvailable(), TerminalGone);
    EXPECT_TRUE(m.KeyAvailable());
}

TEST(Headless, CursorMovesOutsideTheScreenAreIgnored) {
    HeadlessMachine m(25);
    m.SetCursorPosition(10, 25);
    m.SetCursorPosition(1, 26);
    EXPECT_EQ(m.CursorRow(), 25);
    EXPECT_EQ(m.CursorColumn(), 10);
}

}  // namespace
}  // namespace qm
