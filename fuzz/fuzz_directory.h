// A private directory for the whole fuzz run, removed at exit.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qm::fuzz {

// The directory's path ending in "/". Never destroyed, so the clean-up at
// exit can still name it.
inline const std::string& FuzzDirectory() {
    static const std::string* dir = [] {
        char tmpl[] = "/tmp/qmfuzz-XXXXXX";
        if (!mkdtemp(tmpl)) abort();
        auto* d = new std::string(std::string(tmpl) + "/");
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(FuzzDirectory(), ec);
        });
        return d;
    }();
    return *dir;
}

}  // namespace qm::fuzz
