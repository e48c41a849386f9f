#include "editor/message/organiser.h"

#include <algorithm>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/run_error.h"
#include "common/screen.h"
#include "editor/document/import.h"
#include "editor/state/editor_state.h"
#include "editor/state/pending_keys.h"
#include "editor/text/line_store.h"
#include "editor/view/scroll_list.h"
#include "editor/view/view.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

constexpr int kFirstRow = 4;
constexpr int kRows = 18;
constexpr int kBorderRow = 22;
// A page key or a type-ahead find leaves the highlight on the bottom row.
constexpr ScrollListRules kScrollRules{PageMove::Bottom, JumpMove::ToBottom};
constexpr size_t kTypeAheadCapacity = 40;
constexpr uint8_t kMarker = 0x10;

}  // namespace

// Example: keys b, a, b, b, a give the order 1, 4, 3, 2, 0. The second a goes right after the
// first, which heads the list, while the later b entries go in front of the b that arrived before
// any a.
std::vector<size_t> InsertionOrder(const std::vector<std::string>& keys) {
    const size_t n = keys.size();
    // Each time a key smaller than all before it arrives: its arrival and
    // key. From then on the list's first entry is smaller than any greater key.
    std::vector<size_t> minima;
    for (size_t i = 0; i < n; ++i)
        if (minima.empty() || keys[i] < keys[minima.back()]) minima.push_back(i);
    // The arrival of the first key smaller than k (n when none is).
    auto firstSmaller = [&](const std::string& k) {
        // The keys at minima strictly decrease, so those not smaller than k come first and a
        // binary search finds the earliest smaller one.
        auto it = std::partition_point(minima.begin(), minima.end(), [&](size_t m) { return !(keys[m] < k); });
        return it == minima.end() ? n : *it;
    };
    // Among equal keys (a run of the stable sort, in arrival order): those
    // that arrived after a smaller key stand first, newest first; then the
    // first of those that arrived while the key was the smallest so far (it
    // was the list's head), and right after it the rest of them, newest first.
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = i;
    // The sort has to be stable: the partition below needs the indexes of a run in ascending
    // order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    for (size_t s = 0; s < n;) {
        size_t e = s + 1;
        while (e < n && keys[order[e]] == keys[order[s]]) ++e;
        if (e - s > 1) {
            // For the three b entries above, the run is 0, 2, 3 and cut is 1, so later points at
            // the 2. Reversing the tail gives 0, 3, 2, and the rotation moves it to the front: 3,
            // 2, 0.
            const size_t cut = firstSmaller(keys[order[s]]);
            auto later = std::partition_point(order.begin() + long(s), order.begin() + long(e),
                                              [cut](size_t i) { return i < cut; });
            // [s, later): head first, then the others; [later, e): after a smaller key.
            if (later - order.begin() > long(s)) std::reverse(order.begin() + long(s) + 1, later);
            std::reverse(later, order.begin() + long(e));
            std::rotate(order.begin() + long(s), later, order.begin() + long(e));
        }
        s = e;
    }
    return order;
}

// An empty result with changed false means the key ended the type-ahead. Backspace reports an edit
// even when the text is already empty, and the search that follows then matches the first entry.
std::string TypeAheadAfterKey(const std::string& text, uint8_t scan, uint8_t character, bool areas,
                              bool* changed) {
    *changed = false;
    std::string t = text;
    if (!areas) {
        const bool letter = (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
        if (character == 0x08) {
            if (!t.empty()) t.pop_back();
        } else if (character == ' ' || letter) {
            // At 40 characters a further letter is dropped, but still counts as an edit; the area
            // rules below clear the text instead.
            if (t.size() < kTypeAheadCapacity) t += char(character);
        } else {
            // Movement keys, digits and punctuation end up here and clear the text.
            return {};
        }
        *changed = true;
        return t;
    }
    if (character >= 'a' && character <= 'z') character = uint8_t(character - 'a' + 'A');
    if (character == ' ') character = '_';
    // Scan codes 46h to 53h clear the text even if the key carries a character, so list movement
    // does not type into it.
    if (character == 0x00 || character == 0xE0 || (scan >= 0x46 && scan <= 0x53) ||
        (character != 0x08 && t.size() >= kTypeAheadCapacity))
        return {};
    if (character == 0x08) {
        if (!t.empty()) t.pop_back();
    } else {
        t += char(character);
    }
    *changed = true;
    return t;
}

int FindTypeAhead(const std::vector<OrganiserEntry>& entries, const std::string& text, bool areas) {
    // With areas the stored key is not folded, so a small letter in a key cannot match the
    // upper-cased text. Empty text matches entry 0.
    const std::string wanted = UpperCase(text);
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& k = entries[i].key;
        if (k.size() < wanted.size()) continue;
        size_t j = 0;
        while (j < wanted.size() && (areas ? k[j] : upper(k[j])) == wanted[j]) ++j;
        if (j == wanted.size()) return int(i);
    }
    return -1;
}

