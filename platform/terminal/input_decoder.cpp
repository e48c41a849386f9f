/*
 * Turns the byte stream of a terminal into events: BIOS keys, mouse reports, focus changes, pasted
 * text and the terminal's replies. Feed appends bytes to buf_ and Parse cuts sequences off its
 * front, each parser returning how many bytes it used, or 0 when the sequence may still be
 * incomplete. Only time settles such a remainder, so Tick must also be called while
 * MillisecondsToDeadline is not negative, or a lone Esc would never come out. While paste_ is set
 * the bytes go to ParsePaste instead and are not read as keys. Events collect in events_ together
 * with the bytes they came from, which Emit takes from current_, so a parser sets current_ before
 * it emits.
 */
#include "platform/terminal/input_decoder.h"

#include <algorithm>

#include "platform/cp862.h"
#include "platform/terminal/bios_keys.h"

namespace qm::term {
namespace {

// Counted from the Esc. Without a bound, a stream of parameter bytes with no final byte would keep
// the decoder waiting and buf_ growing.
constexpr size_t kMaxCsi = 256;     // longer is garbage, not a key
constexpr size_t kMaxString = 1024; // OSC/DCS/APC replies we do not need in full
constexpr std::string_view kPasteEnd = "\x1b[201~";

// Length of the UTF-8 sequence at s and its code point: > 0 complete, 0 cut
// short by the end of s, -1 invalid (drop the first byte).
int DecodeUtf8(std::string_view s, char32_t& cp) {
    // Lead bytes 80h to C1h fall through to -1: they are continuation bytes or could only begin an
    // overlong form. The caller makes sure s is not empty.
    auto b = static_cast<uint8_t>(s[0]);
    int len;
    char32_t min;
    // min is the smallest code point that needs this length. For D7 90 the lead gives 17h, and 17h
    // << 6 | 10h is 5D0h, above the minimum of 80h.
    if (b >= 0xC2 && b <= 0xDF) { len = 2; cp = b & 0x1F; min = 0x80; }
    else if (b >= 0xE0 && b <= 0xEF) { len = 3; cp = b & 0x0F; min = 0x800; }
    else if (b >= 0xF0 && b <= 0xF4) { len = 4; cp = b & 0x07; min = 0x10000; }
    else return -1;
    for (int i = 1; i < len; ++i) {
        // Checked byte by byte, so that a wrong byte already present gives -1 at once and only a
        // sequence good so far is waited for.
        if (size_t(i) >= s.size()) return 0;
        auto c = static_cast<uint8_t>(s[size_t(i)]);
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms such as E0 80 80, UTF-16 surrogates and values past the end of Unicode are
    // refused only here, when the whole value is known.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    return len;
}

// xterm/VT220 "CSI n ~" numbers.
int TildeKey(int n, unsigned& mods) {
    // The numbers have gaps at 16 and 22, hence the separate ranges; the arithmetic relies on F1
    // to F12 standing in order in FKey. For example, 18 gives F6 + 1, which is F7.
    switch (n) {
        case 1: case 7: return int(FKey::Home);
        case 2: return int(FKey::Insert);
        case 3: return int(FKey::Delete);
        case 4: case 8: return int(FKey::End);
        case 5: return int(FKey::PageUp);
        case 6: return int(FKey::PageDown);
        case 11: case 12: case 13: case 14: case 15: return int(FKey::F1) + n - 11;
        case 17: case 18: case 19: case 20: case 21: return int(FKey::F6) + n - 17;
        case 23: return int(FKey::F11);
        case 24: return int(FKey::F12);
    }
    // Linux console and rxvt: Shift+F3..F10 arrive as F13..F20.
    static constexpr int kShifted[][2] = {{25, 2}, {26, 3}, {28, 4}, {29, 5}, {31, 6}, {32, 7}, {33, 8}, {34, 9}};
    // The second column is the distance from F1: 25 gives F1 + 2, so F3, with Shift added to
    // whatever mods held. In the other cases mods is left alone.
    for (auto& s : kShifted)
        if (s[0] == n) {
            mods |= kShift;
            return int(FKey::F1) + s[1];
        }
    // Function takes a negative key as nothing to report, so unknown numbers are swallowed.
    return -1;
}

// Kitty keyboard protocol functional key numbers (private use area).
int KittyFunctional(int code, bool numeric) {
    // The ten keypad digits lie in a row. For 57403 the numeric answer is KpDigit4; otherwise the
    // caller subtracts 57399 and finds KpLeft at kPadNav[4].
    if (code >= 57399 && code <= 57408)
        return numeric ? int(FKey::KpDigit0) + (code - 57399) : -2;  // -2: navigation meaning
    switch (code) {
        case 57409: return numeric ? int(FKey::KpDecimal) : int(FKey::KpDelete);
        case 57410: return int(FKey::KpDivide);
        case 57411: return int(FKey::KpMultiply);
        case 57412: return int(FKey::KpMinus);
        case 57413: return int(FKey::KpPlus);
        case 57414: return int(FKey::KpEnter);
        case 57417: return int(FKey::KpLeft);
        case 57418: return int(FKey::KpRight);
        case 57419: return int(FKey::KpUp);
        case 57420: return int(FKey::KpDown);
        case 57421: return int(FKey::KpPageUp);
        case 57422: return int(FKey::KpPageDown);
        case 57423: return int(FKey::KpHome);
        case 57424: return int(FKey::KpEnd);
        case 57425: return int(FKey::KpInsert);
        case 57426: return int(FKey::KpDelete);
        case 57427: return int(FKey::KpBegin);
    }
    return -1;
}

// Indexed by the digit on the keycap, 0 to 9. Both the kitty and the SS3 keypad codes use it, so
// the order must not change.
constexpr FKey kPadNav[10] = {FKey::KpInsert, FKey::KpEnd,   FKey::KpDown,  FKey::KpPageDown, FKey::KpLeft,
                              FKey::KpBegin,  FKey::KpRight, FKey::KpHome,  FKey::KpUp,       FKey::KpPageUp};

// Leading decimal number of s, its length in `len`; -1 when there is none.
int LeadingNumber(std::string_view s, size_t& len) {
    // At most six digits are read, which cannot overflow an int. A longer number leaves a digit
    // behind, and the callers then refuse the reply because the separator they expect is not next.
    len = 0;
    int v = 0;
    while (len < s.size() && len < 6 && s[len] >= '0' && s[len] <= '9') v = v * 10 + (s[len++] - '0');
    return len ? v : -1;
}

}  // namespace

// The parameter is one more than a bit mask, so 1 or a missing value means no modifiers. For
// example, 6 gives bits 5, which is Shift and Ctrl. Lock bits are dropped here; KittyKey reads
// them from the raw parameter.
unsigned DecodeModifiers(int param) {
    if (param < 2) return 0;
    unsigned bits = unsigned(param - 1);
    unsigned m = 0;
    if (bits & 1) m |= kShift;
    if (bits & (2 | 32)) m |= kAlt;  // Alt, or kitty's Meta
    if (bits & 4) m |= kCtrl;
    return m;
}

// The numeric parameters of a CSI sequence: semicolons separate parameters, colons the
// subparameters within one. "1;5:3" gives count 2, with v[1] holding 5 and 3. An empty field is
// kept as -1, so that a missing number can be told from 0.
struct InputDecoder::Params {
    static constexpr int kMax = 16, kSub = 8;
    // Not initialised; count and sub say which cells have been written, and Get checks both before
    // it reads.
    int v[kMax][kSub];
    int sub[kMax] = {};
    int count = 0;
    bool bad = false;

