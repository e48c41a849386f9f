#include "editor/text/bidi_layout.h"

#include <fribidi.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "common/line_width.h"
#include "platform/cp862.h"

namespace qm {
namespace {

constexpr char32_t kFinalMemLetter = U'\u05DD';
constexpr char32_t kLrm = U'\u200E';
constexpr char32_t kRlm = U'\u200F';

struct Columns {
    int rightHe, leftHe, leftEn, rightEn;
};

// Margins from the record may be anything; keep them on the grid and in order.
inline Columns ClampMargins(const BidiOptions& o) {
    Columns c{std::clamp(o.rightMarginHe, 1, kLineWidth), std::clamp(o.leftMarginHe, 1, kLineWidth),
              std::clamp(o.leftMarginEn, 1, kLineWidth), std::clamp(o.rightMarginEn, 1, kLineWidth)};
    if (c.leftHe > c.rightHe) c.leftHe = c.rightHe;
    if (c.rightEn < c.leftEn) c.rightEn = c.leftEn;
    return c;
}

uint8_t FinalMemByte(const BidiOptions& o) { return o.finalMem ? o.finalMem : 0x8D; }

bool IsBidiControl(char32_t c) {
    return c == kLrm || c == kRlm || c == U'\u061C' || (c >= U'\u202A' && c <= U'\u202E') ||
           (c >= U'\u2066' && c <= U'\u2069');
}

bool IsStrongRtl(FriBidiCharType t) { return FRIBIDI_IS_LETTER(t) && FRIBIDI_IS_RTL(t); }
bool IsStrongLtr(FriBidiCharType t) { return FRIBIDI_IS_LETTER(t) && !FRIBIDI_IS_RTL(t); }

// What the short resolver below knows of a character; Other sends the line
// to FriBidi.
enum class Kind : uint8_t { L, R, EN, ES, ET, CS, WS, ON, Other };

// What keeps a line from the short ways round the algorithm: a line of one
// direction is taken as it is (English) or backwards (Hebrew) unless it
// holds one of kBreaksLtr or kBreaksRtl; the short resolver takes it unless
// it holds one of kBreaksShort.
constexpr uint8_t kBreaksLtr = 1, kBreaksRtl = 2, kBreaksShort = 4;
constexpr size_t kShortLine = 160;

struct CharInfo {
    FriBidiCharType type;
    char32_t mirror;  // itself where it has no mirror image
    int16_t cell;     // its CP862 byte, -1 where none
    Kind kind;
    uint8_t breaks;
};

CharInfo InfoFromFriBidi(char32_t c, bool withCell = true) {
    CharInfo i{fribidi_get_bidi_type(c), c, int16_t(withCell ? UnicodeToCp862(c) : -1), Kind::Other, 0};
    FriBidiChar m = 0;
    if (fribidi_get_mirror_char(c, &m)) i.mirror = char32_t(m);
    switch (i.type) {
        case FRIBIDI_TYPE_LTR: i.kind = Kind::L; break;
        case FRIBIDI_TYPE_RTL: i.kind = Kind::R; break;
        case FRIBIDI_TYPE_EN: i.kind = Kind::EN; break;
        case FRIBIDI_TYPE_ES: i.kind = Kind::ES; break;
        case FRIBIDI_TYPE_ET: i.kind = Kind::ET; break;
        case FRIBIDI_TYPE_CS: i.kind = Kind::CS; break;
        case FRIBIDI_TYPE_WS: i.kind = Kind::WS; break;
        case FRIBIDI_TYPE_ON: i.kind = fribidi_get_bracket(c) == FRIBIDI_NO_BRACKET ? Kind::ON : Kind::Other; break;
        default: break;
    }
    const FriBidiCharType t = i.type;
    // A paragraph or segment separator (a tab, a control character) takes
    // FriBidi's way: the line rules move it.
    if (FRIBIDI_IS_RTL(t) || FRIBIDI_IS_ARABIC(t) || FRIBIDI_IS_EXPLICIT_OR_ISOLATE_OR_BN_OR_NSM(t) ||
        FRIBIDI_IS_SEPARATOR(t))
        i.breaks |= kBreaksLtr;
    // Arabic too: FriBidi shapes it into its presentation forms.
    if ((FRIBIDI_IS_LETTER(t) && !FRIBIDI_IS_RTL(t)) || FRIBIDI_IS_NUMBER(t) || FRIBIDI_IS_ARABIC(t) ||
        FRIBIDI_IS_EXPLICIT_OR_ISOLATE_OR_BN_OR_NSM(t) || FRIBIDI_IS_SEPARATOR(t))
        i.breaks |= kBreaksRtl;
    if (i.kind == Kind::Other) i.breaks |= kBreaksShort;
    return i;
}

// FriBidi's look-ups go through a table for the characters below U+2600,
// where Hebrew, Latin, the punctuation and every CP862 glyph lie; each call
// into the library costs more than the rest of a character's layout.
constexpr char32_t kTableEnd = 0x2600;

const CharInfo* BuildInfoTable() {
    static std::vector<CharInfo> table;
    table.reserve(kTableEnd);
    for (char32_t k = 0; k < kTableEnd; ++k) table.push_back(InfoFromFriBidi(k, false));
    // UnicodeToCp862 inverted: the lowest byte of 80h..FFh first, then the
    // glyphs of 01h..1Fh, below ASCII itself.
    for (int b = 0xFF; b >= 0x80; --b)
        if (kCp862ToUnicode[b] >= 0x80 && kCp862ToUnicode[b] < kTableEnd) table[kCp862ToUnicode[b]].cell = int16_t(b);
    for (int b = 0x1F; b >= 1; --b) {
        const char32_t u = kCp862ToUnicode[b];
        if (u >= 0x80 && u < kTableEnd && (table[u].cell < 0 || table[u].cell < 0x20)) table[u].cell = int16_t(b);
    }
    for (char32_t k = 0; k < 0x80; ++k) table[k].cell = int16_t(k);
    return table.data();
}

const CharInfo& InfoBeyondTable(char32_t c) {
    thread_local CharInfo beyond;
    beyond = InfoFromFriBidi(c);
    return beyond;
}

[[gnu::always_inline]] inline const CharInfo& Info(char32_t c) {
    static const CharInfo* const table = BuildInfoTable();
    if (c < kTableEnd) [[likely]]
        return table[c];
    return InfoBeyondTable(c);
}

FriBidiCharType TypeOf(char32_t c) { return Info(c).type; }
char32_t Mirrored(char32_t c) { return Info(c).mirror; }

// 1 right to left, 0 left to right, -1 no strong letter.
int FirstStrong(std::u32string_view s) {
    for (char32_t c : s) {
        FriBidiCharType t = TypeOf(c);
        if (IsStrongRtl(t)) return 1;
        if (IsStrongLtr(t)) return 0;
    }
    return -1;
}

constexpr unsigned KindBit(Kind k) { return 1u << unsigned(k); }

// The rules of the algorithm for a line of one embedding level holding
// only Hebrew and Latin letters, European digits, their separators,
// blanks and other neutrals that are not brackets: no explicit
// embedding, isolate, combining mark, Arabic, bracket pair or segment
// separator. FriBidi's own path allocates and looks up far more; the
// result is the same (VisualOrderByFriBidi checks it). `t` holds the
// kinds of the line's characters, none of them Other, and is used up;
// `level` gets each one's level, the highest is returned; `present` has
// KindBit of each kind on the line (or more).
uint8_t ShortLevels(Kind* t, size_t n, bool rtl, size_t trailingBlanks, unsigned present, uint8_t* level) {
    const Kind base = rtl ? Kind::R : Kind::L;
    if (present & KindBit(Kind::EN)) {
        // W4: one separator between digits joins them (ES only as European).
        if (present & (KindBit(Kind::ES) | KindBit(Kind::CS)))
            for (size_t i = 1; i + 1 < n; ++i)
                if ((t[i] == Kind::ES || t[i] == Kind::CS) && t[i - 1] == Kind::EN && t[i + 1] == Kind::EN)
                    t[i] = Kind::EN;
        // W5: terminators next to digits are digits.
        if (present & KindBit(Kind::ET))
            for (size_t i = 0; i < n;) {
                if (t[i] != Kind::ET) {
                    ++i;
                    continue;
                }
                size_t e = i;
                while (e < n && t[e] == Kind::ET) ++e;
                if ((i > 0 && t[i - 1] == Kind::EN) || (e < n && t[e] == Kind::EN))
                    for (size_t k = i; k < e; ++k) t[k] = Kind::EN;
                i = e;
            }
    }
    // W6 (the separators left are neutrals), W7 (digits after a Latin
    // letter, or at the start of an English line, are Latin), N1 and N2
    // (neutrals between the same direction take it, digits counting as
    // right to left; the others the line's), I1 and I2 (the levels). In two
    // passes without a branch per character, which text of two directions
    // would mispredict: forwards each letter or digit gets its level and
    // direction, each neutral the direction before it; backwards each
    // neutral compares that with the direction after it.
    const uint8_t para = rtl ? 1 : 0;
    const uint8_t ltrLevel = rtl ? 2 : 0;  // I1, I2 for L; R is 1, EN 2
    constexpr unsigned kNeutral = KindBit(Kind::ES) | KindBit(Kind::ET) | KindBit(Kind::CS) | KindBit(Kind::WS) |
                                  KindBit(Kind::ON);
    constexpr uint8_t kIsNeutral = 0x80, kRtl = 0x40;  // code: flags, and the level of a letter or digit
    Kind strong = base;  // the last letter's direction, for W7
    unsigned lastRtl = rtl;
    uint8_t top = para;
    for (size_t i = 0; i < n; ++i) {
        const Kind k = t[i];
        strong = k == Kind::L || k == Kind::R ? k : strong;
        const bool ltr = k == Kind::L || (k == Kind::EN && strong == Kind::L);
        const unsigned isRtl = !ltr;
        const bool neutral = (kNeutral >> unsigned(k)) & 1;
        const uint8_t lv = ltr ? ltrLevel : k == Kind::R ? 1 : 2;
        level[i] = neutral ? uint8_t(kIsNeutral | lastRtl * kRtl) : uint8_t(isRtl * kRtl | lv);
        lastRtl = neutral ? lastRtl : isRtl;
        top = std::max(top, neutral ? para : lv);
    }
    unsigned nextRtl = rtl;
    for (size_t i = n; i-- > 0;) {
        const uint8_t c = level[i];
        const bool neutral = c & kIsNeutral;
        const unsigned isRtl = (c & kRtl) ? 1 : 0;
        const uint8_t runLevel = isRtl != nextRtl ? para : isRtl ? 1 : ltrLevel;
        level[i] = neutral ? runLevel : uint8_t(c & 3);
        nextRtl = neutral ? nextRtl : isRtl;
    }
    // L1: blanks at the end of the line go to the line's level.
    for (size_t i = n - trailingBlanks; i < n; ++i) level[i] = para;
    return top;
}

// L4 mirrors what reads right to left, L2 reverses runs from the highest
// level down to the lowest odd one. On a Hebrew line that is the line
// backwards with each run of level 2 in its own order. `mirror(i)` is
// line[i]'s mirror image; `level` is used up.
template <typename T, typename Mirror>
void PlaceByLevels(const T* line, size_t n, bool rtl, uint8_t* level, uint8_t top, Mirror mirror, T* out) {
    if (rtl) {
        // All backwards and mirrored first, then each run of level 2 put
        // back in its own order: a branch per run, not per character.
        for (size_t i = 0; i < n; ++i) out[n - 1 - i] = mirror(i);
        for (size_t i = 0; i < n;) {
            if (level[i] != 2) {
                ++i;
                continue;
            }
            size_t e = i;
            while (e < n && level[e] == 2) ++e;
            std::copy(line + i, line + e, out + (n - e));
            i = e;
        }
        return;
    }
    for (size_t i = 0; i < n; ++i) out[i] = (level[i] & 1) ? mirror(i) : line[i];
    for (uint8_t lv = top; lv >= 1; --lv) {
        for (size_t i = 0; i < n;) {
            if (level[i] < lv) {
                ++i;
                continue;
            }
            size_t e = i;
            while (e < n && level[e] >= lv) ++e;
            std::reverse(out + i, out + e);
            std::reverse(level + i, level + e);
            i = e;
        }
    }
}

void ReorderShort(std::u32string_view line, bool rtl, Kind* t, size_t trailingBlanks, bool mirrors,
                  std::u32string& out) {
    const size_t n = line.size();
    uint8_t level[kShortLine];
    const uint8_t top = ShortLevels(t, n, rtl, trailingBlanks, ~0u, level);
    out.resize(n);
    PlaceByLevels(line.data(), n, rtl, level, top,
                  [&](size_t i) { return mirrors ? Mirrored(line[i]) : line[i]; }, out.data());
}

// The visual order of one line, reordered with the given base direction,
// into `out` (whose buffer a caller laying out many lines keeps).
void Reorder(std::u32string_view line, bool rtl, std::u32string& out) {
    const size_t n = line.size();
    Kind t[kShortLine];
    uint8_t breaks = 0;
    bool mirrors = false;
    size_t trailingBlanks = 0;
    for (size_t i = 0; i < n; ++i) {
        const CharInfo& c = Info(line[i]);
        breaks |= c.breaks;
        mirrors = mirrors || c.mirror != line[i];
        trailingBlanks = c.kind == Kind::WS ? trailingBlanks + 1 : 0;
        if (i < kShortLine) t[i] = c.kind;
    }
    // Most lines are of one direction with neutrals: an English one stays as
    // it is, a Hebrew one without Latin letters or digits is taken backwards
    // and mirrored.
    if (!rtl && !(breaks & kBreaksLtr)) {
        out.assign(line.begin(), line.end());
    } else if (rtl && !(breaks & kBreaksRtl)) {
        out.assign(line.rbegin(), line.rend());
        if (mirrors)
            for (char32_t& c : out) c = Mirrored(c);
    } else if (n <= kShortLine && !(breaks & kBreaksShort)) {
        ReorderShort(line, rtl, t, trailingBlanks, mirrors, out);
    } else {
        out = VisualOrderByFriBidi(line, rtl);
    }
}

std::u32string Reorder(std::u32string_view line, bool rtl) {
    std::u32string out;
    Reorder(line, rtl, out);
    return out;
}

// Wrap points of a logical paragraph: [begin, end) of each line. A break
// takes one space; a word wider than the margins stands alone.
template <typename IsBlank>
void WrapRanges(size_t size, size_t width, IsBlank blank, std::vector<std::pair<size_t, size_t>>& out) {
    out.clear();
    size_t i = 0;
    while (true) {
        if (size - i <= width) {
            out.emplace_back(i, size);
            return;
        }
        size_t brk = std::u32string_view::npos;
        for (size_t k = i + width; k > i; --k)
            if (blank(k)) {
                brk = k;
                break;
            }
        // At a run of blanks the line ends before the first: the rest stay
        // in front of the next line, where they are read back.
        while (brk != std::u32string_view::npos && brk > i + 1 && blank(brk - 1)) --brk;
        if (brk == std::u32string_view::npos) {
            // A word wider than the margins has a line of its own, as far as
            // the screen reaches; one of 80 or more is cut into full lines.
            size_t end = i;
            while (end < size && !blank(end)) ++end;
            if (end - i >= size_t(kLineWidth)) {
                out.emplace_back(i, i + size_t(kLineWidth));
                i += size_t(kLineWidth);
            } else {
                out.emplace_back(i, end);
                if (end == size) return;
                i = end + 1;
            }
        } else {
            out.emplace_back(i, brk);
            i = brk + 1;
        }
    }
}

int Cp862Of(char32_t c) { return c < kTableEnd ? Info(c).cell : -1; }

int ToCell(char32_t c, const BidiOptions& o, int& unshown) {
    if (c == kFinalMemLetter) return FinalMemByte(o);
    int b = c < 0x20 || c == 0x7F ? -1 : Cp862Of(c);
    if (b < 0 || (b < 0x20 && b != 0)) {
        ++unshown;
        return o.unshown;
    }
    return b;
}

// Unicode of one visual cell; the final mem stand-in counts as final mem
// where a Hebrew word reads on to its right (directly, or after a quote
// mark or hyphen, as in abbreviations).
char32_t FromCell(std::string_view text, size_t i, uint8_t finalMem) {
    const auto b = uint8_t(text[i]);
    auto hebrewAt = [&](size_t k) { return k < text.size() && uint8_t(text[k]) >= 0x80 && uint8_t(text[k]) <= 0x9A; };
    if (b == 0x8D) return kFinalMemLetter;
    if (b == finalMem && (hebrewAt(i + 1) || ((i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '-')) &&
                                              hebrewAt(i + 2))))
        return kFinalMemLetter;
    return kCp862ToUnicode[b];
}

// Candidate logical order of a visual line read right to left as a reader
// does: left-to-right runs (Latin letters and digits with what stands
// between them) keep their order, everything else is taken backwards and
// mirrored.
std::u32string ReadingOrder(std::u32string_view v) {
    std::vector<bool> ltr(v.size(), false);
    std::vector<int> strong;
    for (size_t i = 0; i < v.size(); ++i) {
        FriBidiCharType t = TypeOf(v[i]);
        if (IsStrongLtr(t) || FRIBIDI_IS_NUMBER(t)) strong.push_back(int(i));
    }
    for (size_t k = 0; k < strong.size(); ++k) {
        ltr[size_t(strong[k])] = true;
        if (k + 1 < strong.size()) {
            bool between = true;
            for (int j = strong[k] + 1; j < strong[k + 1]; ++j) {
                FriBidiCharType t = TypeOf(v[size_t(j)]);
                if (IsStrongRtl(t)) between = false;
            }
            if (between)
                for (int j = strong[k] + 1; j < strong[k + 1]; ++j) ltr[size_t(j)] = true;
        }
    }
    std::u32string out;
    for (size_t e = v.size(); e > 0;) {
        size_t b = e - 1;
        if (ltr[b]) {
            while (b > 0 && ltr[b - 1]) --b;
            out.append(v.substr(b, e - b));
        } else {
            out += Mirrored(v[b]);
        }
        e = b;
    }
    return out;
}

// The logical order of one visual line, given its direction: the
// candidate whose layout gives the line back.
// The logical text that FriBidi's reordering of `c` would take to `v`:
// each visual cell goes back to where c's cell came from, mirrored back
// where c's one was mirrored.
std::u32string Unreorder(std::u32string_view v, const std::u32string& c, bool rtl) {
    const size_t n = c.size();
    std::u32string visual(n, U' ');
    std::vector<FriBidiStrIndex> toLogical(n);
    std::vector<FriBidiLevel> levels(n);
    FriBidiParType dir = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    if (!fribidi_log2vis(reinterpret_cast<const FriBidiChar*>(c.data()), FriBidiStrIndex(n), &dir,
                         reinterpret_cast<FriBidiChar*>(visual.data()), nullptr, toLogical.data(), levels.data()))
        return c;
    std::u32string out(n, U' ');
    for (size_t i = 0; i < n; ++i) {
        const auto at = size_t(toLogical[i]);
        if (at >= n) return c;
        out[at] = (levels[at] & 1) ? Mirrored(v[i]) : v[i];
    }
    return out;
}

// A logical text the layout makes the visual line of, if one of the
// readings finds it.
std::optional<std::u32string> Preimage(std::u32string_view v, bool rtl) {
    std::u32string a = Reorder(v, rtl);
    if (Reorder(a, rtl) == v) return a;
    std::u32string b;
    if (rtl) {
        b = ReadingOrder(v);
        if (Reorder(b, rtl) == v) return b;
    }
    // Neither reading lays out as the line. Reordering again and again
    // comes back to the line after a few rounds where the text is of
    // mirrored neutrals and runs of both directions: the text just before
    // is one.
    std::u32string c = Reorder(a, rtl);
    for (int round = 0; round < 8 && c != v; ++round) {
        std::u32string next = Reorder(c, rtl);
        if (next == v) return c;
        c = std::move(next);
    }
    // Else the levels of a guess give a better guess, as long as it keeps
    // changing.
    for (const std::u32string* seed : {&a, &b}) {
        if (seed->size() != v.size()) continue;
        std::u32string c = *seed;
        for (int round = 0; round < 8; ++round) {
            std::u32string next = Unreorder(v, c, rtl);
            if (Reorder(next, rtl) == v) return next;
            if (next == c) break;
            c = std::move(next);
        }
    }
    return std::nullopt;
}

// The logical order of one visual line, given its direction: a text whose
// layout gives the line back. Where none is found (neutrals between
// brackets and runs of both directions can defeat every reading), the
// reading goes on from the line the first guess lays out as, until a text
// is found that the same search finds again from its own layout: so a line
// read back, laid out and read once more gives the same text, and a
// paragraph saved twice does not change.
std::u32string LineToLogical(std::u32string_view v, bool rtl) {
    std::u32string line(v);
    for (int step = 0; step < 4; ++step) {
        if (std::optional<std::u32string> p = Preimage(line, rtl)) return std::move(*p);
        line = Reorder(Reorder(line, rtl), rtl);
    }
    return Reorder(v, rtl);
}

std::string_view Trim(std::string_view s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string PadTo80(std::string_view s) {
    std::string out(s.substr(0, std::min(s.size(), size_t(kLineWidth))));
    out.resize(kLineWidth, ' ');
    return out;
}

struct LineText {
    std::u32string text;  // the cells from the first to the last non-blank, as Unicode
    int first = 0, last = 0;  // 1-based columns, 0 when blank
};

LineText ReadLine(std::string_view cells, const BidiOptions& o) {
    LineText t;
    size_t n = std::min(cells.size(), size_t(kLineWidth));
    size_t a = 0, e = n;
    auto blank = [](char c) { return c == ' ' || c == 0; };
    while (a < e && blank(cells[a])) ++a;
    while (e > a && blank(cells[e - 1])) --e;
    if (a == e) return t;
    t.first = int(a) + 1;
    t.last = int(e);
    std::string_view part = cells.substr(a, e - a);
    for (size_t i = 0; i < part.size(); ++i) t.text += FromCell(part, i, FinalMemByte(o));
    return t;
}

}  // namespace

std::u32string VisualOrderByFriBidi(std::u32string_view line, bool rtl) {
    if (line.empty()) return {};
    std::u32string out(line.size(), U' ');
    FriBidiParType dir = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    if (!fribidi_log2vis(reinterpret_cast<const FriBidiChar*>(line.data()), FriBidiStrIndex(line.size()),
                         &dir, reinterpret_cast<FriBidiChar*>(out.data()), nullptr, nullptr, nullptr))
        return std::u32string(line);
    return out;
}

std::u32string VisualOrder(std::u32string_view line, bool rtl) { return Reorder(line, rtl); }

namespace {

void DecodeUtf8Into(std::string_view s, std::u32string& out) {
    out.resize(s.size());  // never more characters than bytes
    char32_t* to = out.data();
    for (size_t i = 0; i < s.size();) {
        const auto b = uint8_t(s[i]);
        if (b < 0x80) {
            *to++ = char32_t(b);
            ++i;
            continue;
        }
        // Hebrew letters are two bytes: the common case first.
        if (b >= 0xC2 && b < 0xE0 && i + 1 < s.size() && (uint8_t(s[i + 1]) & 0xC0) == 0x80) {
            *to++ = char32_t(((b & 0x1F) << 6) | (uint8_t(s[i + 1]) & 0x3F));
            i += 2;
            continue;
        }
        size_t len = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        char32_t cp = len ? char32_t(b & (0x7F >> len)) : 0;
        bool ok = len != 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const auto c = uint8_t(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            *to++ = U'\uFFFD';
            ++i;
            continue;
        }
        *to++ = cp;
        i += len;
    }
    out.resize(size_t(to - out.data()));
}

}  // namespace

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    DecodeUtf8Into(s, out);
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char32_t c : text) AppendUtf8(out, c);
    return out;
}

