// The real programs in tmux as a mail reader runs them: copies of qmaster
// and qmconfig in bin/, the message in work/, started by its full path from
// other/, with stand-in tools first on PATH. Run() starts any other command
// line in the same place.
#pragma once
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/config_record.h"
#include "tests/support/read_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"

namespace qm::test {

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
    // (already quoted for the shell), from other/ unless told.
    void Start(const std::string& arguments = "", Tmux::Options o = {}) {
        Run(Tmux::Quote(bin + "/qmaster") + " " + Tmux::Quote(messagePath) + (arguments.empty() ? "" : " " + arguments),
            std::move(o));
    }
    // Runs a shell command line in a new tmux, from other/ unless told; a
    // session started before is closed first.
    void Run(const std::string& command, Tmux::Options o = {}) {
        if (o.directory.empty()) o.directory = other;
        const char* path = getenv("PATH");
        // Removals ("-NAME") go before the settings: env takes its options first.
        o.env.insert(o.env.end(), {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "SHELL=/bin/sh",
                                   "PATH=" + tools + ":" + (path ? path : "/usr/bin:/bin")});
        tmux.reset();
        std::filesystem::remove(root / "rc");
        // The shell writes the exit code down: tmux's own pane status may
        // come too late to be read.
        tmux = std::make_unique<Tmux>("sh -c " + Tmux::Quote(command + "; echo $? > " + Tmux::Quote(root / "rc")), o);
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
    bool Running() const { return ReadWholeFile(root / "rc").empty(); }
    // The program the pane's shell started.
    int ProgramPid() const {
        const std::string shell = tmux->Display("#{pane_pid}");
        const std::string children = ReadWholeFile("/proc/" + shell + "/task/" + shell + "/children");
        return children.empty() ? -1 : std::stoi(children);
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
