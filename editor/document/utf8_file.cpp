#include "editor/document/utf8_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/screen.h"
#include "common/version.h"
#include "editor/document/load.h"
#include "editor/state/editor_state.h"
#include "editor/text/bidi_layout.h"
#include "editor/text/clipboard.h"
#include "editor/text/line_store.h"
#include "editor/text/quote_prefix.h"
#include "platform/cp862.h"

namespace qm {
namespace {

// Whether the bytes are UTF-8 (as far as `from` + `most` where given);
// `wide` is set where one is beyond ASCII.
bool ValidUtf8(std::string_view s, bool& wide, size_t from = 0, size_t most = std::string_view::npos) {
    // ASCII and the two bytes of a Hebrew letter take the short way.
    const auto* p = reinterpret_cast<const uint8_t*>(s.data()) + from;
    const auto* const end = reinterpret_cast<const uint8_t*>(s.data()) + s.size();
    const auto* const stop = most < size_t(end - p) ? p + most : end;
    while (p < stop) {
        const uint8_t b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        wide = true;
        if (b >= 0xC2 && b < 0xE0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            p += 2;
            continue;
        }
        const size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (!len || size_t(end - p) < len || b == 0xC0 || b == 0xC1 || b > 0xF4) return false;
        for (size_t k = 1; k < len; ++k)
            if ((p[k] & 0xC0) != 0x80) return false;
        p += len;
    }
    return true;
}

bool ValidUtf8(std::string_view s) {
    bool wide = false;
    return ValidUtf8(s, wide);
}

bool ValidUtf8WithNonAscii(std::string_view s) {
    // A whole file is checked before it is read.
    bool wide = false;
    return ValidUtf8(s, wide) && wide;
}

// Where the first byte beyond ASCII is, eight at a time; npos for none.
size_t FirstNonAscii(std::string_view s) {
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        if (w & 0x8080808080808080ull) break;
    }
    for (; i < s.size(); ++i)
        if (uint8_t(s[i]) >= 0x80) return i;
    return std::string_view::npos;
}

// Whether the text at a kludge "^ACHRS:" names UTF-8 ("^ACHRS: UTF-8 4").
bool NamesUtf8(std::string_view kludge) {
    std::string_view rest = kludge.substr(6);
    const size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    std::string name(rest.substr(start, 5));
    for (char& c : name) c = char(std::toupper(uint8_t(c)));
    return name == "UTF-8" || name.substr(0, 4) == "UTF8";
}

bool HasUtf8Kludge(std::string_view data) {
    // A kludge line "^ACHRS: UTF-8 4" anywhere at a line start.
    for (size_t at = 0; (at = data.find("\x01" "CHRS:", at)) != std::string_view::npos; ++at) {
        if (at != 0 && data[at - 1] != '\n' && data[at - 1] != '\r') continue;
        if (NamesUtf8(data.substr(at))) return true;
    }
    return false;
}

BidiOptions OptionsOf(const EditorState& ed) {
    BidiOptions o;
    o.rightMarginHe = ed.rightMarginHe;
    o.leftMarginHe = ed.leftMarginHe;
    o.leftMarginEn = ed.leftMarginEn;
    o.rightMarginEn = ed.rightMarginEn;
    o.finalMem = ed.config.finalMemCharacter;
    return o;
}

// The key a paragraph's lines are remembered by. The emphasis blanks that
// drawing puts into a line (FFh for a blank) are no change of its text.
std::string Joined(const std::vector<std::string>& lines) {
    std::string key;
    key.reserve(lines.size() * size_t(kLineWidth));
    for (const auto& l : lines) AppendToParagraphKey(key, l);
    return key;
}

// A line that carries its paragraph on and reaches both margins of one
// direction may have been stretched there (F9, automatic alignment): its
// runs of blanks between words become one, the file holding the text and
// not its layout. Any other line is left as it is.
std::string WithoutStretch(const std::string& cells, const BidiOptions& o) {
    const size_t a = cells.find_first_not_of(' ');
    if (a == std::string::npos) return cells;
    const int first = int(a) + 1, last = int(cells.find_last_not_of(' ')) + 1;
    const bool stretched = (first == o.leftMarginHe && last == o.rightMarginHe) ||
                           (first == o.leftMarginEn && last == o.rightMarginEn);
    if (!stretched || cells.find("  ", a) >= size_t(last)) return cells;
    std::string text;
    for (size_t k = a; k < size_t(last); ++k)
        if (cells[k] != ' ' || cells[k - 1] != ' ') text += cells[k];
    std::string out(size_t(kLineWidth), ' ');
    const bool rtl = last == o.rightMarginHe;
    const size_t from = rtl ? size_t(last) - text.size() : a;
    std::copy(text.begin(), text.end(), out.begin() + long(from));
    return out;
}

// A '>' among the first eight bytes.
bool MayBeQuote(std::string_view s) {
    if (s.size() < 8) return s.find('>') != std::string_view::npos;
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    uint64_t w;
    std::memcpy(&w, s.data(), 8);
    const uint64_t x = w ^ (kOnes * '>');
    return ((x - kOnes) & ~x & (kOnes << 7)) != 0;
}

// A quoted file line laid out: the prefix in columns 1.., the rest between
// the margins from two columns past it, the prefix on every line it takes.
VisualParagraph LayOutQuoted(std::u32string_view s, size_t prefix, BidiOptions o) {
    std::u32string rest(s.substr(prefix));
    if (!rest.empty() && rest[0] == U' ') rest.erase(0, 1);
    const int textFrom = int(prefix) + 2;
    o.leftMarginHe = std::max(o.leftMarginHe, textFrom);
    o.leftMarginEn = std::max(o.leftMarginEn, textFrom);
    VisualParagraph p = LogicalToVisual(rest, o);
    o.direction = BidiDirection::English;
    const VisualParagraph head = LogicalToVisual(s.substr(0, prefix), o);
    p.unshown += head.unshown;
    p.dropped += head.dropped;
    const std::string& cells = head.lines[0].cells;
    for (VisualLine& l : p.lines)
        std::copy(cells.begin() + (o.leftMarginEn - 1), cells.begin() + (o.leftMarginEn - 1) + long(prefix), l.cells.begin());
    return p;
}

}  // namespace


