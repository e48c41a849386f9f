/*
 * Checks how a screen passes from a parent process to its child through a pipe whose descriptor
 * number travels in an environment variable. Both ends run in this one process: ScreenHandover
 * publishes the cells and cursor, and ReceiveScreen reads them and clears the variable, whether or
 * not it accepts what it finds.
 */
#include "platform/terminal/screen_handover.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace qm::term {
namespace {

// A row is 80 cells of two bytes, hence 160. Steps of 7 vary the bytes, so shifted or missing data
// shows in the comparison.
std::vector<uint8_t> Screen(int rows, uint8_t seed) {
    std::vector<uint8_t> v(size_t(rows) * 160);
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(seed + i * 7);
    return v;
}

TEST(ScreenHandover, TheChildFindsTheParentsCellsAndCursor) {
    for (int rows : {25, 50}) {
        SCOPED_TRACE(rows);
        const std::vector<uint8_t> parent = Screen(rows, 3);
        // Room for 50 rows even when 25 are handed over; the comparison below takes just the rows
        // sent.
        std::vector<uint8_t> child(50 * 160, 0);
        int column = 1, row = 1;
        {
            const ScreenHandover handover(parent, rows, 17, 9);
            ASSERT_TRUE(handover.Handed());
            ASSERT_NE(getenv(kScreenFdVariable), nullptr);
            EXPECT_TRUE(ReceiveScreen(child, rows, column, row));
            EXPECT_EQ(getenv(kScreenFdVariable), nullptr) << "not handed on to the child's children";
        }
        EXPECT_EQ(std::vector<uint8_t>(child.begin(), child.begin() + rows * 160), parent);
        EXPECT_EQ(column, 17);
        EXPECT_EQ(row, 9);
        EXPECT_EQ(getenv(kScreenFdVariable), nullptr);
    }
}

TEST(ScreenHandover, OnlyAPipeHoldingAScreenIsRead) {
    std::vector<uint8_t> child(25 * 160, 0x55);
    int column = 1, row = 1;
    EXPECT_FALSE(ReceiveScreen(child, 25, column, row)) << "no variable";

    const int file = open("/dev/null", O_RDONLY);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "not a screen", 12), 12);
    // With the write end closed, a reader wanting a full screen meets the end of the data after 12
    // bytes instead of waiting for more.
    close(fds[1]);
    for (std::string value : {std::string("0"), std::to_string(file), std::to_string(fds[0]), std::string("x")}) {
        SCOPED_TRACE(value);
        setenv(kScreenFdVariable, value.c_str(), 1);
        EXPECT_FALSE(ReceiveScreen(child, 25, column, row));
        EXPECT_EQ(getenv(kScreenFdVariable), nullptr);
    }
    // A refused screen must leave the caller's cells and cursor as they were.
    EXPECT_EQ(child, std::vector<uint8_t>(25 * 160, 0x55));
    EXPECT_EQ(column, 1);
    close(file);
    close(fds[0]);
}

}  // namespace
}  // namespace qm::term