namespace {

// What the short way from UTF-8 to cells needs of a character, in one
// look-up and one copy: what keeps a line from the short ways and its kind
// as bits to be gathered over a line, its kind, its cell and its mirror
// image's (0 where CP862 has none, 8Dh for final mem whatever stands for it
// in the record), and the direction it is strong in.
constexpr uint8_t kBreaksFast = 8;  // a BiDi control: dropped, or a leading mark
constexpr unsigned kKindShift = 4;
struct FastInfo {
    uint16_t mask;  // breaks | KindBit(kind) << kKindShift
    Kind kind;
    uint8_t cell;
    uint8_t mirrorCell;
    uint8_t strong;  // 0 none, 1 left to right, 2 right to left
    uint8_t unused[2];
};

uint8_t DefaultCell(char32_t c) {
    BidiOptions o;
    o.finalMem = 0x8D;
    o.unshown = 0;  // 00h stands for the unshown: ToCell gives no shown character that cell
    int unshown = 0;
    return uint8_t(ToCell(c, o, unshown));
}

const FastInfo* BuildFastTable() {
    static std::vector<FastInfo> table(kTableEnd);
    for (char32_t c = 0; c < kTableEnd; ++c) {
        const CharInfo& i = Info(c);
        const unsigned breaks = i.breaks | (IsBidiControl(c) ? kBreaksFast : 0);
        table[c] = FastInfo{uint16_t(breaks | KindBit(i.kind) << kKindShift), i.kind, DefaultCell(c),
                            DefaultCell(i.mirror), uint8_t(IsStrongLtr(i.type) ? 1 : IsStrongRtl(i.type) ? 2 : 0), {}};
    }
    return table.data();
}

// The default cells as the options want them: 00h the unshown marker, 8Dh
// the final mem byte; kept while the options stay.
struct CellMap {
    bool built = false;
    uint8_t unshown = 0, finalMem = 0;
    uint8_t to[256];
    const uint8_t* For(uint8_t u, uint8_t f) {
        if (!built || u != unshown || f != finalMem) {
            for (int k = 0; k < 256; ++k) to[k] = uint8_t(k);
            to[0] = u;
            to[0x8D] = f;
            built = true;
            unshown = u;
            finalMem = f;
        }
        return to;
    }
};

// The buffers of the short way, kept from paragraph to paragraph.
struct FastBuffers {
    std::vector<FastInfo> info;
    std::vector<std::pair<size_t, size_t>> ranges;
    CellMap cells;
};

// The shortest way, for the commonest paragraph: one line of one- and
// two-byte characters (Hebrew, Latin, digits, punctuation), each with a
// cell of its own. Each character is decoded with one look-up of its first
// two bytes in a table of every byte pair, which also gives its cell, its
// length and what the line needs to know of it; a Hebrew line is then taken
// backwards, its left-to-right runs found from its letters, digits and
// separators alone and put back in order.
constexpr uint16_t kPairR = 1u << 8;          // a Hebrew letter
constexpr uint16_t kPairLE = 1u << 9;         // a Latin letter or a digit
constexpr uint16_t kPairNumeric = 1u << 10;   // a separator or terminator of numbers
constexpr uint16_t kPairMirrored = 1u << 11;  // its mirror image is another cell
constexpr uint16_t kPairFinalMem = 1u << 12;
constexpr uint16_t kPairBracket = 1u << 13;   // the short resolver leaves it to FriBidi
constexpr uint16_t kPairOther = 1u << 14;     // none of these characters: the longer ways
constexpr uint16_t kPairTwoBytes = 1u << 15;

// Where the second, third and fourth characters begin and the fifth,
// from the bytes beyond ASCII among eight (bit k for byte k).
struct CharStarts {
    uint8_t second, third, fourth, next;
};

struct PairTable {
    uint16_t entry[65536];  // by the first byte | the second << 8
    CharStarts starts[256];
    uint8_t mirror[256];    // by cell: the mirror image's cell
    Kind kind[256];         // by cell: its character's kind, Other for a bracket
    bool latin[256];        // by cell: a letter, digit, separator or terminator (L EN ES ET CS)
};

const PairTable* BuildPairTable() {
    static PairTable t;
    // The characters of one and two bytes the way takes: a cell that no
    // other such character shares with another mirror image or kind.
    struct Char {
        uint8_t cell, mirror;
        Kind kind;
        bool taken;
    };
    static Char chars[0x800];
    bool clash[256] = {}, seen[256] = {};
    for (char32_t c = 0; c < 0x800; ++c) {
        const CharInfo& i = Info(c);
        const bool bracket = i.kind == Kind::Other && i.breaks == kBreaksShort;
        Char& ch = chars[c];
        ch = {DefaultCell(c), DefaultCell(i.mirror), bracket ? Kind::Other : i.kind, false};
        ch.taken = !IsBidiControl(c) && (i.kind != Kind::Other || bracket) && ch.cell != 0 && ch.mirror != 0;
        if (!ch.taken) continue;
        if (seen[ch.cell] && (t.mirror[ch.cell] != ch.mirror || t.kind[ch.cell] != ch.kind)) clash[ch.cell] = true;
        seen[ch.cell] = true;
        t.mirror[ch.cell] = ch.mirror;
        t.kind[ch.cell] = ch.kind;
        t.latin[ch.cell] = ch.kind == Kind::L || ch.kind == Kind::EN || ch.kind == Kind::ES ||
                           ch.kind == Kind::ET || ch.kind == Kind::CS;
    }
    uint16_t of[0x800];
    for (char32_t c = 0; c < 0x800; ++c) {
        const Char& ch = chars[c];
        if (!ch.taken || clash[ch.cell]) {
            of[c] = kPairOther;
            continue;
        }
        uint16_t e = ch.cell;
        if (ch.kind == Kind::R) e |= kPairR;
        if (ch.kind == Kind::L || ch.kind == Kind::EN) e |= kPairLE;
        if (ch.kind == Kind::ES || ch.kind == Kind::ET || ch.kind == Kind::CS) e |= kPairNumeric;
        if (ch.mirror != ch.cell) e |= kPairMirrored;
        if (ch.cell == 0x8D) e |= kPairFinalMem;
        if (ch.kind == Kind::Other) e |= kPairBracket;
        of[c] = e;
    }
    for (unsigned high = 0; high < 256; ++high) {
        uint8_t at[5] = {0};
        for (int k = 0; k < 4; ++k) at[k + 1] = uint8_t(at[k] + ((high >> at[k]) & 1) + 1);
        t.starts[high] = {at[1], at[2], at[3], at[4]};
    }
    for (unsigned w = 0; w < 65536; ++w) {
        const unsigned b0 = w & 0xFF, b1 = w >> 8;
        if (b0 < 0x80) t.entry[w] = of[b0];
        else if (b0 >= 0xC2 && b0 < 0xE0 && (b1 & 0xC0) == 0x80)
            t.entry[w] = uint16_t(of[(b0 & 0x1F) << 6 | (b1 & 0x3F)] | kPairTwoBytes);
        else t.entry[w] = kPairOther;
    }
    return &t;
}

inline uint64_t Load8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

inline void Store8(uint8_t* p, uint64_t w) { std::memcpy(p, &w, 8); }

// Eight bytes with the first in the lowest bits, and two likewise.
inline uint64_t Load8First(const uint8_t* p) {
    const uint64_t w = Load8(p);
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(w);
    return w;
}

inline unsigned Pair(const uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    return unsigned(p[0]) | unsigned(p[1]) << 8;
}

// The runs of a right-to-left line that read left to right (level 2), in
// logical order: the short resolver's rules worked out from the line's
// letters, digits and separators alone, in one pass over them, since every
// other character there is a Hebrew letter or a neutral. `run(a, b)` gets
// each run [a, b].
template <typename Run>
void LeftToRightRuns(const uint8_t* cells, size_t n, const PairTable& t, Run run) {
    const auto kindAt = [&](size_t j) { return t.kind[cells[j]]; };
    // Letters and digits are all at level 2. Between two of them the
    // neutrals join them where both read left to right (a Latin letter, or
    // a digit after one: W7) and no Hebrew letter stands between.
    bool strongL = false;  // the last letter was Latin; a Hebrew line starts as Hebrew
    bool open = false, lastL = false;
    size_t first = 0, last = 0;
    const auto take = [&](size_t j, bool latin) {
        bool clear = true;  // no Hebrew letter since the last one
        if (strongL && open)
            for (size_t g = last + 1; g < j; ++g)
                if (kindAt(g) == Kind::R) {
                    clear = false;
                    break;
                }
        strongL = (strongL && clear) || latin;
        if (open && (j == last + 1 || (clear && lastL && strongL))) {
            last = j;
        } else {
            if (open) run(first, last);
            first = last = j;
            open = true;
        }
        lastL = strongL;
    };
    size_t terminatorsEnd = 0;  // the run of terminators met last, and whether they are digits
    bool terminatorsDigits = false;
    // Eight cells at a time, passing over Hebrew letters and blanks.
    constexpr uint64_t kHighs = 0x8080808080808080ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
    for (size_t k = 0; k < n; k += 8) {
        const uint64_t w = Load8First(cells + k);
        const uint64_t y = w ^ kHighs;  // a Hebrew letter (80h..9Ah) becomes 00h..1Ah
        const uint64_t notHebrew = (((y & kLow7) + 0x6565656565656565ull) | y) & kHighs;
        const uint64_t z = w ^ 0x2020202020202020ull;
        const uint64_t notBlank = (((z & kLow7) + kLow7) | z) & kHighs;
        for (uint64_t other = notHebrew & notBlank; other; other &= other - 1) {
            const size_t j = k + size_t(__builtin_ctzll(other) >> 3);
            if (j >= n) break;
            const Kind kind = kindAt(j);
            if (kind == Kind::L || kind == Kind::EN) {
                take(j, kind == Kind::L);
            } else if (kind == Kind::ES || kind == Kind::CS) {
                // W4: one separator between digits joins them (ES only as European).
                if (j > 0 && j + 1 < n && kindAt(j - 1) == Kind::EN && kindAt(j + 1) == Kind::EN) take(j, false);
            } else if (kind == Kind::ET) {
                // W5: terminators next to digits are digits.
                if (j >= terminatorsEnd) {
                    size_t e = j + 1;
                    while (e < n && kindAt(e) == Kind::ET) ++e;
                    terminatorsEnd = e;
                    terminatorsDigits = (j > 0 && kindAt(j - 1) == Kind::EN) || (e < n && kindAt(e) == Kind::EN);
                }
                if (terminatorsDigits) take(j, false);
            }
        }
    }
    if (open) run(first, last);
}

// The bytes of `w` equal to `from` become `to`, eight at a time.
inline uint64_t ReplaceBytes(uint64_t w, uint8_t from, uint8_t to) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t x = w ^ (kOnes * from);
    if (!((x - kOnes) & ~x & (kOnes << 7))) return w;  // none at all
    const uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);  // 80h in each byte that was `from`
    const uint64_t mask = (zero >> 7) * 0xFF;
    return (w & ~mask) | (kOnes * to & mask);
}

