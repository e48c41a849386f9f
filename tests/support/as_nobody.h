// Permission bits do not bind root, and CI runs the tests as root: a test of
// what a user may not read or write runs its checks as user nobody.
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace qm::test {

class AsNobody {
public:
    // The paths (the test's directory and files) are handed to nobody first,
    // so that only their mode bits decide.
    explicit AsNobody(const std::vector<std::string>& paths) : root_(geteuid() == 0) {
        if (!root_) return;
        for (const std::string& p : paths) ok_ = ok_ && chown(p.c_str(), kNobody, kNobody) == 0;
        ok_ = ok_ && setegid(kNobody) == 0 && seteuid(kNobody) == 0;
    }
    ~AsNobody() {
        if (root_) {
            (void)!seteuid(0);
            (void)!setegid(0);
        }
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
    bool ok() const { return ok_; }

private:
    static constexpr uid_t kNobody = 65534;
    bool root_;
    bool ok_ = true;
};

}  // namespace qm::test
