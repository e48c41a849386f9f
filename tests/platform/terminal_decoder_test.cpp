#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/bios_keys.h"
#include "platform/terminal/input_decoder.h"

namespace qm::term {
namespace {

struct Fixture {
    int64_t now = 1000;
    InputDecoder decoder;
    // The clock callback holds this fixture's address, so a copied or moved fixture would leave
    // its decoder reading the old object's time. Times are in milliseconds.
    explicit Fixture(DecoderOptions o = {}) : decoder(std::move(o), [this] { return now; }) {}

    // Each event is copied out before Pop removes it, and the queue is empty afterwards.
    std::vector<InputEvent> Take() {
        std::vector<InputEvent> out;
        for (; decoder.HasEvent(); decoder.Pop()) out.push_back(decoder.Front());
        return out;
    }
    // Drains the whole queue, so replies, mouse reports and focus changes waiting there are lost
    // to a later Take.
    std::vector<Key> Keys() {
        std::vector<Key> keys;
        for (auto& e : Take())
            if (auto* k = std::get_if<Key>(&e)) keys.push_back(*k);
        return keys;
    }
    // Feeds the bytes, lets the Esc timeout pass and returns the keys.
    std::vector<Key> Decode(std::string_view bytes) {
        // The 1000 ms step is well beyond the 30 ms Esc timeout but short of the 2000 ms that end
        // an unfinished paste. Without Tick a lone Esc would stay pending.
        decoder.Feed(bytes);
        now += 1000;
        decoder.Tick();
        return Keys();
    }
};

// The bytes end at the first NUL, so a row cannot hold a zero byte.
struct Case {
    const char* bytes;
    std::vector<Key> keys;
};

// Writes each key as two hex pairs, so Esc reads "01,1B ". Comparing these strings makes a failed
// check show the keys themselves.
std::string Show(const std::vector<Key>& keys) {
    std::string s;
    char buf[16];
    for (const Key& k : keys) {
        snprintf(buf, sizeof buf, "%02X,%02X ", k.scan, k.ch);
        s += buf;
    }
    return s;
}

// A new fixture for each row keeps a sequence left unfinished by one row from affecting the next.
// Besides matching the table, each decoded key must be one that IsBiosKey accepts.
void CheckTable(const std::vector<Case>& table, DecoderOptions options = {}) {
    for (const Case& c : table) {
        Fixture f(options);
        std::vector<Key> got = f.Decode(c.bytes);
        std::string shown;
        // Bytes outside printable ASCII are shown as decimal numbers, such as <27> for Esc, to
        // keep failure messages from sending control sequences to the terminal.
        for (unsigned char b : std::string_view(c.bytes)) shown += b >= 0x20 && b < 0x7F ? std::string(1, char(b)) : "<" + std::to_string(b) + ">";
        EXPECT_EQ(Show(got), Show(c.keys)) << "bytes " << shown;
        for (const Key& k : got) EXPECT_TRUE(IsBiosKey(k)) << Show({k});
    }
}

// Kitty keyboard protocol, flags 29 (disambiguate, alternate keys, all keys, text).
TEST(TerminalDecoder, KittyKeys) {
    // The modifier field is one more than the sum of its bits: Shift 1, Alt 2, Ctrl 4. In "91;5u",
    // 5 - 1 = 4 is Ctrl and 91 is '[', giving scan 1A with character 1B. Colons split the key
    // field into the key, its shifted form and the key at that place on the base layout. Cursor
    // keys of the main block carry E0 as their character, while those of the keypad carry 0.
    CheckTable({
        {"\x1b[27u", {{0x01, 0x1B}}},
        {"\x1b[91;5u", {{0x1A, 0x1B}}},
        {"\x1b[P", {{0x3B, 0}}}, {"\x1b[Q", {{0x3C, 0}}}, {"\x1b[13~", {{0x3D, 0}}}, {"\x1b[S", {{0x3E, 0}}},
        {"\x1b[15~", {{0x3F, 0}}}, {"\x1b[21~", {{0x44, 0}}}, {"\x1b[23~", {{0x85, 0}}}, {"\x1b[24~", {{0x86, 0}}},
        {"\x1b[13;2~", {{0x56, 0}}}, {"\x1b[17;2~", {{0x59, 0}}}, {"\x1b[20;2~", {{0x5C, 0}}},
        {"\x1b[17;5~", {{0x63, 0}}}, {"\x1b[15;3~", {{0x6C, 0}}},
        {"\x1b[A", {{0x48, 0xE0}}}, {"\x1b[B", {{0x50, 0xE0}}}, {"\x1b[D", {{0x4B, 0xE0}}}, {"\x1b[C", {{0x4D, 0xE0}}},
        {"\x1b[57419u", {{0x48, 0}}}, {"\x1b[57420u", {{0x50, 0}}}, {"\x1b[57417u", {{0x4B, 0}}}, {"\x1b[57418u", {{0x4D, 0}}},
        {"\x1b[H", {{0x47, 0xE0}}}, {"\x1b[F", {{0x4F, 0xE0}}}, {"\x1b[5~", {{0x49, 0xE0}}},
        {"\x1b[6~", {{0x51, 0xE0}}}, {"\x1b[2~", {{0x52, 0xE0}}}, {"\x1b[3~", {{0x53, 0xE0}}},
        {"\x1b[57423u", {{0x47, 0}}}, {"\x1b[57424u", {{0x4F, 0}}}, {"\x1b[57421u", {{0x49, 0}}},
        {"\x1b[57422u", {{0x51, 0}}}, {"\x1b[57425u", {{0x52, 0}}}, {"\x1b[57426u", {{0x53, 0}}},
        {"\x1b[1;5D", {{0x73, 0xE0}}}, {"\x1b[1;5C", {{0x74, 0xE0}}}, {"\x1b[1;5H", {{0x77, 0xE0}}},
        {"\x1b[1;5F", {{0x75, 0xE0}}}, {"\x1b[5;5~", {{0x84, 0xE0}}}, {"\x1b[6;5~", {{0x76, 0xE0}}},
        {"\x1b[3;5~", {{0x93, 0xE0}}},
        {"\x1b[9u", {{0x0F, 0x09}}}, {"\x1b[9;2u", {{0x0F, 0}}}, {"\x1b[9;5u", {{0x94, 0}}},
        {"\x1b[13u", {{0x1C, 0x0D}}}, {"\x1b[57414u", {{0xE0, 0x0D}}}, {"\x1b[13;5u", {{0x1C, 0x0A}}},
        {"\x1b[109;5u", {{0x32, 0x0D}}},
        {"\x1b[127u", {{0x0E, 0x08}}}, {"\x1b[127;5u", {{0x0E, 0x7F}}}, {"\x1b[127;3u", {{0x0E, 0}}},
        {"\x1b[104;5u", {{0x23, 0x08}}},
        {"\x1b[93;5u", {{0x1B, 0x1D}}}, {"\x1b[92;5u", {{0x2B, 0x1C}}}, {"\x1b[45;5u", {{0x0C, 0x1F}}},
        {"\x1b[121;5u", {{0x15, 0x19}}},
        {"\x1b[102;3u", {{0x21, 0}}}, {"\x1b[61;3u", {{0x83, 0}}}, {"\x1b[49;3u", {{0x78, 0}}},
        {"\x1b[48;3u", {{0x81, 0}}}, {"\x1b[91;3u", {{0x1A, 0}}}, {"\x1b[93;3u", {{0x1B, 0}}},
        // Keypad point with Num Lock (bit 128) and its text; the main point.
        {"\x1b[57409;129;46u", {{0x53, 0x2E}}}, {"\x1b[46;;46u", {{0x34, 0x2E}}},
        {"\x1b[57409u", {{0x53, 0}}}, {"\x1b[57400;129;49u", {{0x4F, '1'}}},
        // Text keys: plain, shifted, Caps Lock (bit 64) with text.
        {"\x1b[97;;97u", {{0x1E, 'a'}}}, {"\x1b[97:65;2;65u", {{0x1E, 'A'}}}, {"\x1b[97;65;65u", {{0x1E, 'A'}}},
        {"\x1b[97:65;2u", {{0x1E, 'A'}}}, {"\x1b[1;129A", {{0x48, 0xE0}}},
        // Hebrew layout: letters name the Latin key; Ctrl/Alt use the base key.
        {"\x1b[1513::97;;1513u", {{0x1E, 'a'}}}, {"\x1b[1499::102;3u", {{0x21, 0}}},
        {"\x1b[1499::102;5u", {{0x21, 0x06}}}, {"\x1b[1514::44;;1514u", {{0x33, ','}}},
        // Not keys: modifier presses, releases (event type 3), lock keys, F13.
        {"\x1b[57441u", {}}, {"\x1b[97;1:3u", {}}, {"\x1b[57358u", {}}, {"\x1b[57376u", {}},
    });
}

// xterm modifyOtherKeys 2 (and the legacy forms it keeps).
TEST(TerminalDecoder, ModifyOtherKeys) {
    // Here the modifier comes before the character code, after a fixed 27. "27;6;70" is Ctrl+Shift
    // (6 - 1 = 5) with 'F', which gives the control character 06. No base key is sent, so Hebrew
    // 1499 has to be mapped by its place on the keyboard, to the F key.
    CheckTable({
        {"\x1b[27;5;91~", {{0x1A, 0x1B}}}, {"\x1b[27;5;9~", {{0x94, 0}}}, {"\x1b[27;5;13~", {{0x1C, 0x0A}}},
        {"\x1b[27;5;109~", {{0x32, 0x0D}}}, {"\x1b[27;3;127~", {{0x0E, 0}}}, {"\x1b[27;5;104~", {{0x23, 0x08}}},
        {"\x1b[27;5;93~", {{0x1B, 0x1D}}}, {"\x1b[27;5;92~", {{0x2B, 0x1C}}}, {"\x1b[27;5;45~", {{0x0C, 0x1F}}},
        {"\x1b[27;3;102~", {{0x21, 0}}}, {"\x1b[27;3;61~", {{0x83, 0}}}, {"\x1b[27;3;49~", {{0x78, 0}}},
        {"\x1b[27;3;91~", {{0x1A, 0}}}, {"\x1b[27;3;93~", {{0x1B, 0}}}, {"\x1b[27;2;65~", {{0x1E, 'A'}}},
        {"\x1b[27;6;70~", {{0x21, 0x06}}}, {"\x1b[27;5;1499~", {{0x21, 0x06}}}, {"\x1b[27;3;1499~", {{0x21, 0}}},
        {"\x1b[1;2R", {{0x56, 0}}}, {"\x1b[Z", {{0x0F, 0}}}, {"\x1bOM", {{0xE0, 0x0D}}},
        {"\x1b[109;5u", {{0x32, 0x0D}}},  // formatOtherKeys=1
    });
}

// Legacy xterm / VT sequences and single bytes.
TEST(TerminalDecoder, LegacyKeys) {
    // Some literals are split after \x1b because a hex escape takes in as many hex digits as
    // follow: "\x1bf" would be read as a single oversized escape.
    CheckTable({
        {"\x1bOP", {{0x3B, 0}}}, {"\x1bOQ", {{0x3C, 0}}}, {"\x1bOR", {{0x3D, 0}}}, {"\x1bOS", {{0x3E, 0}}},
        {"\x1b[1;2P", {{0x54, 0}}}, {"\x1b[20~", {{0x43, 0}}}, {"\x1b[20;2~", {{0x5C, 0}}},
        {"\x1bOA", {{0x48, 0xE0}}}, {"\x1bOH", {{0x47, 0xE0}}}, {"\x1bOF", {{0x4F, 0xE0}}},
        {"\x1b[1;3A", {{0x98, 0}}}, {"\x1b[7~", {{0x47, 0xE0}}}, {"\x1b[8~", {{0x4F, 0xE0}}},
        {"\t", {{0x0F, 0x09}}}, {"\r", {{0x1C, 0x0D}}}, {"\x7f", {{0x0E, 0x08}}},
        {"\x08", {{0x0E, 0x7F}}}, {"\x1b\x7f", {{0x0E, 0}}}, {"\x1d", {{0x1B, 0x1D}}}, {"\x1c", {{0x2B, 0x1C}}},
        {"\x1f", {{0x0C, 0x1F}}}, {"\x19", {{0x15, 0x19}}}, {"\x15", {{0x16, 0x15}}}, {"\x0f", {{0x18, 0x0F}}},
        {"\x0c", {{0x26, 0x0C}}}, {"\x14", {{0x14, 0x14}}}, {"\x03", {{0x2E, 0x03}}},
        {"\x1b" "f", {{0x21, 0}}}, {"\x1b" "F", {{0x21, 0}}}, {"\x1b=", {{0x83, 0}}}, {"\x1b" "1", {{0x78, 0}}},
        // Stand-ins for keys a legacy terminal cannot send.
        {"\x1b\r", {{0x1C, 0x0A}}}, {"\n", {{0x1C, 0x0A}}}, {"\x1b\t", {{0x94, 0}}}, {"\x1b-", {{0x0C, 0x1F}}},
        // Keypad in application mode; VTE's keypad point.
        {"\x1bOn", {{0x53, '.'}}}, {"\x1bOp", {{0x52, '0'}}}, {"\x1bOw", {{0x47, '7'}}}, {"\x1bOk", {{0x4E, '+'}}},
        {"\x1bOm", {{0x4A, '-'}}}, {"\x1bOj", {{0x37, '*'}}}, {"\x1bOo", {{0xE0, '/'}}}, {"\x1bO3~", {{0x53, '.'}}},
        {".", {{0x34, '.'}}}, {"a", {{0x1E, 'a'}}}, {"A", {{0x1E, 'A'}}}, {"1", {{0x02, '1'}}}, {" ", {{0x39, ' '}}},
        // UTF-8: Hebrew letters as the Latin key at their place; Alt+Hebrew.
        {"\xd7\xa9", {{0x1E, 'a'}}}, {"\xd7\xaa", {{0x33, ','}}}, {"\x1b\xd7\x9b", {{0x21, 0}}},
        {"\xc3\xa1", {{0, 0xA0}}}, {"\xe2\x82\xac", {}},
        {"\x1b[M !!", {}},  // X10 mouse report: not a key
    });
}

TEST(TerminalDecoder, LinuxConsoleKeys) {
    CheckTable({
        {"\x1b[[A", {{0x3B, 0}}}, {"\x1b[[E", {{0x3F, 0}}}, {"\x1b[1~", {{0x47, 0xE0}}}, {"\x1b[4~", {{0x4F, 0xE0}}},
        {"\x1b[25~", {{0x56, 0}}}, {"\x1b[29~", {{0x59, 0}}}, {"\x1b[33~", {{0x5C, 0}}}, {"\x1b[G", {{0x4C, 0}}},
    });
    // The LegacyKeys table decodes the same keypad point with default options and gets '.', so Num
    // Lock counts as on unless this callback says otherwise. With it off, the key becomes Del.
    DecoderOptions numLockOff;
    numLockOff.numLock = [] { return false; };
    CheckTable({{"\x1bOn", {{0x53, 0}}}, {"\x1bOx", {{0x48, 0}}}}, numLockOff);
    // The kernel tells which modifiers are held; its sequences leave them out.
    DecoderOptions ctrl;
    // The held modifiers are merged into sequences that carry none: plain "\x1b[D" becomes
    // Ctrl+Left, 73,E0, and a plain carriage return becomes Ctrl+Enter.
    ctrl.heldModifiers = [] { return unsigned(kCtrl); };
    CheckTable({{"\r", {{0x1C, 0x0A}}}, {"\x1b[D", {{0x73, 0xE0}}}, {"\x1b[17~", {{0x63, 0}}},
                {"\x7f", {{0x0E, 0x7F}}}, {"\t", {{0x94, 0}}}}, ctrl);
    DecoderOptions shift;
    shift.heldModifiers = [] { return unsigned(kShift); };
    CheckTable({{"\t", {{0x0F, 0}}}}, shift);
}

// Bytes 08 and 7F trade roles with this option. With Backspace, 08 is the plain key and 7F becomes
// Ctrl+Backspace; with CtrlH, 08 is the letter H with Ctrl and 7F is the plain key. The default,
// seen in LegacyKeys, takes 7F as plain and 08 as Ctrl+Backspace.
TEST(TerminalDecoder, ByteOfBackspaceFollowsTheEraseCharacter) {
    DecoderOptions o;
    o.byte08 = Byte08::Backspace;
    CheckTable({{"\x08", {{0x0E, 0x08}}}, {"\x7f", {{0x0E, 0x7F}}}}, o);
    o.byte08 = Byte08::CtrlH;
    CheckTable({{"\x08", {{0x23, 0x08}}}, {"\x7f", {{0x0E, 0x08}}}}, o);
}

TEST(TerminalDecoder, EscAloneOnlyAfterTheTimeout) {
    Fixture f;
    f.decoder.Feed("\x1b");
    EXPECT_TRUE(f.Keys().empty());
    // An Esc byte may start a longer sequence, so it is held back for 30 ms. After 29 ms nothing
    // may come out yet; one more makes it a key.
    EXPECT_EQ(f.decoder.MillisecondsToDeadline(), 30);
    f.now += 29;
    f.decoder.Tick();
    EXPECT_TRUE(f.Keys().empty());
    f.now += 1;
    f.decoder.Tick();
    EXPECT_EQ(Show(f.Keys()), Show({{0x01, 0x1B}}));
    // -1 means that nothing is pending, so a caller has no deadline to wait for.
    EXPECT_EQ(f.decoder.MillisecondsToDeadline(), -1);
    // A key after the timeout is a key of its own.
    f.decoder.Feed("a");
    EXPECT_EQ(Show(f.Keys()), Show({{0x1E, 'a'}}));
    // Esc twice: the first at once, the second after the timeout.
    f.decoder.Feed("\x1b\x1b");
    EXPECT_EQ(Show(f.Keys()), Show({{0x01, 0x1B}}));
    f.now += 30;
    f.decoder.Tick();
    EXPECT_EQ(Show(f.Keys()), Show({{0x01, 0x1B}}));
}

// mlterm (Alt sending Esc) sends Esc before the sequence that already says
// Alt; rxvt sends Esc before the plain sequence. Either is the key with Alt,
// as the xterm form with the Alt modifier decodes; Esc pressed before a key
// stays Esc and the key.
TEST(TerminalDecoder, EscBeforeAKeySequenceIsAltWhereTheTerminalSendsAltSo) {
    const struct {
        const char* prefixed;
        const char* xterm;
    } kMlterm[] = {
        {"\x1b\x1b[15;3~", "\x1b[15;3~"}, {"\x1b\x1b[24;3~", "\x1b[24;3~"}, {"\x1b\x1b[1;3P", "\x1b[1;3P"},
        {"\x1b\x1b[1;3A", "\x1b[1;3A"},   {"\x1b\x1b[1;3H", "\x1b[1;3H"},   {"\x1b\x1b[1;3F", "\x1b[1;3F"},
        {"\x1b\x1b[5;3~", "\x1b[5;3~"},   {"\x1b\x1b[6;3~", "\x1b[6;3~"},   {"\x1b\x1b[2;3~", "\x1b[2;3~"},
        {"\x1b\x1b[3;3~", "\x1b[3;3~"},   {"\x1b\x1b[1;7D", "\x1b[1;7D"},
    }, kRxvt[] = {
        {"\x1b\x1b[15~", "\x1b[15;3~"}, {"\x1b\x1bOP", "\x1b[1;3P"}, {"\x1b\x1b[A", "\x1b[1;3A"},
        {"\x1b\x1bOD", "\x1b[1;3D"},    {"\x1b\x1b[7~", "\x1b[1;3H"}, {"\x1b\x1b[8~", "\x1b[1;3F"},
        {"\x1b\x1b[5~", "\x1b[5;3~"},   {"\x1b\x1b[2~", "\x1b[2;3~"}, {"\x1b\x1b[3~", "\x1b[3;3~"},
    };
    DecoderOptions mlterm, rxvt;
    mlterm.escPrefix = EscPrefix::AltModified;
    rxvt.escPrefix = EscPrefix::Any;
    auto check = [](const auto& pairs, const DecoderOptions& o) {
        for (const auto& p : pairs) {
            Fixture f(o), g;
            std::vector<Key> alt = f.Decode(p.prefixed), want = g.Decode(p.xterm);
            ASSERT_EQ(want.size(), 1u) << p.xterm + 1;
            EXPECT_EQ(Show(alt), Show(want)) << p.prefixed + 2;
        }
    };
    check(kMlterm, mlterm);
    check(kMlterm, rxvt);
    check(kRxvt, rxvt);

    const Key esc{0x01, 0x1B}, altF5{0x6C, 0}, f10{0x44, 0}, altUp{0x98, 0};
    CheckTable({
        {"\x1b\x1b[15;3~", {esc, altF5}},  // elsewhere: Esc pressed, then Alt+F5
        {"\x1b\x1b[21~", {esc, f10}},
    });
    for (const DecoderOptions& o : {mlterm, rxvt}) {
        CheckTable({
            {"\x1b\x1b[15;3~", {altF5}},
            {"\x1b\x1b", {esc, esc}},                 // Esc twice
            {"\x1b\x1b\x1b[1;3A", {esc, altUp}},
            {"\x1b\x1bx", {esc, {0x2D, 0}}},          // Esc, then Alt+X
            {"\x1b\x1b[", {esc, {0x1A, 0}}},          // Esc, then a lone Alt+[
            {"\x1b\x1b[I\x1b[<0;3;4M", {esc}},        // Esc before a focus report and a click
            {"\x1b\x1b[200~ab\x1b[201~", {esc}},  // Esc, then a paste (its text is no key)
            {"\x1b\x1b[99x" "c", {{0x2E, 'c'}}},      // Alt with a key unknown here: nothing
        }, o);
    }
    // mlterm says Alt in the sequence: one without it is Esc, then the key.
    CheckTable({{"\x1b\x1b[21~", {esc, f10}}, {"\x1b\x1b[A", {esc, {0x48, 0xE0}}}}, mlterm);
    // Esc twice waits for what may follow; cut after the two Escs, the
    // sequence still makes one key, with all its bytes.
    Fixture f(mlterm);
    f.decoder.Feed("\x1b\x1b");
    f.now += 10;
    f.decoder.Tick();
    f.decoder.Feed("[1");
    f.now += 10;
    f.decoder.Feed("5;3~");
    ASSERT_EQ(f.decoder.EventCount(), 1u);
    EXPECT_EQ(f.decoder.FrontBytes(), "\x1b\x1b[15;3~");
    EXPECT_EQ(Show(f.Keys()), Show({altF5}));
}

TEST(TerminalDecoder, SplitCutCancelledAndUnknownSequences) {
    {
        Fixture f;  // split across reads within the timeout
        // The gaps of 20 ms stay under the timeout, so the pieces join up. The second read both
        // finishes Ctrl+Left and starts the Esc O P of F1.
        f.decoder.Feed("\x1b[1;");
        f.now += 20;
        f.decoder.Tick();
        f.decoder.Feed("5D\x1b");
        f.now += 20;
        f.decoder.Feed("O");
        f.decoder.Feed("P");
        EXPECT_EQ(Show(f.Keys()), Show({{0x73, 0xE0}, {0x3B, 0}}));
    }
    {
        Fixture f;  // cut by silence: dropped, never typed
        f.decoder.Feed("\x1b[1;5");
        f.now += 30;
        f.decoder.Tick();
        EXPECT_TRUE(f.Keys().empty());
    }
    // Lone introducers at the timeout are Alt keys.
    CheckTable({{"\x1b[", {{0x1A, 0}}}, {"\x1bO", {{0x18, 0}}}, {"\x1b]", {{0x1B, 0}}}});
    // A broken or unknown sequence must vanish whole, without its parameters appearing as typed
    // digits, and the next ordinary byte must decode normally. Replies are swallowed here because
    // the table looks at keys alone. The position report ends in R just like "\x1b[1;2R", which
    // the ModifyOtherKeys table expects to be Shift+F3.
    CheckTable({
        {"\x1b[1;5\x18" "a", {{0x1E, 'a'}}},      // CAN cancels
        {"\x1b[12\x1b[A", {{0x48, 0xE0}}},       // a new ESC restarts
        {"\x1b[99x" "b", {{0x30, 'b'}}},          // unknown final
        {"\x1b[?1;2c", {}},                       // replies are not keys
        {"\x1b]11;rgb:0000/0000/0000\x07", {}},
        {"\x1b]11;rgb:0000/0000/0000\x1b\\", {}},
        {"\x1bP>|tmux 3.3a\x1b\\", {}},
        {"\x1b[12;40R", {}},                      // a position report, not Shift+F3
        {"\xff\xd7", {}},                         // invalid and cut UTF-8
    });
}

TEST(TerminalDecoder, RepliesAndMouse) {
    Fixture f;
    f.decoder.Feed(
        "\x1b[?29u\x1b[?2026;2$y\x1bP>|kitty(0.26)\x1b\\\x1b[>4;2m\x1b[?62;22c"
        "\x1b[<0;10;5M\x1b[<32;12;5M\x1b[<0;12;5m\x1b[<64;3;4M\x1b[M !!\x1b[O"
        "\x1b[8;2$y\x1bP1$r2 q\x1b\\\x1bP0$r\x1b\\\x1b]10;rgb:d3d3/d7d7/cfcf\x1b\\\x1b]10;#ffffff\x07");
    std::vector<InputEvent> want = {
        TerminalReply{TerminalReply::KittyFlags, 29, 0, {}},
        TerminalReply{TerminalReply::ModeReport, 2026, 2, {}},
        TerminalReply{TerminalReply::Version, 0, 0, "kitty(0.26)"},
        TerminalReply{TerminalReply::ModifyOtherKeys, 2, 0, {}},
        TerminalReply{TerminalReply::DeviceAttributes, 62, 0, {}},
        MouseReport{0, 10, 5, false},
        MouseReport{32, 12, 5, false},
        MouseReport{0, 12, 5, true},
        MouseReport{64, 3, 4, false},
        MouseReport{0, 1, 1, false},
        FocusChange{false},
        TerminalReply{TerminalReply::AnsiModeReport, 8, 2, {}},
        TerminalReply{TerminalReply::Setting, 1, 0, "2 q"},
        TerminalReply{TerminalReply::Setting, 0, 0, ""},
        TerminalReply{TerminalReply::Osc, 10, 0, "rgb:d3d3/d7d7/cfcf"},
        TerminalReply{TerminalReply::Osc, 10, 0, "#ffffff"},
    };
    EXPECT_EQ(f.Take(), want);
}

TEST(TerminalDecoder, BracketedPasteIsOnePieceOfText) {
    // Each case: the reads as the terminal's bytes came in, 10 ms apart, and
    // the events they make (a paste as its text, a key as the key).
    struct PasteCase {
        std::vector<std::string> reads;
        std::vector<InputEvent> events;
    };
    const Key up{0x48, 0xE0};
    const std::vector<PasteCase> table = {
        {{"\x1b[200~Hello 2027 world\x1b[201~"}, {PasteText{"Hello 2027 world"}}},
        // Hebrew, line ends and tabs as they came; keys after the paste are keys.
        {{"\x1b[200~ab\r\nc\td\r\n\xd7\xa9\xd7\x9d\x1b[201~\x1b[A"},
         {PasteText{"ab\r\nc\td\r\n\xd7\xa9\xd7\x9d"}, up}},
        // Split across reads anywhere: inside the opening, a letter's
        // bytes and the closing bracket.
        {{"\x1b[20", "0~a\xd7", "\xa9" "b\x1b[2", "01", "~"}, {PasteText{"a\xd7\xa9" "b"}}},
        // An Esc inside the text, or the start of a closing bracket that
        // is not one, is no part of it; nor are keys' sequences typed.
        {{"\x1b[200~a\x1b" "b\x1b[A\x1b[20x\x1b[201~"}, {PasteText{"ab[A[20x"}}},
        {{"\x1b[200~\x1b[201~"}, {PasteText{""}}},
        // Two pastes with a key between them.
        {{"\x1b[200~1\x1b[201~\x1b[A\x1b[200~2\x1b[201~"}, {PasteText{"1"}, up, PasteText{"2"}}},
    };
    for (const PasteCase& c : table) {
        Fixture f;
        for (const std::string& r : c.reads) {
            f.decoder.Feed(r);
            f.now += 10;
        }
        EXPECT_EQ(f.Take(), c.events) << c.reads.front();
        EXPECT_FALSE(f.decoder.InPaste());
    }

    // A paste whose end never comes is closed after a long silence, with
    // what came of it.
    Fixture g;
    g.decoder.Feed("\x1b[200~x");
    g.now += 1999;
    g.decoder.Tick();
    EXPECT_TRUE(g.decoder.InPaste());
    EXPECT_FALSE(g.decoder.HasEvent());
    g.now += 1;
    g.decoder.Tick();
    EXPECT_FALSE(g.decoder.InPaste());
    ASSERT_TRUE(g.decoder.HasEvent());
    EXPECT_EQ(g.decoder.FrontBytes(), "\x1b[200~") << "every event is told by bytes (qmkeys shows them)";
    g.decoder.Feed("\x1b[A");
    EXPECT_EQ(g.Take(), (std::vector<InputEvent>{PasteText{"x"}, up}));

    // Past its limit a paste keeps its first bytes.
    DecoderOptions small;
    small.pasteLimit = 4;
    Fixture h(small);
    h.decoder.Feed("\x1b[200~abc");
    h.decoder.Feed("defg\x1b[201~");
    EXPECT_EQ(h.Take(), (std::vector<InputEvent>{PasteText{"abcd"}}));
}

TEST(TerminalDecoder, Utf8AcrossReads) {
    Fixture f;
    f.decoder.Feed("\xd7");
    f.now += 5;
    // D7 9B completes the letter at the F key, while the second D7 waits for its other half. The
    // next read supplies 90, making the letter at the T key.
    f.decoder.Feed("\x9b\xd7");
    EXPECT_EQ(Show(f.Keys()), Show({{0x21, 'f'}}));
    f.decoder.Feed("\x90");
    EXPECT_EQ(Show(f.Keys()), Show({{0x14, 't'}}));
    EXPECT_EQ(f.decoder.MillisecondsToDeadline(), -1);
}

TEST(TerminalDecoder, KeepsTheBytesOfEachEvent) {
    Fixture f;
    f.decoder.Feed("\x1b[1;5Dx");
    // The bytes are kept per event, so a caller can get back exactly what the terminal sent for
    // the key at the front. Pop moves both the event and its bytes on.
    ASSERT_EQ(f.decoder.EventCount(), 2u);
    EXPECT_EQ(f.decoder.FrontBytes(), "\x1b[1;5D");
    f.decoder.Pop();
    EXPECT_EQ(f.decoder.FrontBytes(), "x");
}

}  // namespace
}  // namespace qm::term