namespace {

void DrawRows(EditorState& ed, const OrganiserLayout& layout, const std::vector<OrganiserEntry>& entries,
              const ScrollList& scroll) {
    ed.textAttribute = kWindowAttribute;
    for (int r = 0; r < scroll.rows; ++r) {
        const int i = scroll.top + r;
        const bool marked = i < scroll.count && entries[size_t(i)].selected;
        PutText(ed, std::string(1, marked ? char(kMarker) : ' '), layout.markerColumn, kFirstRow + r);
    }
    const ScrollListLook look{layout.markerColumn + 1, kFirstRow, layout.rowWidth, kWindowAttribute, kCaptionAttribute};
    DrawScrollList(ed, scroll, look, [&](int i) { return layout.row(entries[size_t(i)]); });
}

void DrawTypeAhead(EditorState& ed, const OrganiserLayout& layout, const std::string& text) {
    ed.textAttribute = kWindowAttribute;
    // The border under a shorter text than the last one shows again.
    std::string border;
    for (int c = layout.left + 1; c < layout.right; ++c) border += std::string_view("─"_cp862);
    PutText(ed, border, layout.left + 1, kBorderRow);
    std::string t = " " + text + " ";
    while (t.size() < 40) t = std::string("──"_cp862) + t + std::string("──"_cp862);
    PutText(ed, t, 40 - int(t.size()) / 2, kBorderRow);
}

void DrawStatusRow(EditorState& ed) {
    ed.textAttribute = ed.config.colorStatusLines;
    // The clamp keeps the number to three digits; a longer one would make the unsigned 3 -
    // mem.size() below wrap around.
    std::string mem = std::to_string(std::clamp(FreeMemoryKilobytes(ed), 0, 999));
    mem.insert(0, 3 - mem.size(), ' ');
    // Esc - exit, Enter - confirm, Ins - mark
    PutText(ed, std::string(" [ESC-האיצי]  [ENTER-רושיא]  [INS-ןומיס] │ "_cp862) + mem + "k", 22,
            ed.textBottomRow + 1);
}

}  // namespace

bool RunOrganiser(EditorState& ed, const OrganiserLayout& layout, std::vector<OrganiserEntry>& entries,
                  std::vector<std::string>& chosen) {
    const int n = int(entries.size());
    ScrollList scroll{n, kRows};
    std::string typed;
    DrawCaptionedBox(ed, layout.left, 3, layout.right, 22, layout.caption, layout.captionColumn);
    DrawStatusRow(ed);

    bool enter = false;
    for (;;) {
        DrawRows(ed, layout, entries, scroll);
        const Key k = ed.ReadKey();
        ed.textAttribute = kWindowAttribute;
        bool edited = false;
        typed = TypeAheadAfterKey(typed, k.scan, k.ch, layout.areaTypeAhead, &edited);
        if (edited && n > 0) {
            // No match leaves the highlight, brought to the bottom row all the same.
            const int found = FindTypeAhead(entries, typed, layout.areaTypeAhead);
            ScrollListJump(scroll, found >= 0 ? found : scroll.selected, kScrollRules);
        }
        DrawTypeAhead(ed, layout, typed);

        const uint8_t scan = k.scan == kScanKeypadEnter ? kScanEnter : k.scan;
        if (!ScrollListKey(scroll, scan, kScrollRules) && scan == kScanIns && n > 0) {
            entries[size_t(scroll.selected)].selected = !entries[size_t(scroll.selected)].selected;
            PushKey(ed, kScanDown, 0x00);  // the highlight moves on
        }
        if (scan == kScanEsc) break;
        if (scan == kScanEnter) {
            enter = true;
            break;
        }
    }
    chosen.clear();
    if (enter) {
        for (const OrganiserEntry& e : entries)
            if (e.selected) chosen.push_back(layout.output(e));
        if (chosen.empty() && n > 0) chosen.push_back(layout.output(entries[size_t(scroll.selected)]));
    }
    return enter;
}

std::optional<std::string> ReadOrganiserList(EditorState& ed, const std::string& path) {
    try {
        const long long size = FileSize(path);
        return ReadFileStart(path, size_t(std::max(size, 0LL)));
    } catch (const RunError&) {
        ErrorBox(ed, ":ץבוקה תא אורקל ןתינ אל"_cp862, path);  // the file cannot be read:
        ed.redrawAll = true;
        return std::nullopt;
    }
}

void InsertOrganiserLines(EditorState& ed, const std::vector<std::string>& lines) {
    std::vector<Line> imported;
    // The lines are converted first and inserted in one call, which takes them as a block in the
    // order given.
    for (const std::string& l : lines) imported.push_back(ImportedLine(ed, l));
    InsertDocumentLines(ed, ed.currentLine, imported);
    // The organiser window has overwritten the screen, so frame and text are repainted even when
    // lines is empty.
    DrawScreenFrame(ed);
    ed.redrawAll = true;
}

}  // namespace qm
