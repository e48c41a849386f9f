/*
 * Passes a text screen and its cursor from a parent process to its child through an inherited
 * pipe. The constructor packs a magic, three header bytes and the cells into the pipe, then
 * publishes the read end's number in the environment. The object must outlive the child's start,
 * since its destructor closes that descriptor. The receiver checks variable, descriptor type and
 * magic before it changes any of the caller's values.
 */
#include "platform/terminal/screen_handover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/machine.h"

namespace qm::term {

namespace {

constexpr char kMagic[] = "QMSCREEN1";  // then rows, cursor column, cursor row, the cells
constexpr size_t kMagicSize = sizeof kMagic - 1;
constexpr size_t kHeaderSize = kMagicSize + 3;
constexpr int kMostRows = 50;

}  // namespace

ScreenHandover::ScreenHandover(std::span<const uint8_t> video, int rows, int cursorColumn, int cursorRow) {
    rows = std::clamp(rows, 1, kMostRows);
    std::string data(kMagic, kMagicSize);
    data += char(rows);
    data += char(cursorColumn);
    data += char(cursorRow);
    data.append(reinterpret_cast<const char*>(video.data()), std::min(video.size(), size_t(rows) * kRowBytes));
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // The whole screen fits a pipe's buffer: nobody reads it before the child.
    const ssize_t n = write(fds[1], data.data(), data.size());
    close(fds[1]);
    // F_DUPFD clears close-on-exec on the copy, and the minimum of 3 keeps it off the standard
    // streams; the receiver rejects lower numbers. A short write leaves fd_ at -1, so nothing is
    // published.
    if (n == ssize_t(data.size())) fd_ = fcntl(fds[0], F_DUPFD, 3);  // without close-on-exec
    close(fds[0]);
    if (fd_ < 0) return;
    setenv(kScreenFdVariable, std::to_string(fd_).c_str(), 1);
}

ScreenHandover::~ScreenHandover() {
    if (fd_ < 0) return;
    close(fd_);
    unsetenv(kScreenFdVariable);
}

bool ReceiveScreen(std::span<uint8_t> video, int rows, int& cursorColumn, int& cursorRow) {
    const char* name = getenv(kScreenFdVariable);
    if (!name) return false;
    char* end = nullptr;
    const long fd = strtol(name, &end, 10);
    unsetenv(kScreenFdVariable);
    // Rejects empty text and trailing characters; the upper bound keeps the casts to int in range.
    if (end == name || *end || fd < 3 || fd > 1 << 20) return false;
    // Only a pipe is read: a variable naming the terminal must not take keys.
    struct stat st {};
    if (fstat(int(fd), &st) != 0 || !S_ISFIFO(st.st_mode)) return false;
    fcntl(int(fd), F_SETFL, fcntl(int(fd), F_GETFL) | O_NONBLOCK);
    std::string data;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(int(fd), buffer, sizeof buffer);
        if (n > 0 && data.size() < kHeaderSize + kMostRows * kRowBytes) data.append(buffer, size_t(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;
    }
    if (data.size() < kHeaderSize || data.compare(0, kMagicSize, kMagic) != 0) return false;
    close(int(fd));
    const int handedRows = static_cast<uint8_t>(data[kMagicSize]);
    // The smallest size wins: 50 rows handed to a 25-row screen copy at most 25 * kRowBytes, and a
    // truncated pipe copies only what arrived.
    const size_t cells = std::min({size_t(std::min(handedRows, rows)) * kRowBytes, data.size() - kHeaderSize,
                                   video.size()});
    std::memcpy(video.data(), data.data() + kHeaderSize, cells);
    cursorColumn = static_cast<uint8_t>(data[kMagicSize + 1]);
    cursorRow = static_cast<uint8_t>(data[kMagicSize + 2]);
    return true;
}

}  // namespace qm::term
