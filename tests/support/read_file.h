// A whole file's bytes, and the mail reader's sample messages kept with the
// tests.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace qm::test {

// The file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A file of tests/fixtures/golded/.
inline std::string GoldedFixturePath(const std::string& name) {
    return std::string(QM_SOURCE_DIR) + "/tests/fixtures/golded/" + name;
}
inline std::string ReadGoldedFixture(const std::string& name) { return ReadWholeFile(GoldedFixturePath(name)); }

}  // namespace qm::test
