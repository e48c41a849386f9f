// A private temporary directory that is also the current directory while it
// lives, removed with everything in it afterwards.
#pragma once
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/read_file.h"

namespace qm::test {

// Makes a uniquely named directory under /tmp and, if asked, moves the whole process there, so
// relative paths resolve inside it. The destructor moves back, then deletes the tree. Objects that
// enter must end in reverse order of creation, since each returns to the directory it found.
class TempDir {
public:
    explicit TempDir(bool enter = true) : enter_(enter) {
        // A writable array, because mkdtemp puts the final name over the X's in place.
        char buf[] = "/tmp/qmtest-XXXXXX";
        if (!mkdtemp(buf)) throw std::runtime_error("mkdtemp failed");
        path_ = buf;
        if (enter_) {
            char cwd[PATH_MAX];
            // Read before chdir; if this fails, old_ stays empty and the destructor does not move
            // back.
            if (getcwd(cwd, sizeof cwd)) old_ = cwd;
            if (chdir(path_.c_str()) != 0) throw std::runtime_error("chdir failed");
        }
    }
    ~TempDir() {
        if (enter_ && !old_.empty()) (void)!chdir(old_.c_str());
        std::error_code ec;
        // Undo any permission a test took away so that removal works.
        for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        // The loop visits only what is inside path_, so the directory itself needs its own call.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream f(*this / name, std::ios::binary);
        f << bytes;
    }
    // A missing file reads as empty; Exists tells the two apart.
    std::string Read(const std::string& name) const {
        return ReadWholeFile(*this / name);
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(*this / name); }

private:
    bool enter_;
    std::string path_;
    std::string old_;
};

}  // namespace qm::test
