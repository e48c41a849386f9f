// A small tmpfs of a test's own, to fill up: the full-disk cases. Mounting
// needs root; where it fails the test skips with a message.
#pragma once
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace qm::test {

class SmallTmpfs {
public:
    SmallTmpfs(const std::string& at, const char* size) : at_(at) {
        std::filesystem::create_directories(at_);
        mounted_ = mount("tmpfs", at_.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallTmpfs() {
        if (mounted_) umount2(at_.c_str(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;
    bool mounted() const { return mounted_; }
    static constexpr const char* kSkip = "cannot mount a tmpfs here (needs root): full-disk case not run";

    // Takes every free block with a file of its own.
    void Fill() const {
        const int fd = open((at_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const std::string block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        close(fd);
    }

private:
    std::string at_;
    bool mounted_ = false;
};

}  // namespace qm::test