enum class OneLineResult { Done, Longer, General };

OneLineResult OneLineLayout(std::string_view utf8, const BidiOptions& options, VisualParagraph& out) {
    static const PairTable* const table = BuildPairTable();
    const PairTable& t = *table;
    // A line holds at most 80 characters, each of at most two bytes here.
    constexpr size_t kMost = 2 * size_t(kLineWidth);
    if (utf8.size() > kMost) return OneLineResult::Longer;
    // The cells in logical order, then in visual order; eight bytes to
    // spare at the ends, where the ordering works eight cells at a time.
    uint8_t logical[kMost + 8], visualBuffer[8 + kMost + 8];
    uint8_t* const cells = visualBuffer + 8;
    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto* const end = p + utf8.size();
    uint8_t* to = logical;
    unsigned any = 0;
    // Four characters a turn while eight bytes are left: where they begin
    // comes from the high bits of those bytes at once (a byte beyond ASCII
    // begins two), so that each turn waits for one load, not one a
    // character; a byte that begins no character of two bytes here makes
    // its entry Other, whatever follows.
    while (end - p >= 8) {
        const uint64_t w = Load8First(p);
        const CharStarts& at = t.starts[((w & 0x8080808080808080ull) * 0x0002040810204081ull) >> 56];
        const unsigned e0 = t.entry[Pair(p)];
        const unsigned e1 = t.entry[Pair(p + at.second)];
        const unsigned e2 = t.entry[Pair(p + at.third)];
        const unsigned e3 = t.entry[Pair(p + at.fourth)];
        to[0] = uint8_t(e0);
        to[1] = uint8_t(e1);
        to[2] = uint8_t(e2);
        to[3] = uint8_t(e3);
        to += 4;
        any |= e0 | e1 | e2 | e3;
        p += at.next;
    }
    while (end - p >= 2) {
        const unsigned e = t.entry[Pair(p)];
        *to++ = uint8_t(e);
        any |= e;
        p += 1 + (p[0] >> 7);
    }
    if (p < end) {
        const unsigned e = t.entry[p[0]];
        *to++ = uint8_t(e);
        any |= e;
    }
    if (any & kPairOther) return OneLineResult::Longer;
    const size_t n = size_t(to - logical);
    std::memset(to, 0, 8);  // what is read eight at a time past the end is no cell

    bool rtl;
    if (options.direction != BidiDirection::Auto) {
        rtl = options.direction == BidiDirection::Hebrew;
    } else {
        size_t k = 0;
        while (k < n && t.kind[logical[k]] != Kind::R && t.kind[logical[k]] != Kind::L) ++k;
        if (k == n && n > 0) return OneLineResult::General;  // which margin a text without letters takes
        rtl = k < n && t.kind[logical[k]] == Kind::R;
    }
    const Columns m = ClampMargins(options);
    const size_t width = size_t(rtl ? m.rightHe - m.leftHe + 1 : m.rightEn - m.leftEn + 1);
    if (n > width) return OneLineResult::Longer;

    if (!rtl && !(any & kPairR)) {
        std::memcpy(cells, logical, n);
    } else if (rtl) {
        // Backwards, eight cells at a time, with the final mem's stand-in
        // where the line has one (no left-to-right run put back below holds
        // a Hebrew letter).
        const uint8_t f = FinalMemByte(options);
        if ((any & kPairFinalMem) && f != 0x8D) {
            for (size_t k = 0; k < n; k += 8)
                Store8(cells + n - 8 - k, ReplaceBytes(__builtin_bswap64(Load8(logical + k)), 0x8D, f));
            any &= ~unsigned(kPairFinalMem);
        } else {
            for (size_t k = 0; k < n; k += 8) Store8(cells + n - 8 - k, __builtin_bswap64(Load8(logical + k)));
        }
        if (any & kPairMirrored)
            for (size_t k = 0; k < n; ++k) cells[k] = t.mirror[cells[k]];
        if (any & kPairLE) {
            if (any & kPairBracket) return OneLineResult::General;
            LeftToRightRuns(logical, n, t, [&](size_t a, size_t b) {
                std::memcpy(cells + n - 1 - b, logical + a, b - a + 1);
            });
        }
    } else {
        if (any & kPairBracket) return OneLineResult::General;
        Kind kinds[kMost];
        uint8_t level[kMost];
        for (size_t k = 0; k < n; ++k) kinds[k] = t.kind[logical[k]];
        size_t trailingBlanks = 0;
        while (trailingBlanks < n && kinds[n - 1 - trailingBlanks] == Kind::WS) ++trailingBlanks;
        const uint8_t top = ShortLevels(kinds, n, false, trailingBlanks, ~0u, level);
        PlaceByLevels(logical, n, false, level, top, [&](size_t i) { return t.mirror[logical[i]]; }, cells);
    }
    if (any & kPairFinalMem) {
        const uint8_t f = FinalMemByte(options);
        std::memset(cells + n, 0, 8);
        if (f != 0x8D)
            for (size_t k = 0; k < n; k += 8) Store8(cells + k, ReplaceBytes(Load8(cells + k), 0x8D, f));
    }
    out.hebrew = rtl;
    out.lines.emplace_back();
    VisualLine& line = out.lines.back();
    line.cells.assign(kLineWidth, ' ');
    const int start = std::clamp(rtl ? m.rightHe - int(n) + 1 : m.leftEn, 1, kLineWidth + 1 - int(n));
    std::memcpy(line.cells.data() + (start - 1), cells, n);
    return OneLineResult::Done;
}

