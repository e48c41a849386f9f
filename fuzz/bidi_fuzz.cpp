// Any bytes as a logical UTF-8 paragraph, and as visual lines: laying out
// and reading back never crashes, every line is 80 cells, and a paragraph
// read back once reads back again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/text/bidi_layout.h"

namespace {

std::vector<std::string> Cells(const qm::VisualParagraph& p) {
    std::vector<std::string> out;
    for (const auto& l : p.lines) {
        if (l.cells.size() != 80) abort();
        out.push_back(l.cells);
    }
    if (out.empty() || p.lines.back().continues) abort();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    qm::BidiOptions o;
    // Margins as a record might hold them, within reason and outside it.
    o.rightMarginHe = data[0] % 90;
    o.leftMarginHe = data[1] % 90;
    o.leftMarginEn = data[2] % 90;
    o.rightMarginEn = (data[2] + data[3]) % 90;
    o.finalMem = (data[3] & 1) ? 'O' : 0x8D;
    o.direction = qm::BidiDirection(data[3] / 2 % 3);
    const std::string text(reinterpret_cast<const char*>(data + 4), size - 4);

    // Logical -> visual -> logical, twice.
    const std::string once = qm::VisualToLogical(Cells(qm::LogicalToVisual(text, o)), o);
    const std::string twice = qm::VisualToLogical(Cells(qm::LogicalToVisual(once, o)), o);
    const std::string thrice = qm::VisualToLogical(Cells(qm::LogicalToVisual(twice, o)), o);
    if (thrice != twice) abort();

    // The same bytes as visual lines.
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size(); at += 80) lines.push_back(text.substr(at, 80));
    const std::string read = qm::VisualToLogical(lines, o);
    const std::string again = qm::VisualToLogical(Cells(qm::LogicalToVisual(read, o)), o);
    const std::string more = qm::VisualToLogical(Cells(qm::LogicalToVisual(again, o)), o);
    if (more != again) abort();
    return 0;
}
