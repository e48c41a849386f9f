// A program of this system started over the screen finds the screen as it
// stood, as a DOS child found the adapter's memory: the parent hands its
// cells to the child through a pipe the child inherits, named in the
// environment variable QM_SCREEN_FD. Nothing is written to disk, and only
// the one child started meanwhile inherits the pipe.
#pragma once
#include <cstdint>
#include <span>

namespace qm::term {

inline constexpr const char* kScreenFdVariable = "QM_SCREEN_FD";

// Parent side, around starting the child: the cells (rows * 160 bytes) and
// the cursor are put into a pipe whose read end the next child inherits;
// the destructor closes it and removes the variable. Without a pipe (no
// descriptors left) the child simply starts on a blank screen.
class ScreenHandover {
public:
    ScreenHandover(std::span<const uint8_t> video, int rows, int cursorColumn, int cursorRow);
    ~ScreenHandover();
    ScreenHandover(const ScreenHandover&) = delete;
    ScreenHandover& operator=(const ScreenHandover&) = delete;
    bool Handed() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Child side: when QM_SCREEN_FD names such a pipe, its cells are copied
// into `video` (the rows both have) and the cursor into the two values;
// true then. The variable is removed either way.
bool ReceiveScreen(std::span<uint8_t> video, int rows, int& cursorColumn, int& cursorRow);

}  // namespace qm::term