// A paragraph of characters below kTableEnd without BiDi controls, whose
// lines take one of the short ways (one direction, or the short resolver),
// laid out from UTF-8 straight into cells: each character decoded and
// looked up once, the ordering done on its cells. False where the general
// way must lay it out (its result is the same, for more work).
bool FastLayout(std::string_view utf8, const BidiOptions& options, VisualParagraph& out) {
    switch (OneLineLayout(utf8, options, out)) {
        case OneLineResult::Done: return true;
        case OneLineResult::General: return false;
        case OneLineResult::Longer: break;
    }
    static const FastInfo* const table = BuildFastTable();
    thread_local FastBuffers buffers;
    FastBuffers& buf = buffers;
    if (buf.info.size() < utf8.size()) buf.info.resize(utf8.size());  // never more characters than bytes
    FastInfo* const info = buf.info.data();

    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto* const end = p + utf8.size();
    size_t n = 0;
    unsigned any = 0;
    uint8_t strong = 0;
    while (p < end) {
        // ASCII and the two bytes of a Hebrew letter alternate at every word:
        // told apart without a branch.
        const char32_t b0 = p[0], b1 = p + 1 < end ? p[1] : 0;
        const bool two = b0 >= 0xC2 && b0 < 0xE0 && (b1 & 0xC0) == 0x80;
        char32_t c = two ? ((b0 & 0x1F) << 6) | (b1 & 0x3F) : b0;
        if (b0 < 0x80 || two) [[likely]] {
            p += 1 + two;
        } else if ((b0 & 0xF0) == 0xE0 && end - p >= 3 && (b1 & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            c = ((b0 & 0x0F) << 12) | (b1 & 0x3F) << 6 | (p[2] & 0x3F);
            if (c < 0x800 || c >= kTableEnd) return false;
            p += 3;
        } else {
            return false;  // beyond the table, or not UTF-8
        }
        const FastInfo f = table[c];
        info[n++] = f;
        any |= f.mask;
        strong = strong ? strong : f.strong;
    }
    if (any & kBreaksFast) return false;
    bool rtl;
    if (options.direction != BidiDirection::Auto) rtl = options.direction == BidiDirection::Hebrew;
    else if (strong) rtl = strong == 2;
    else if (n == 0) rtl = false;  // an empty line reads the same either way
    else return false;             // which margin a text without letters takes

    const Columns m = ClampMargins(options);
    const size_t width = size_t(rtl ? m.rightHe - m.leftHe + 1 : m.rightEn - m.leftEn + 1);
    auto& ranges = buf.ranges;
    if (n <= width) ranges.assign(1, {0, n});
    else WrapRanges(n, width, [info](size_t k) { return info[k].cell == ' '; }, ranges);
    const uint8_t* const cellMap = buf.cells.For(options.unshown, FinalMemByte(options));
    out.hebrew = rtl;
    out.lines.reserve(ranges.size());
    for (auto [b, e] : ranges) {
        const size_t len = e - b;
        if (len > size_t(kLineWidth)) return false;
        const FastInfo* const from = info + b;
        unsigned lineMask = any;
        if (ranges.size() > 1) {
            lineMask = 0;
            for (size_t k = 0; k < len; ++k) lineMask |= from[k].mask;
        }
        VisualLine line;
        line.cells.assign(kLineWidth, ' ');
        const int start = std::clamp(rtl ? m.rightHe - int(len) + 1 : m.leftEn, 1, kLineWidth + 1 - int(len));
        uint8_t* const to = reinterpret_cast<uint8_t*>(line.cells.data()) + (start - 1);
        if (!rtl && !(lineMask & kBreaksLtr)) {
            for (size_t k = 0; k < len; ++k) to[k] = from[k].cell;
        } else if (rtl && !(lineMask & kBreaksRtl)) {
            for (size_t k = 0; k < len; ++k) to[k] = from[len - 1 - k].mirrorCell;
        } else if (len <= kShortLine && !(lineMask & kBreaksShort)) {
            Kind kinds[kShortLine];
            uint8_t cells[kShortLine], level[kShortLine];
            for (size_t k = 0; k < len; ++k) {
                kinds[k] = from[k].kind;
                cells[k] = from[k].cell;
            }
            size_t trailingBlanks = 0;
            while (trailingBlanks < len && kinds[len - 1 - trailingBlanks] == Kind::WS) ++trailingBlanks;
            const uint8_t top = ShortLevels(kinds, len, rtl, trailingBlanks, lineMask >> kKindShift, level);
            PlaceByLevels(cells, len, rtl, level, top, [from](size_t i) { return from[i].mirrorCell; }, to);
        } else {
            return false;
        }
        int unshown = 0;
        for (size_t k = 0; k < len; ++k) {
            unshown += to[k] == 0;
            to[k] = cellMap[to[k]];
        }
        out.unshown += unshown;
        line.continues = true;
        out.lines.push_back(std::move(line));
    }
    out.lines.back().continues = false;
    return true;
}

}  // namespace