namespace {

// The file lines laid out, each paragraph remembered as loaded beside those
// already remembered: at most maxLines document lines. With `check`, false
// (and a stop) at the first line that is no UTF-8, every line being looked
// at, those past the last one taken too: the file reads as CP862 then. The
// short way of the layout tells that of the lines it takes; the others
// are checked on their own.
bool LayOutUtf8Lines(EditorState& ed, const std::vector<std::string_view>& raw, size_t maxLines, bool dropOwnKludge,
                     bool check, std::vector<std::string>& lines, std::vector<uint8_t>& flags, bool& truncated) {
    lines.clear();
    flags.clear();
    truncated = false;
    const size_t expected = std::min(raw.size(), maxLines);
    lines.reserve(expected);
    flags.reserve(expected);
    size_t bytes = expected * size_t(kLineWidth);
    for (size_t i = 0; i < expected; ++i) bytes += raw[i].size();
    ed.utf8Originals.reserve(expected, bytes);
    const BidiOptions o = OptionsOf(ed);
    // Kept from line to line: their buffers are taken once.
    std::vector<std::string> cells;
    VisualParagraph p;
    size_t i = 0;
    for (; i < raw.size(); ++i) {
        std::string_view s = raw[i];
        // Our own kludge goes; the writer puts it back where it belongs.
        if (dropOwnKludge && s.substr(0, 5) == "\x01XID:") {
            if (check && !ValidUtf8(s)) return false;
            continue;
        }
        cells.clear();
        bool kept = false;
        const bool kludge = !s.empty() && s[0] == '\x01';
        if (kludge) {
            // Other kludges stay as the bytes they are, shown as in a CP862 message.
            if (check && !ValidUtf8(s)) return false;
            for (size_t at = 0; at < s.size() || cells.empty(); at += kLineWidth) cells.push_back(PadLine(s.substr(at, kLineWidth)));
            kept = true;
        } else {
            // Decoded here only where it may be a quote: a '>' among the
            // first bytes of up to three letters.
            const size_t prefix = MayBeQuote(s) ? QuotePrefixLength(DecodeUtf8(s)) : 0;
            bool known = false;  // known to be UTF-8
            if (prefix) p = LayOutQuoted(DecodeUtf8(s), prefix, o);
            else known = LogicalToVisual(s, o, p);
            if (check && !known && !ValidUtf8(s)) return false;
            kept = p.unshown > 0 || p.dropped > 0;
        }
        const size_t count = kludge ? cells.size() : p.lines.size();
        if (lines.size() + count > maxLines) {
            truncated = true;
            break;
        }
        // The laid-out lines go straight from the layout to the document.
        const std::string_view key =
            kludge ? ed.utf8Originals.Add(cells, s)
                   : ed.utf8Originals.Add(p.lines, [](const VisualLine& l) -> std::string_view { return l.cells; }, s);
        if (kept) ed.utf8Kept.emplace(key);
        for (size_t k = 0; k < count; ++k) {
            lines.push_back(std::move(kludge ? cells[k] : p.lines[k].cells));
            flags.push_back(k + 1 == count ? 1 : 0);
        }
    }
    if (check)
        for (++i; i < raw.size(); ++i)
            if (!ValidUtf8(raw[i])) return false;
    return true;
}

}  // namespace

