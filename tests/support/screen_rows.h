// Rows of the headless screen as text, for comparing a box or a screen
// whole against a raw string literal:
//   EXPECT_EQ(ScreenRows(m, 10, 12), R"(
//                      ┌─ caption ─┐
//                      │␣␣text␣␣␣␣␣│
//                      └───────────┘)");
// Each row is preceded by '\n' (so the literal starts on a line of its own),
// read through the CP862 glyph table, with its trailing blanks dropped.
// FFh, the blank that fills dialogs, shows as ␣, which CP862 has not.
#pragma once
#include <string>

#include "platform/cp862.h"
#include "platform/headless.h"

namespace qm::test {

inline std::string ScreenRows(const HeadlessMachine& m, int first, int last) {
    std::string out;
    for (int r = first; r <= last; ++r) {
        std::string bytes = m.RowBytes(r);
        bytes.erase(bytes.find_last_not_of(' ') + 1);
        out += '\n';
        for (char b : bytes) out += static_cast<unsigned char>(b) == 0xFF ? std::string("␣") : Cp862ToUtf8(std::string(1, b));
    }
    return out;
}

}  // namespace qm::test
