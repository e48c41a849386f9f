// The product's own sources read line by line, for the tests that hold a
// rule over all of them (which includes point where, who writes the
// document).
#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qm::test {

// Calls `line` with each line of every .h and .cpp file below editor/,
// common/, platform/ and config/ (the path relative to the source tree, the
// line number, the text); returns how many files were read.
inline int ForEachSourceLine(const std::function<void(const std::string&, int, const std::string&)>& line) {
    namespace fs = std::filesystem;
    const fs::path root = QM_SOURCE_DIR;
    int files = 0;
    for (const char* top : {"editor", "common", "platform", "config"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            ++files;
            const std::string path = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string text;
            for (int n = 1; std::getline(in, text); ++n) line(path, n, text);
        }
    }
    return files;
}

// The findings one to a line, for a failure message.
inline std::string OnePerLine(const std::vector<std::string>& found) {
    std::string all;
    for (const auto& f : found) all += f + "\n";
    return all;
}

}  // namespace qm::test
