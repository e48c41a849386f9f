#include <gtest/gtest.h>

#include "tests/support/tmux.h"

namespace {

TEST(QmKeys, Starts) {
    qm::test::Tmux t(std::string(QM_BIN_DIR) + "/qmkeys");
    ASSERT_TRUE(t.Started());
    EXPECT_TRUE(t.WaitForText("Press Esc twice"));
}

}  // namespace
