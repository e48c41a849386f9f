// The console font layout and a descriptor that is no virtual console.
#include "platform/terminal/console_font.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

namespace qm::term {
namespace {

// 4096 bytes are 256 characters of 16 lines. The fill gives values from 1 to 251, so a zero in the
// result can only be padding, and 251 is no multiple of 16, so the glyphs compared here differ
// from their neighbours.
TEST(ConsoleFont, EachCharacterTakesAThirtyTwoLineSlot) {
    std::vector<uint8_t> font(4096);
    for (size_t i = 0; i < font.size(); ++i) font[i] = uint8_t(i % 251 + 1);
    const std::vector<uint8_t> data = ConsoleFontData(font);
    ASSERT_EQ(data.size(), 256u * 32);
    for (size_t c : {size_t(0), size_t(0x80), size_t(255)}) {
        for (size_t line = 0; line < 16; ++line) EXPECT_EQ(data[c * 32 + line], font[c * 16 + line]) << c;
        for (size_t line = 16; line < 32; ++line) EXPECT_EQ(data[c * 32 + line], 0) << c;
    }
}

// /dev/null opens for writing but takes no console font requests, so loading must report false.
// The later calls then run with no font loaded and have to cope with that.
TEST(ConsoleFont, ANonConsoleRefusesAndRestoringDoesNothing) {
    const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(LoadConsoleFont(fd, std::vector<uint8_t>(4096, 0xFF)));
    RestoreConsoleFont();
    ReapplyConsoleFont();
    DropConsoleFont();
    close(fd);
}

}  // namespace
}  // namespace qm::term