void Utf8DocumentLines(EditorState& ed, const std::vector<std::string_view>& raw, std::vector<std::string>& lines,
                       std::vector<uint8_t>& flags, bool& truncated) {
    ed.utf8Originals.clear();
    ed.utf8Kept.clear();
    LayOutUtf8Lines(ed, raw, size_t(kMaxLoadedLines), true, false, lines, flags, truncated);
    ed.utf8File = true;
}

namespace {

// A UTF-8 file's lines for a CP862 document, each laid out as a paste lays
// out a paragraph; a character the code page cannot hold becomes "?", and
// they are counted. Kludge lines stay as their bytes (our own dropped with
// dropOwnKludge), but for one that says the text is UTF-8, which it no
// longer is. At most maxLines lines.
int PastedFileLines(const EditorState& ed, const std::vector<std::string_view>& raw, size_t maxLines,
                    bool dropOwnKludge, DocumentText& text) {
    int replaced = 0;
    std::vector<std::string> cells;
    std::vector<uint8_t> flags;
    for (std::string_view s : raw) {
        if (dropOwnKludge && s.substr(0, 5) == "\x01XID:") continue;
        cells.clear();
        flags.clear();
        int inLine = 0;
        if (!s.empty() && s[0] == '\x01') {
            if (s.substr(0, 6) == "\x01" "CHRS:" && NamesUtf8(s)) continue;
            for (size_t at = 0; at < s.size() || cells.empty(); at += kLineWidth) {
                cells.push_back(PadLine(s.substr(at, kLineWidth)));
                flags.push_back(0);
            }
            flags.back() = 1;
        } else {
            inLine = PastedLines(ed, s, cells, flags);
        }
        if (text.lines.size() + cells.size() > maxLines) {
            text.more = true;
            break;
        }
        replaced += inLine;
        for (size_t k = 0; k < cells.size(); ++k) {
            text.lines.push_back(std::move(cells[k]));
            text.flags.push_back(flags[k]);
        }
    }
    return replaced;
}

}  // namespace

bool Utf8DocumentLinesOf(EditorState& ed, std::string_view data, std::vector<std::string>& lines,
                         std::vector<uint8_t>& flags, bool& truncated, bool& crlf) {
    // Valid UTF-8 is told while the lines are laid out, not in a pass of its own.
    bool check = false;
    if (ed.encodingSwitch != FileEncoding::Detect) {
        if (ed.encodingSwitch != FileEncoding::Utf8) return false;
    } else if (!HasUtf8Kludge(data)) {
        const size_t first = FirstNonAscii(data);
        if (first == std::string_view::npos) return false;
        // A CP862 text mostly fails at once: its letters are no UTF-8.
        bool wide = false;
        if (!ValidUtf8(data, wide, first, 4096)) return false;
        check = true;
    }
    const std::vector<std::string_view> raw = SplitTextLineViews(data, &crlf);
    ed.utf8Originals.clear();
    ed.utf8Kept.clear();
    if (!LayOutUtf8Lines(ed, raw, size_t(kMaxLoadedLines), true, check, lines, flags, truncated)) {
        // What was remembered goes: a CP862 document has none of it.
        ed.utf8Originals.clear();
        ed.utf8Kept.clear();
        lines.clear();
        flags.clear();
        truncated = false;
        crlf = false;
        return false;
    }
    ed.utf8File = true;
    return true;
}

std::optional<DocumentText> Utf8FileForDocument(EditorState& ed, const std::string& path, size_t maxLines,
                                                bool dropOwnKludge, int* replaced) {
    if (replaced) *replaced = 0;
    // Read whole to be told, as the loader reads a message.
    if (FileSize(path) > kUtf8WholeReadLimit) return std::nullopt;
    const std::optional<std::string> data = ReadWholeFile(path);
    if (!data || !(HasUtf8Kludge(*data) || ValidUtf8WithNonAscii(*data))) return std::nullopt;
    DocumentText text;
    bool crlf = false;
    const std::vector<std::string_view> raw = SplitTextLineViews(*data, &crlf);
    if (ed.utf8File) {
        LayOutUtf8Lines(ed, raw, maxLines, dropOwnKludge, false, text.lines, text.flags, text.more);
    } else {
        const int n = PastedFileLines(ed, raw, maxLines, dropOwnKludge, text);
        if (replaced) *replaced = n;
    }
    text.crlf = crlf;
    return text;
}