bool LogicalToVisual(std::string_view utf8Paragraph, const BidiOptions& options, VisualParagraph& out) {
    out.lines.clear();
    out.hebrew = false;
    out.unshown = out.dropped = 0;
    if (FastLayout(utf8Paragraph, options, out)) return true;
    out = LogicalToVisual(DecodeUtf8(utf8Paragraph), options);
    return false;
}

VisualParagraph LogicalToVisual(std::string_view utf8Paragraph, const BidiOptions& options) {
    {
        VisualParagraph fast;
        if (FastLayout(utf8Paragraph, options, fast)) return fast;
    }
    // A file is laid out a line at a time: one buffer serves them all.
    thread_local std::u32string decoded;
    std::u32string& buffer = decoded;
    DecodeUtf8Into(utf8Paragraph, buffer);
    return LogicalToVisual(buffer, options);
}

VisualParagraph LogicalToVisual(std::u32string_view paragraph, const BidiOptions& options) {
    const Columns m = ClampMargins(options);
    VisualParagraph out;
    // The buffers are kept from paragraph to paragraph; the call below for
    // a paragraph without letters fills `text` with the same characters.
    thread_local std::u32string textBuffer, lineBuffer;
    std::u32string& text = textBuffer;  // once: each use of a thread_local goes through its wrapper
    std::u32string& v = lineBuffer;
    text.clear();
    bool rtl = true;
    for (size_t i = 0; i < paragraph.size(); ++i) {
        const char32_t c = paragraph[i];
        if (i == 0 && (c == kRlm || c == kLrm)) {
            rtl = c == kRlm;
            continue;
        }
        if ((c == U'\u061C' || c >= kLrm) && IsBidiControl(c)) {
            ++out.dropped;
            continue;
        }
        text += c;
    }
    const bool marked = !paragraph.empty() && (paragraph[0] == kRlm || paragraph[0] == kLrm);
    if (options.direction != BidiDirection::Auto)
        rtl = options.direction == BidiDirection::Hebrew;
    else if (!marked)
        rtl = FirstStrong(text) != 0;
    out.hebrew = rtl;

    if (options.direction == BidiDirection::Auto && rtl && !marked && FirstStrong(text) < 0) {
        // No letter at all: where it reads the same either way it has no
        // direction to show, and stands at the English margin ("---", "1.").
        BidiOptions en = options;
        en.direction = BidiDirection::English;
        VisualParagraph ltr = LogicalToVisual(paragraph, en);
        BidiOptions he = options;
        he.direction = BidiDirection::Hebrew;
        const VisualParagraph r = LogicalToVisual(paragraph, he);
        bool same = ltr.lines.size() == r.lines.size();
        for (size_t k = 0; same && k < r.lines.size(); ++k) same = Trim(ltr.lines[k].cells) == Trim(r.lines[k].cells);
        if (same) return ltr;
    }

    const size_t width = size_t(rtl ? m.rightHe - m.leftHe + 1 : m.rightEn - m.leftEn + 1);
    std::vector<std::pair<size_t, size_t>> ranges;
    WrapRanges(text.size(), width, [&text](size_t k) { return text[k] == U' '; }, ranges);
    for (auto [b, e] : ranges) {
        Reorder(std::u32string_view(text).substr(b, e - b), rtl, v);
        VisualLine line;
        line.cells.assign(kLineWidth, ' ');
        int start = rtl ? m.rightHe - int(v.size()) + 1 : m.leftEn;
        start = std::clamp(start, 1, kLineWidth + 1 - int(v.size()));
        for (size_t k = 0; k < v.size(); ++k) {
            const int col = start + int(k);
            if (col >= 1 && col <= kLineWidth) line.cells[size_t(col - 1)] = char(ToCell(v[k], options, out.unshown));
        }
        line.continues = true;
        out.lines.push_back(std::move(line));
    }
    out.lines.back().continues = false;
    return out;
}