    explicit Params(std::string_view s) {
        // count stays 0 for a sequence without parameters. DispatchCsi relies on this to tell a
        // bare "CSI I" or "CSI C" from one with numbers.
        if (s.empty()) return;
        count = 1;
        sub[0] = 1;
        v[0][0] = -1;
        for (char ch : s) {
            if (ch >= '0' && ch <= '9') {
                int& x = v[count - 1][sub[count - 1] - 1];
                // The first digit replaces the -1. The cap keeps the next step, at most 100000009,
                // within an int however many digits arrive.
                x = x < 0 ? ch - '0' : std::min(x * 10 + (ch - '0'), 10000000);
            } else if (ch == ';') {
                if (count == kMax) { bad = true; return; }
                ++count;
                sub[count - 1] = 1;
                v[count - 1][0] = -1;
            } else if (ch == ':') {
                if (sub[count - 1] == kSub) { bad = true; return; }
                v[count - 1][sub[count - 1]++] = -1;
            } else {
                bad = true;  // a private marker in the middle
            }
        }
    }
    // Gives def for a parameter that was not sent and for one left empty, so callers need no
    // separate test for either.
    int Get(int i, int s = 0, int def = -1) const {
        if (i >= count || s >= sub[i] || v[i][s] < 0) return def;
        return v[i][s];
    }
};

InputDecoder::InputDecoder(DecoderOptions options, Clock clock)
    : options_(std::move(options)), clock_(std::move(clock)) {}

// With altPrefix_ set, current_ begins at the second Esc, so the first is put back in front to
// keep the event's bytes complete.
void InputDecoder::Emit(InputEvent e) {
    std::string bytes(current_);
    if (altPrefix_) bytes.insert(0, 1, '\x1b');
    events_.push_back({std::move(e), std::move(bytes)});
}

void InputDecoder::EmitKey(const Key& k) { Emit(k); }

unsigned InputDecoder::Held() const { return options_.heldModifiers ? options_.heldModifiers() : 0; }

// Keys reported without modifiers of their own get the ones held at the moment, if the options can
// tell. explicitMods prevents that, as the sequence has already said which were down. A
// combination for which FunctionKey has no BIOS key gives no event.
void InputDecoder::Function(int fkey, unsigned mods, bool explicitMods) {
    if (fkey < 0) return;
    if (!explicitMods) mods |= Held();
    AltFromPrefix(mods);
    if (auto k = FunctionKey(FKey(fkey), mods)) EmitKey(*k);
}

// Decides what an Esc before a key's sequence means. If the key already carries Alt, the Esc is
// part of it. Otherwise EscPrefix::Any makes it Alt, and other settings raise escStands_, which
// tells ParseAltPrefixed to report the Esc as a key of its own.
void InputDecoder::AltFromPrefix(unsigned& mods) {
    if (!altPrefix_ || (mods & kAlt)) return;
    if (options_.escPrefix == EscPrefix::Any) mods |= kAlt;
    else escStands_ = true;
}

void InputDecoder::Character(char32_t cp, unsigned mods) {
    AltFromPrefix(mods);
    if (auto k = CharacterKey(cp, mods)) EmitKey(*k);
}

void InputDecoder::Feed(std::string_view bytes) {
    if (bytes.empty()) return;
    // Bytes after a long silence do not continue what was pending.
    Tick();
    // Set only after Tick, which has to measure the silence from the previous bytes.
    lastByte_ = clock_();
    buf_.append(bytes);
    Parse(false);
}

// Does nothing until the deadline is reached. It then parses once more with timedOut set, which
// makes the parsers decide on what they have instead of waiting.
void InputDecoder::Tick() {
    if (MillisecondsToDeadline() != 0) return;
    Parse(true);
    if (paste_) EndPaste();  // a paste whose end never came
}

void InputDecoder::EndPaste() {
    paste_ = false;
    // A paste whose end never came is closed by the clock, with no bytes of
    // its own at hand: it is told by the opening that began it.
    if (current_.empty()) events_.push_back({PasteText{std::move(pasteText_)}, "\x1b[200~"});
    else Emit(PasteText{std::move(pasteText_)});
    pasteText_.clear();
}

int InputDecoder::MillisecondsToDeadline() const {
    // -1 means nothing is pending and no timer is needed. An open paste counts as pending even
    // with an empty buffer, because its end has not been seen.
    if (buf_.empty() && !paste_) return -1;
    int64_t limit = paste_ ? options_.pasteTimeoutMs : options_.escTimeoutMs;
    // With a limit of 50 and the last byte at 1000, a clock of 1030 leaves 20, and from 1050 on
    // the answer is 0.
    int64_t left = lastByte_ + limit - clock_();
    return left <= 0 ? 0 : int(std::min<int64_t>(left, 1 << 30));
}

void InputDecoder::Parse(bool timedOut) {
    size_t pos = 0;
    while (pos < buf_.size()) {
        std::string_view s(buf_.data() + pos, buf_.size() - pos);
        // Chosen anew for each piece, since the sequence just parsed may have opened or closed a
        // paste in the middle of the buffer.
        size_t n = paste_ ? ParsePaste(s, timedOut) : ParseOne(s, timedOut);
        if (n == 0) {
            // The unfinished bytes stay in buf_ and are parsed again from their first byte at the
            // next Feed. A parser must therefore return 0 only before it has emitted anything, or
            // the event would come twice.
            if (!timedOut) break;
            n = s.size();  // cut sequence: drop it
        }
        pos += std::min(n, s.size());
    }
    buf_.erase(0, pos);
    // Tick may call EndPaste right after this, and EndPaste takes an empty current_ as the sign
    // that no bytes belong to the closing.
    current_ = {};
}

size_t InputDecoder::ParseOne(std::string_view s, bool timedOut) {
    auto b = static_cast<uint8_t>(s[0]);
    if (b == 0x1B) return ParseEscape(s, timedOut);
    current_ = s.substr(0, 1);
    if (b < 0x20 || b == 0x7F) {
        Control(b);
        return 1;
    }
    if (b < 0x80) {
        Character(b, 0);
        return 1;
    }
    char32_t cp = 0;
    int n = DecodeUtf8(s, cp);
    // A character cut short waits for its remaining bytes and is dropped at the timeout. An
    // invalid byte is skipped alone, so that decoding picks up again at the next one.
    if (n == 0) return timedOut ? s.size() : 0;
    if (n < 0) return 1;
    current_ = s.substr(0, size_t(n));
    Character(cp, 0);
    return size_t(n);
}

void InputDecoder::Control(uint8_t b) {
    switch (b) {
        case 0x00: EmitKey({0x03, 0x00}); return;  // Ctrl+2 / Ctrl+Space
        // Tab, Enter and Backspace go through Function, not straight to EmitKey, so that held
        // modifiers can still change them: the bare byte does not tell Shift+Tab from Tab.
        case 0x09: Function(int(FKey::Tab), 0, false); return;
        case 0x0A: EmitKey({0x1C, 0x0A}); return;  // Ctrl+J, sent for Ctrl+Enter by some
        case 0x0D: Function(int(FKey::Enter), 0, false); return;
        case 0x1C: EmitKey({0x2B, 0x1C}); return;
        case 0x1D: EmitKey({0x1B, 0x1D}); return;
        case 0x1E: EmitKey({0x07, 0x1E}); return;
        case 0x1F: EmitKey({0x0C, 0x1F}); return;
        case 0x7F:
            // Where 08h is the Backspace key, 7Fh is left to mean Ctrl+Backspace; under the other
            // settings 7Fh is Backspace itself.
            Function(int(FKey::Backspace), options_.byte08 == Byte08::Backspace ? unsigned(kCtrl) : 0u, false);
            return;
        case 0x08:
            switch (options_.byte08) {
                case Byte08::Backspace: Function(int(FKey::Backspace), 0, false); return;
                case Byte08::CtrlBackspace: EmitKey({0x0E, 0x7F}); return;
                case Byte08::CtrlH: EmitKey({0x23, 0x08}); return;
            }
            return;
    }
    // The control codes that have a meaning of their own returned above. The rest name their
    // letter: 13h is 'a' + 18, so Ctrl+S.
    if (b >= 0x01 && b <= 0x1A) Character(char32_t('a' + b - 1), kCtrl);
}

size_t InputDecoder::ParseEscape(std::string_view s, bool timedOut) {
    if (s.size() == 1) {
        // A single Esc may be the key or the start of a sequence, and only the silence after it
        // tells them apart.
        if (!timedOut) return 0;
        current_ = s;
        EmitKey({0x01, 0x1B});
        return 1;
    }
    auto c = static_cast<uint8_t>(s[1]);
    switch (c) {
        case '[': return ParseCsi(s, timedOut);
        case 'O': return ParseSs3(s, timedOut);
        // These also begin string sequences. If nothing follows before the timeout, ParseString
        // reports them as Alt with that character.
        case ']': case 'P': case '_': case '^': case 'X': return ParseString(s, timedOut);
    }
    current_ = s.substr(0, 2);
    switch (c) {
        case 0x1B:  // Esc pressed twice, or Alt with a key that sends a sequence
            if (options_.escPrefix != EscPrefix::Separate) {
                // Two Escs could still become an Alt-prefixed sequence, so the third byte is
                // awaited. If it is neither '[' nor 'O', the first Esc is reported alone and the
                // second is parsed afresh as the start of whatever follows.
                if (s.size() == 2 && !timedOut) return 0;
                if (s.size() > 2 && (s[2] == '[' || s[2] == 'O')) return ParseAltPrefixed(s, timedOut);
            }
            current_ = s.substr(0, 1);
            EmitKey({0x01, 0x1B});
            return 1;
        case 0x0D: case 0x0A: EmitKey({0x1C, 0x0A}); return 2;  // Alt+Enter stands in for Ctrl+Enter
        case 0x09: EmitKey({0x94, 0x00}); return 2;  // Esc,Tab stands in for Ctrl+Tab
        case '-': EmitKey({0x0C, 0x1F}); return 2;   // Alt+- stands in for Ctrl+-
        case 0x7F: case 0x08: EmitKey({0x0E, 0x00}); return 2;
    }
    if (c >= 0x01 && c <= 0x1A) {
        Character(char32_t('a' + c - 1), kAlt);
        return 2;
    }
    // The control codes left here have no key with Esc before them; both bytes are consumed
    // without an event.
    if (c < 0x20) return 2;
    if (c < 0x7F) {
        Character(c, kAlt);
        return 2;
    }
    char32_t cp = 0;
    int n = DecodeUtf8(s.substr(1), cp);
    if (n == 0) return timedOut ? s.size() : 0;
    // The byte after the Esc begins no valid character, so the Esc counts as a key and the bad
    // byte is left for ParseOne to skip.
    if (n < 0) {
        current_ = s.substr(0, 1);
        EmitKey({0x01, 0x1B});
        return 1;
    }
    current_ = s.substr(0, size_t(n) + 1);
    // Only Hebrew letters take Alt, as they stand for a Latin key. Another character outside ASCII
    // is typed plain, and the Esc is consumed with it.
    Character(cp, HebrewLetterKey(cp) ? unsigned(kAlt) : 0u);
    return size_t(n) + 1;
}

// Esc, then a key's sequence, from a terminal that sends Alt so.
size_t InputDecoder::ParseAltPrefixed(std::string_view s, bool timedOut) {
    // The inner sequence is parsed as usual, and what it added to events_ from this index on
    // decides the role of the Esc.
    const size_t before = events_.size();
    const bool pasteBefore = paste_;
    std::string_view rest = s.substr(1);
    if (rest.size() == 2) {  // Esc, then a lone introducer: settled by the timeout
        // Once the time is up, only the Esc is consumed here. Parse then meets "ESC [" or "ESC O"
        // with timedOut set, which gives Alt+[ or Alt+O.
        if (!timedOut) return 0;
        current_ = s.substr(0, 1);
        EmitKey({0x01, 0x1B});
        return 1;
    }
    altPrefix_ = true;
    escStands_ = false;
    size_t n = rest[1] == '[' ? ParseCsi(rest, timedOut) : ParseSs3(rest, timedOut);
    altPrefix_ = false;
    if (n == 0) return 0;
    bool key = false;
    for (size_t i = before; i < events_.size(); ++i) key = key || std::holds_alternative<Key>(events_[i].event);
    if (escStands_ || (!key && (events_.size() > before || paste_ != pasteBefore))) {
        // A key without Alt, a reply, a click or a paste right after Esc:
        // the Esc was a key of its own.
        for (size_t i = before; i < events_.size(); ++i) events_[i].bytes.erase(0, 1);
        // The Esc was pressed first, so its key goes in front of the new events. Emit had put its
        // byte before theirs; that byte was just removed, as it now belongs to this key.
        events_.insert(events_.begin() + std::ptrdiff_t(before), Decoded{Key{0x01, 0x1B}, "\x1b"});
    }
    return n + 1;
}

size_t InputDecoder::ParseCsi(std::string_view s, bool timedOut) {
    size_t i = 2;
    // Linux console F1..F5: ESC [ [ A..E
    if (s.size() > 2 && s[2] == '[') {
        // Three bytes cannot yet tell which key it is. With a fourth byte outside A to E only the
        // three are dropped, and that byte is parsed on its own.
        if (s.size() < 4) return timedOut ? s.size() : 0;
        current_ = s.substr(0, 4);
        char f = s[3];
        if (f >= 'A' && f <= 'E') {
            Function(int(FKey::F1) + (f - 'A'), 0, false);
            return 4;
        }
        return 3;
    }
    char priv = 0;
    // A marker from '<' to '?' directly after the bracket puts the sequence in a private family,
    // where the same final byte means something else. It is kept apart from the parameters.
    if (i < s.size() && s[i] >= '<' && s[i] <= '?') priv = s[i++];
    size_t paramStart = i;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
    size_t interStart = i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
    if (i >= s.size() || i > kMaxCsi) {
        // The limit comes before the timeout test, so an endless sequence is dropped without
        // waiting for silence.
        if (i > kMaxCsi) return i;  // runaway: drop
        if (!timedOut) return 0;
        if (s.size() == 2) {  // a lone ESC [ is Alt+[
            current_ = s;
            EmitKey({0x1A, 0x00});
        }
        return s.size();
    }
    auto f = static_cast<uint8_t>(s[i]);
    if (f < 0x40 || f > 0x7E) {
        // Cancelled: CAN and SUB go with it, anything else starts afresh.
        return (f == 0x18 || f == 0x1A) ? i + 1 : i;
    }
    std::string_view params = s.substr(paramStart, interStart - paramStart);
    std::string_view inter = s.substr(interStart, i - interStart);
    // X10 mouse: CSI M then three bytes.
    if (f == 'M' && !priv && params.empty() && inter.empty()) {
        // The three bytes come after the final byte and may have any value, so they must be
        // counted off here or they would be read as typed characters.
        if (s.size() < i + 4) return timedOut ? s.size() : 0;
        current_ = s.substr(0, i + 4);
        // Each value is sent with 32 added: the bytes 20h 2Bh 25h mean button code 0 at column 11,
        // row 5. Code 3 in the low bits is a release, except with the wheel bit 64 set.
        int b = static_cast<uint8_t>(s[i + 1]) - 32;
        int x = static_cast<uint8_t>(s[i + 2]) - 32;
        int y = static_cast<uint8_t>(s[i + 3]) - 32;
        if (b >= 0 && x >= 1 && y >= 1) {
            bool release = (b & 3) == 3 && !(b & 64);
            Emit(MouseReport{b, x, y, release});
        }
        return i + 4;
    }
    current_ = s.substr(0, i + 1);
    Params p(params);
    // A malformed parameter list gives no event, but the sequence is consumed whole, so that its
    // tail does not appear as text.
    if (!p.bad) DispatchCsi(priv, p, inter, char(f));
    return i + 1;
}

// Order matters here: the replies and mouse reports are taken out first, and whatever still has a
// marker or an intermediate byte is then dropped. The keys below can count on a plain sequence.
void InputDecoder::DispatchCsi(char priv, const Params& p, std::string_view inter, char final) {
    if (priv == '?') {
        if (final == 'c' && inter.empty()) Emit(TerminalReply{TerminalReply::DeviceAttributes, p.Get(0, 0, 0), 0, {}});
        else if (final == 'u' && inter.empty()) Emit(TerminalReply{TerminalReply::KittyFlags, p.Get(0, 0, 0), 0, {}});
        else if (final == 'y' && inter == "$")
            Emit(TerminalReply{TerminalReply::ModeReport, p.Get(0, 0, 0), p.Get(1, 0, 0), {}});
        return;
    }
    if (priv == '>') {
        if (final == 'm' && inter.empty() && p.Get(0) == 4)
            Emit(TerminalReply{TerminalReply::ModifyOtherKeys, p.Get(1, 0, 0), 0, {}});
        return;
    }
    if (priv == '<') {
        // Here the final byte tells press from release, 'M' or 'm', so the button code still names
        // the button that was let go.
        if ((final == 'M' || final == 'm') && inter.empty() && p.count == 3) {
            int b = p.Get(0), x = p.Get(1), y = p.Get(2);
            if (b >= 0 && x >= 1 && y >= 1) Emit(MouseReport{b, x, y, final == 'm'});
        }
        return;
    }
    if (!priv && final == 'y' && inter == "$") {
        Emit(TerminalReply{TerminalReply::AnsiModeReport, p.Get(0, 0, 0), p.Get(1, 0, 0), {}});
        return;
    }
    if (priv || !inter.empty()) return;

    // The event type is a subparameter of the modifiers: "CSI 1;5:3 A" is the release of Ctrl+Up
    // and is ignored. A missing type counts as a press, and repeats pass as presses.
    int event = p.Get(1, 1, 1);
    if (event == 3) return;  // key release (kitty event types)
    int modParam = p.Get(1, 0, 1);
    unsigned mods = DecodeModifiers(modParam);
    // A second parameter shows that the terminal reports modifiers itself: "CSI 1;5 C" is
    // Ctrl+Right as it stands, while for a bare "CSI C" Function asks which are held.
    bool explicitMods = p.count >= 2;
    switch (final) {
        case 'A': Function(int(FKey::Up), mods, explicitMods); return;
        case 'B': Function(int(FKey::Down), mods, explicitMods); return;
        case 'C': Function(int(FKey::Right), mods, explicitMods); return;
        case 'D': Function(int(FKey::Left), mods, explicitMods); return;
        case 'H': Function(int(FKey::Home), mods, explicitMods); return;
        case 'F': Function(int(FKey::End), mods, explicitMods); return;
        case 'E': case 'G': Function(int(FKey::KpBegin), mods, explicitMods); return;
        case 'P': Function(int(FKey::F1), mods, explicitMods); return;
        case 'Q': Function(int(FKey::F2), mods, explicitMods); return;
        case 'S': Function(int(FKey::F4), mods, explicitMods); return;
        case 'R':
            // "CSI row;col R" is a cursor position report; we never ask for one.
            if (p.Get(0, 0, 1) != 1) return;
            Function(int(FKey::F3), mods, explicitMods);
            return;
        case 'Z': Function(int(FKey::Tab), mods | kShift, true); return;
        case 'I': if (p.count == 0) Emit(FocusChange{true}); return;
        case 'O': if (p.count == 0) Emit(FocusChange{false}); return;
        case 'u': KittyKey(p); return;
        case '~': {
            int n = p.Get(0);
            if (n == 27) {  // modifyOtherKeys: CSI 27 ; mods ; code ~
                // "CSI 27;5;105~" is Ctrl with code 105, the letter i, and so stays distinct from
                // Tab, although both are byte 09h in plain input.
                if (p.Get(2) >= 0) OtherKey(char32_t(p.Get(2)), mods);
                return;
            }
            if (n == 200) {
                // No event yet: Parse hands the bytes that follow to ParsePaste, and the text is
                // reported as one event when the paste ends.
                paste_ = true;
                pasteText_.clear();
                return;
            }
            // TildeKey may add Shift to mods, so it has to run before mods is passed on.
            int key = TildeKey(n, mods);
            Function(key, mods, explicitMods);
            return;
        }
    }
}

// A key given by its character code with modifiers (modifyOtherKeys, and
// kitty keys that carry no text).
void InputDecoder::OtherKey(char32_t code, unsigned mods) {
    // These codes are keys with BIOS entries of their own, not characters. Modifiers are passed as
    // explicit because the sequence always names them.
    switch (code) {
        case 9: Function(int(FKey::Tab), mods, true); return;
        case 13: Function(int(FKey::Enter), mods, true); return;
        case 27: Function(int(FKey::Esc), mods, true); return;
        case 8: case 127: Function(int(FKey::Backspace), mods, true); return;
    }
    if (code < 0x20) return;
    if (mods & (kCtrl | kAlt)) {
        Character(code, mods);
        return;
    }
    // The code names the unshifted key, so Shift must be applied to the letters here: 61h becomes
    // 41h. Other codes are passed on as reported.
    if ((mods & kShift) && code >= 'a' && code <= 'z') code -= 0x20;
    Character(code, 0);
}

// The layout is code:shifted:base ; modifiers:event ; text. DispatchCsi has already filtered out
// releases.
void InputDecoder::KittyKey(const Params& p) {
    int code = p.Get(0);
    if (code < 0) return;
    int shifted = p.Get(0, 1), base = p.Get(0, 2);
    int modParam = p.Get(1, 0, 1);
    unsigned mods = DecodeModifiers(modParam);
    bool numLock = modParam >= 1 && ((modParam - 1) & 128);
    bool capsLock = modParam >= 1 && ((modParam - 1) & 64);
    bool hasText = p.Get(2) > 0;

    if (code >= 57344 && code <= 63743) {  // functional keys (private use area)
        // The keypad types digits when Num Lock is on or the terminal sent text. With Ctrl or Alt
        // it navigates, so Ctrl with keypad 4 becomes Ctrl with KpLeft.
        bool numeric = (numLock || hasText) && !(mods & (kCtrl | kAlt));
        int f = KittyFunctional(code, numeric);
        if (f == -2) f = int(kPadNav[code - 57399]);
        if (f >= 0) Function(f, mods, true);
        return;  // F13.., media, lock and modifier keys: not keys here
    }
    if (code < 0x20 || code == 127) {
        OtherKey(char32_t(code), mods);
        return;
    }
    if (mods & (kCtrl | kAlt)) {
        // Name the key by its place: a non-Latin layout reports the US key as base.
        char32_t key = char32_t(code);
        // For Ctrl with the Cyrillic letter 1089 and base 99 the key is 'c'. Hebrew letters are
        // left as they are, since CharacterKey maps them by the Israeli layout.
        if (key >= 0x80 && !HebrewLetterKey(key) && base > 0 && base < 0x80) key = char32_t(base);
        Character(key, mods);
        return;
    }
    // Text sent with the key is taken over any guess from code and Shift. It may hold several code
    // points, each typed as a character of its own; control codes are left out.
    if (hasText) {
        for (int s = 0; s < p.sub[2]; ++s) {
            int cp = p.Get(2, s);
            if (cp >= 0x20) Character(char32_t(cp), 0);
        }
        return;
    }
    char32_t ch = char32_t(code);
    if ((mods & kShift) && shifted > 0) ch = char32_t(shifted);
    else if ((mods & kShift) != capsLock && ch >= 'a' && ch <= 'z') ch -= 0x20;
    Character(ch, 0);
}

size_t InputDecoder::ParseSs3(std::string_view s, bool timedOut) {
    size_t i = 2;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i >= s.size()) {
        // More than six digits is no key and is dropped at once; a shorter prefix waits for its
        // final byte.
        if (!timedOut) return i > 8 ? i : 0;
        if (s.size() == 2) {  // a lone ESC O is Alt+O
            current_ = s;
            EmitKey({0x18, 0x00});
        }
        return s.size();
    }
    auto f = static_cast<uint8_t>(s[i]);
    if (f < 0x40 || f > 0x7E) return (f == 0x18 || f == 0x1A) ? i + 1 : i;
    current_ = s.substr(0, i + 1);
    int num = 0;
    // Reads at most six digits, so num cannot overflow. "ESC O 5 P" gives 5, which DecodeModifiers
    // turns into Ctrl, so Ctrl+F1.
    for (size_t k = 2; k < i && k < 8; ++k) num = num * 10 + (s[k] - '0');
    bool hasNum = i > 2;
    unsigned mods = hasNum ? DecodeModifiers(num) : 0;
    // These keypad codes do not say whether Num Lock is on. If the options cannot tell either, it
    // is taken as on, so that the keypad types digits.
    bool numLock = options_.numLock ? options_.numLock() : true;
    switch (f) {
        case 'A': Function(int(FKey::Up), mods, hasNum); break;
        case 'B': Function(int(FKey::Down), mods, hasNum); break;
        case 'C': Function(int(FKey::Right), mods, hasNum); break;
        case 'D': Function(int(FKey::Left), mods, hasNum); break;
        case 'H': Function(int(FKey::Home), mods, hasNum); break;
        case 'F': Function(int(FKey::End), mods, hasNum); break;
        case 'E': Function(int(FKey::KpBegin), mods, hasNum); break;
        case 'P': Function(int(FKey::F1), mods, hasNum); break;
        case 'Q': Function(int(FKey::F2), mods, hasNum); break;
        case 'R': Function(int(FKey::F3), mods, hasNum); break;
        case 'S': Function(int(FKey::F4), mods, hasNum); break;
        case 'M': Function(int(FKey::KpEnter), mods, hasNum); break;
        case 'j': Function(int(FKey::KpMultiply), mods, hasNum); break;
        case 'k': Function(int(FKey::KpPlus), mods, hasNum); break;
        case 'm': Function(int(FKey::KpMinus), mods, hasNum); break;
        case 'o': Function(int(FKey::KpDivide), mods, hasNum); break;
        case 'n': Function(int(numLock ? FKey::KpDecimal : FKey::KpDelete), mods, hasNum); break;
        case '~':  // VTE's keypad point in application mode: ESC O 3 ~
            // The number here names the key and is not a modifier value, so mods and hasNum are
            // not used.
            if (num == 3) Function(int(FKey::KpDecimal), 0, false);
            break;
        default:
            if (f >= 'p' && f <= 'y') {
                // 'p' to 'y' are the digits 0 to 9: 't' is KpDigit4 with Num Lock on and KpLeft
                // without.
                int d = f - 'p';
                Function(numLock ? int(FKey::KpDigit0) + d : int(kPadNav[d]), mods, hasNum);
            }
            break;
    }
    return i + 1;
}

size_t InputDecoder::ParseString(std::string_view s, bool timedOut) {
    // OSC ends with BEL or ST; DCS, APC, PM and SOS with ST. Only XTVERSION
    // (DCS >| name ST) is kept.
    bool osc = s[1] == ']';
    for (size_t i = 2; i < s.size(); ++i) {
        auto c = static_cast<uint8_t>(s[i]);
        size_t end = 0;
        if (c == 0x07 && osc) end = i + 1;
        else if (c == 0x1B) {
            // An Esc at the very end may be the first half of ST, so the loop stops and the string
            // waits for the next byte.
            if (i + 1 >= s.size()) break;
            // Everything before the Esc is discarded, and the Esc itself is left for the next
            // round, so the key or reply it begins is not lost.
            if (s[i + 1] != '\\') return i;  // cancelled by a new sequence
            end = i + 2;
        } else if (c == 0x18 || c == 0x1A) {
            return i + 1;
        }
        if (end) {
            current_ = s.substr(0, end);
            std::string_view body = s.substr(2, i - 2);
            if (s[1] == 'P' && body.size() >= 2 && body.substr(0, 2) == ">|")
                Emit(TerminalReply{TerminalReply::Version, 0, 0, std::string(body.substr(2))});
            else if (s[1] == 'P') SettingReply(body);
            else if (osc) OscReply(body);
            return end;
        }
        if (i >= kMaxString) return i;
    }
    if (!timedOut) return s.size() > kMaxString ? s.size() : 0;
    if (s.size() == 2) {  // ESC ] and the like alone: Alt+key
        current_ = s;
        Character(static_cast<uint8_t>(s[1]), kAlt);
    }
    return s.size();
}

// DECRQSS answer: "Ps $ r" and the setting. Older xterms swapped the
// validity digit, so the setting itself tells.
void InputDecoder::SettingReply(std::string_view body) {
    size_t len = 0;
    int valid = LeadingNumber(body, len);
    // For "1$r0 q" the validity is 1 and the setting "0 q". The digit is passed on without being
    // acted on.
    if (valid < 0 || body.substr(len, 2) != "$r") return;
    Emit(TerminalReply{TerminalReply::Setting, valid, 0, std::string(body.substr(len + 2))});
}

// "OSC Ps ; text": the answers to colour queries.
void InputDecoder::OscReply(std::string_view body) {
    size_t len = 0;
    int n = LeadingNumber(body, len);
    // For "11;rgb:0/0/0" n is 11 and the text starts after the semicolon. A body without number or
    // semicolon is ignored.
    if (n < 0 || len >= body.size() || body[len] != ';') return;
    Emit(TerminalReply{TerminalReply::Osc, n, 0, std::string(body.substr(len + 1))});
}

size_t InputDecoder::ParsePaste(std::string_view s, bool timedOut) {
    current_ = {};
    const size_t esc = s.find('\x1b');
    if (esc != 0) {
        // Text up to the next Esc goes in whole, as far as the limit allows.
        const size_t n = esc == std::string_view::npos ? s.size() : esc;
        // What exceeds the limit is consumed but not kept: with a limit of 10 and 8 bytes stored,
        // a piece of 5 adds 2 and still returns 5. Otherwise the rest would be typed as keys.
        const size_t room = options_.pasteLimit > pasteText_.size() ? options_.pasteLimit - pasteText_.size() : 0;
        pasteText_.append(s.substr(0, std::min(n, room)));
        return n;
    }
    const size_t n = std::min(s.size(), kPasteEnd.size());
    // Compares only as much of the end marker as has arrived, since it may be split between two
    // Feeds: "ESC [ 2" matches so far and waits. At the timeout the fragment is dropped and Tick
    // closes the paste.
    if (s.substr(0, n) == kPasteEnd.substr(0, n)) {
        if (n < kPasteEnd.size()) return timedOut ? s.size() : 0;
        EndPaste();
        return kPasteEnd.size();
    }
    return 1;  // an Esc inside pasted text is no part of it
}

}  // namespace qm::term
