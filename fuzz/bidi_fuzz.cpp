// Any bytes as a logical UTF-8 paragraph, and as visual lines: laying out
// and reading back never crashes, every line is 80 cells, a paragraph read
// back once reads back again unchanged (see the limits below), the
// layout's own resolver orders every line as FriBidi does, and a UTF-8
// paragraph lays out as its characters.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/line_width.h"
#include "editor/text/bidi_layout.h"

namespace {

constexpr size_t kLongestRun = 20;

std::vector<std::string> Cells(const qm::VisualParagraph& p) {
    std::vector<std::string> out;
    for (const auto& l : p.lines) {
        if (l.cells.size() != qm::kLineWidth) abort();
        out.push_back(l.cells);
    }
    if (out.empty() || p.lines.back().continues) abort();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    qm::BidiOptions o;
    // Margins anywhere, even outside the screen: nothing may crash.
    o.rightMarginHe = data[0] % 90;
    o.leftMarginHe = data[1] % 90;
    o.leftMarginEn = data[2] % 90;
    o.rightMarginEn = (data[2] + data[3]) % 90;
    o.finalMem = (data[3] & 1) ? 'O' : 0x8D;
    o.direction = qm::BidiDirection(data[3] / 2 % 3);
    std::string text(reinterpret_cast<const char*>(data + 4), size - 4);
    {
        // The short way from UTF-8 to cells lays out as the characters do.
        const qm::VisualParagraph fast = qm::LogicalToVisual(text, o);
        const qm::VisualParagraph general = qm::LogicalToVisual(qm::DecodeUtf8(text), o);
        if (Cells(fast) != Cells(general) || fast.hebrew != general.hebrew || fast.unshown != general.unshown ||
            fast.dropped != general.dropped)
            abort();
    }
    qm::VisualToLogical({text.substr(0, qm::kLineWidth)}, o);
    {
        const std::u32string line = qm::DecodeUtf8(text).substr(0, 200);
        for (bool rtl : {false, true})
            if (qm::VisualOrder(line, rtl) != qm::VisualOrderByFriBidi(line, rtl)) abort();
    }

    // The round trips below hold for any text between margins at least 40
    // columns apart, but for these two limits.
    o.rightMarginHe = 60 + data[0] % 21;
    o.leftMarginHe = 1 + data[1] % 20;
    o.leftMarginEn = 1 + data[2] % 20;
    o.rightMarginEn = 60 + (data[2] + data[3]) % 21;
    for (char& c : text)
        if (c == 0) c = ' ';  // the byte 00h is a blank on the screen
    // A run of blanks where a line is wrapped stays in front of the next
    // line; one wider than a line leaves lines of one blank, which the
    // reading takes for no text, so the run comes back shorter and the
    // paragraph wraps elsewhere.
    const std::string longRun(kLongestRun + 1, ' ');
    for (size_t k; (k = text.find(longRun)) != std::string::npos;) text.erase(k, 1);
    // A word wider than the margins stands alone, cut at the screen's edge,
    // where its blanks are not told from layout.
    size_t word = 0;
    for (char c : text) {
        word = c == ' ' ? 0 : word + 1;
        if (word >= 40) return 0;
    }
    // Else a paragraph is read back as a text that lays out as its lines,
    // or, where none is found (each line is read on its own, and where
    // neutrals stand between runs of both directions a line can read as
    // another order of its runs, whose paragraph wraps elsewhere), as one
    // that lays out as the lines it was read from: either reads back as
    // itself. A character the screen cannot show becomes the marker at the
    // first layout, and a final mem stand-in next to a Hebrew letter final
    // mem, so the first reading may differ from the text, never the next.

    // Logical -> visual -> logical, twice.
    const std::string once = qm::VisualToLogical(Cells(qm::LogicalToVisual(text, o)), o);
    const std::string twice = qm::VisualToLogical(Cells(qm::LogicalToVisual(once, o)), o);
    const std::string thrice = qm::VisualToLogical(Cells(qm::LogicalToVisual(twice, o)), o);
    if (thrice != twice) abort();

    // The same bytes as visual lines.
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size(); at += qm::kLineWidth) lines.push_back(text.substr(at, qm::kLineWidth));
    const std::string read = qm::VisualToLogical(lines, o);
    if (read.find(longRun) != std::string::npos) return 0;  // lines standing apart read with long runs of blanks
    const std::string again = qm::VisualToLogical(Cells(qm::LogicalToVisual(read, o)), o);
    const std::string more = qm::VisualToLogical(Cells(qm::LogicalToVisual(again, o)), o);
    if (more != again) abort();
    return 0;
}