namespace {

// The logical text of the lines read in the given direction, without a mark.
std::u32string ReadAs(const std::vector<LineText>& read, const Columns& m, bool rtl) {
    std::u32string out;
    bool firstLine = true;
    bool cut = false;  // the line before was a long word cut at the screen's edge
    for (const auto& t : read) {
        if (!t.first) continue;
        const bool carriesOn = !firstLine;
        if (carriesOn && !cut) out += U' ';
        firstLine = false;
        cut = t.first == 1 && t.last == kLineWidth && t.text.find(U' ') == std::u32string::npos;
        // An English line's blanks after its left margin are indentation; so
        // are a Hebrew line's before its right margin, in the lines that
        // carry on a paragraph (the first one's are where it was aligned).
        if (!rtl && t.first > m.leftEn) out.append(size_t(t.first - m.leftEn), U' ');
        if (rtl && carriesOn && t.last < m.rightHe) out.append(size_t(m.rightHe - t.last), U' ');
        out += LineToLogical(t.text, rtl);
    }
    return out;
}

// The text laid out in the given direction.
VisualParagraph LaidOutAs(const std::u32string& text, BidiOptions o, bool rtl) {
    o.direction = rtl ? BidiDirection::Hebrew : BidiDirection::English;
    return LogicalToVisual(text, o);
}

// How many of the lines the layout gives back.
size_t SameLines(const VisualParagraph& p, const std::vector<std::string>& lines) {
    size_t same = 0;
    for (size_t k = 0; k < lines.size() && k < p.lines.size(); ++k)
        if (p.lines[k].cells == PadTo80(lines[k])) ++same;
    return same;
}

bool LaysOutAs(const VisualParagraph& p, const std::vector<std::string>& lines) {
    return p.lines.size() == lines.size() && SameLines(p, lines) == lines.size();
}

// Where both directions give as many lines back: where the lines stand (a
// Hebrew line ends at the Hebrew right margin, an English one starts at
// the English left margin); else the reading whose own first strong letter
// agrees with it, Hebrew when both or neither do.
bool StandsRightToLeft(const std::vector<LineText>& read, const Columns& m) {
    int votes = 0;
    for (const auto& t : read) {
        if (!t.first) continue;
        votes += (t.last == m.rightHe) - (t.first == m.leftEn);
    }
    if (votes != 0) return votes > 0;
    std::u32string all;
    for (const auto& t : read) all += t.text;
    const int asRtl = FirstStrong(ReadingOrder(all));
    const int asLtr = FirstStrong(all);
    return asRtl != 0 || asLtr != 0;
}

std::vector<LineText> ReadLines(const std::vector<std::string>& lines, const BidiOptions& options) {
    std::vector<LineText> read;
    read.reserve(lines.size());
    for (const auto& l : lines) read.push_back(ReadLine(l, options));
    return read;
}

// A reading of a paragraph's lines: its text (without a mark), the
// direction it was read in, and the text laid out again in that direction.
struct Reading {
    std::u32string text;
    bool rtl = false;
    VisualParagraph laidOut;
};

// The lines read in the paragraph's direction: the one asked for, else the
// one whose layout gives more of the lines back, else where they stand.
Reading ReadParagraph(const std::vector<std::string>& lines, const BidiOptions& options) {
    const Columns m = ClampMargins(options);
    const std::vector<LineText> read = ReadLines(lines, options);
    Reading r;
    if (options.direction != BidiDirection::Auto) {
        r.rtl = options.direction == BidiDirection::Hebrew;
        r.text = ReadAs(read, m, r.rtl);
        r.laidOut = LaidOutAs(r.text, options, r.rtl);
        return r;
    }
    Reading he{ReadAs(read, m, true), true, {}}, en{ReadAs(read, m, false), false, {}};
    he.laidOut = LaidOutAs(he.text, options, true);
    en.laidOut = LaidOutAs(en.text, options, false);
    const size_t asHe = SameLines(he.laidOut, lines), asEn = SameLines(en.laidOut, lines);
    const bool rtl = asHe != asEn ? asHe > asEn : StandsRightToLeft(read, m);
    return std::move(rtl ? he : en);
}

// The reading's text with a leading mark where the text alone would be laid
// out in the other direction; laid out with the options it was read with,
// that text gives the reading's layout.
std::u32string Marked(Reading r, const BidiOptions& options) {
    if (r.text.empty()) return std::move(r.text);
    const int strong = FirstStrong(r.text);
    bool rtl = strong == 1;
    if (strong < 0) {
        // Without a letter the layout decides by where the text would stand.
        BidiOptions automatic = options;
        automatic.direction = BidiDirection::Auto;
        rtl = LogicalToVisual(r.text, automatic).hebrew;
    }
    if (rtl != r.rtl) r.text.insert(r.text.begin(), r.rtl ? kRlm : kLrm);
    return std::move(r.text);
}

// A reading is stable when it lays out as the lines it was read from: the
// lines it is laid out as read back as itself. Each line is read on its own,
// so a paragraph's reading can wrap otherwise than its lines (a line read
// with another word first, one that fits on the line before); then the
// layout of that reading is read in turn, a few times, for one that lays out
// as the lines, else for one that lays out as what it was read from.
constexpr int kReadingSteps = 8;

}  // namespace