void ComposeUtf8Message(EditorState& ed, std::string& tearline, std::vector<int>& tearlineLines,
                        const std::function<void(const std::string&)>& put) {
    const std::string eol = ed.messageCrLf ? "\r\n" : "\n";
    const int n = ed.lineCount;
    const auto line = [&](int k) -> const Line& { return ed.lineTable[size_t(k)]; };
    if (line(n).find(" * Origin: ") != std::string::npos ||
        (n > 1 && line(n - 1).find(" * Origin: ") != std::string::npos))
        put("\x01XID: " + std::string(kProductName) + eol);

    BidiOptions o = OptionsOf(ed);
    std::unordered_map<size_t, size_t> unused;  // a key's first paragraph -> its next not yet written
    std::vector<std::string> out;  // the file lines of one paragraph
    for (int j = 1; j <= n;) {
        const int last = ParagraphAround(ed, j).second;
        std::vector<std::string> cells;
        for (int k = j; k <= last; ++k) cells.push_back(line(k));
        out.clear();
        // Read back, the blanks an emphasis fixed (FFh) are plain blanks, and
        // a line stretched to both margins has the blanks of its words only.
        std::vector<std::string> plain = cells;
        for (size_t k = 0; k < plain.size(); ++k) {
            std::replace(plain[k].begin(), plain[k].end(), char(0xFF), ' ');
            if (k + 1 < plain.size()) plain[k] = WithoutStretch(plain[k], o);
        }
        const Utf8Originals::Group found = ed.utf8Originals.Find(Joined(cells));
        if (j == last && line(j).compare(0, 4, "--- ") == 0 && !tearline.empty() && j >= n - 1) {
            // The tearline rule of the message writer, in ASCII as it is written.
            if (UpperCase(tearline).find("VORTA") != std::string::npos) tearline = kProductName;
            std::string t = "--- " + tearline;
            out.push_back(VisualToLogical({PadLine(t)}, o));
            tearlineLines.push_back(j);
        } else if (found && unused.try_emplace(found.first, found.first).first->second != Utf8Originals::npos) {
            size_t& k = unused[found.first];
            out.emplace_back(ed.utf8Originals.Text(k));
            k = ed.utf8Originals.Next(k);
        } else if (const size_t prefix = QuotePrefixLength(std::string_view(cells[0]))) {
            // A quote: the prefix as it stands, the text beside it read on its
            // own, as the loader laid it out.
            BidiOptions q = OptionsOf(ed);
            q.leftMarginHe = std::max(q.leftMarginHe, int(prefix) + 2);
            q.leftMarginEn = std::max(q.leftMarginEn, int(prefix) + 2);
            std::vector<std::string> rests;
            for (const auto& c : plain) rests.push_back(std::string(prefix, ' ') + c.substr(prefix));
            q.direction = VisualIsHebrew(rests, q) ? BidiDirection::Hebrew : BidiDirection::English;
            for (size_t k = 0; k < cells.size(); ++k) {
                std::u32string text = DecodeUtf8(VisualToLogical({rests[k]}, q));
                text.erase(0, std::min(text.size(), text.find_first_not_of(U' ')));
                const std::u32string head = QuotePrefixText(cells[k], prefix, ed.config.finalMemCharacter);
                out.push_back(EncodeUtf8(text.empty() ? head : head + U" " + text));
            }
        } else {
            // Each document line one file line, read in its paragraph's direction.
            o.direction = VisualIsHebrew(plain, OptionsOf(ed)) ? BidiDirection::Hebrew : BidiDirection::English;
            for (const auto& c : plain) out.push_back(VisualToLogical({c}, o));
            o.direction = BidiDirection::Auto;
        }
        for (size_t k = 0; k < out.size(); ++k) {
            std::string s = std::move(out[k]);
            const bool lastLine = last == n && k + 1 == out.size();
            if (!lastLine || s.empty() || ed.messageFinalLineEnd) s += eol;
            put(s);
        }
        j = last + 1;
    }
}

bool InKeptParagraph(const EditorState& ed, int n) {
    if (!ed.utf8File || ed.utf8Kept.empty() || n < 1 || n > ed.lineCount) return false;
    const auto [first, last] = ParagraphAround(ed, n);
    std::string key;
    for (int k = first; k <= last; ++k) AppendToParagraphKey(key, ed.lineTable[size_t(k)]);
    return ed.utf8Kept.count(key) > 0;
}

void TellKeptParagraph(EditorState& ed) {
    // "Characters the screen cannot show (marked) are in this paragraph:"
    // / "it is kept as it is and cannot be edited here."
    ErrorBox(ed, ":)תונמוסמ( ךסמב גיצהל ןתינ אלש תויתוא הז הקספב"_cp862,
             ".ןאכ וכורעל ןתינ אלו ,אוהש יפכ רמשנ אוה"_cp862);
    ed.redrawAll = true;
}

}  // namespace qm
