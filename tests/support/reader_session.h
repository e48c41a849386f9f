// The real programs in tmux as a mail reader runs them: copies of qmaster
// and qmconfig in bin/, the message in work/, started by its full path from
// other/, with stand-in tools first on PATH.
#pragma once
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/config_record.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"

namespace qm::test {

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct ReaderSession {
    explicit ReaderSession(const std::string& message, const std::string& messageName = "golded.msg")
        : root(false), bin(root / "bin"), work(root / "work"), other(root / "other"), tools(root / "tools"),
          messagePath(work + "/" + messageName) {
        namespace fs = std::filesystem;
        for (const std::string& d : {bin, work, other, tools}) fs::create_directories(d);
        for (const char* p : {"qmaster", "qmconfig"}) fs::copy_file(std::string(QM_BIN_DIR) + "/" + p, bin + "/" + p);
        std::ofstream(messagePath, std::ios::binary) << message;
    }
    // The record beside the programs (else qmconfig UPD makes the default).
    void Record(const ConfigRecord& r) const { WriteConfigRecord(bin + "/QMaster.Cfg", r); }
    // A stand-in program on PATH: a shell script.
    void Tool(const std::string& name, const std::string& script) const {
        const std::string path = tools + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    // Starts qmaster with the message's full path and then `arguments`
    // (already quoted for the shell), from other/.
    void Start(const std::string& arguments = "", Tmux::Options o = {}) {
        o.directory = other;
        const char* path = getenv("PATH");
        o.env.insert(o.env.end(), {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "SHELL=/bin/sh",
                                   "PATH=" + tools + ":" + (path ? path : "/usr/bin:/bin")});
        // The shell writes the exit code down: tmux's own pane status may
        // come too late to be read.
        const std::string run = Tmux::Quote(bin + "/qmaster") + " " + Tmux::Quote(messagePath) +
                                (arguments.empty() ? "" : " " + arguments) + "; echo $? > " +
                                Tmux::Quote(root / "rc");
        tmux = std::make_unique<Tmux>("sh -c " + Tmux::Quote(run), o);
    }
    std::string Message() const { return ReadWholeFile(messagePath); }
    // The program's exit code once it ended, -1 if it did not end in time.
    int ExitCode() const {
        for (int i = 0; i < 750; ++i) {
            const std::string rc = ReadWholeFile(root / "rc");
            if (!rc.empty() && rc.back() == '\n') return std::stoi(rc);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    bool WaitForFile(const std::string& path) const {
        for (int i = 0; i < 750; ++i) {
            if (std::filesystem::exists(path)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    TempDir root;
    std::string bin, work, other, tools, messagePath;
    std::unique_ptr<Tmux> tmux;
};

}  // namespace qm::test