bool VisualIsHebrew(const std::vector<std::string>& lines, const BidiOptions& options) {
    if (options.direction != BidiDirection::Auto) return options.direction == BidiDirection::Hebrew;
    const std::vector<LineText> read = ReadLines(lines, options);
    const Columns m = ClampMargins(options);
    const size_t asHe = SameLines(LaidOutAs(ReadAs(read, m, true), options, true), lines);
    const size_t asEn = SameLines(LaidOutAs(ReadAs(read, m, false), options, false), lines);
    return asHe != asEn ? asHe > asEn : StandsRightToLeft(read, m);
}

std::u32string VisualToLogical32(const std::vector<std::string>& lines, const BidiOptions& options) {
    Reading first = ReadParagraph(lines, options);
    if (first.text.empty() || LaysOutAs(first.laidOut, lines)) return Marked(std::move(first), options);
    std::vector<std::string> shown;
    const Reading* last = &first;
    Reading next;
    for (int step = 0; step < kReadingSteps; ++step) {
        shown.clear();
        for (const VisualLine& l : last->laidOut.lines) shown.push_back(l.cells);
        Reading again = ReadParagraph(shown, options);
        if (LaysOutAs(again.laidOut, lines)) return Marked(std::move(again), options);
        if (again.text == last->text && again.rtl == last->rtl) return Marked(std::move(again), options);
        next = std::move(again);
        last = &next;
    }
    return Marked(std::move(first), options);
}

std::string VisualToLogical(const std::vector<std::string>& lines, const BidiOptions& options) {
    return EncodeUtf8(VisualToLogical32(lines, options));
}

}  // namespace qm
