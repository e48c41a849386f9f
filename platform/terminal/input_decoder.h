// Terminal input bytes -> BIOS keys, mouse reports and terminal replies.
// Pure: no device, no clock of its own (the caller injects one), so every
// protocol is tested from byte tables. All forms are accepted at all times:
// kitty keyboard protocol, xterm modifyOtherKeys, legacy xterm/VT/Linux
// console sequences, SGR and X10 mouse, bracketed paste, UTF-8.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/machine.h"

namespace qm::term {

// One mouse report as the terminal sent it: SGR button code (low two bits
// 0 left, 1 middle, 2 right, 3 none; +32 motion; 64/65 wheel), 1-based cell.
struct MouseReport {
    int button = 0;
    int column = 1;
    int row = 1;
    bool release = false;
    friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

// An answer to one of the start-up queries.
struct TerminalReply {
    // ModeReport: a private (DEC) mode, AnsiModeReport: a standard one;
    // Setting: DECRQSS answer; Osc: a numbered OSC answer (colours).
    enum Kind { DeviceAttributes, KittyFlags, ModeReport, ModifyOtherKeys, Version, AnsiModeReport, Setting, Osc };
    Kind kind = DeviceAttributes;
    int value = 0;   // flags; mode number; modifyOtherKeys level; Setting: 1 valid; OSC number
    int value2 = 0;  // mode state (0 unknown, 1 set, 2 reset, 3 permanently set, 4 permanently reset)
    std::string text;  // XTVERSION name; the setting as a control sequence's tail ("2 q"); OSC text
    friend bool operator==(const TerminalReply&, const TerminalReply&) = default;
};

struct FocusChange {
    bool in = false;
    friend bool operator==(const FocusChange&, const FocusChange&) = default;
};

// The text of one bracketed paste, the bytes between its brackets as the
// terminal sent them (UTF-8, its own line ends), Esc bytes left out.
struct PasteText {
    std::string text;
    friend bool operator==(const PasteText&, const PasteText&) = default;
};

using InputEvent = std::variant<Key, MouseReport, TerminalReply, FocusChange, PasteText>;

// What a lone 08h byte means. Most terminals send 7Fh for Backspace and 08h
// for Ctrl+Backspace (or Ctrl+H); a terminal whose erase character is 08h
// sends 08h for Backspace and 7Fh for Ctrl+Backspace.
enum class Byte08 { CtrlBackspace, CtrlH, Backspace };

// An Esc right before a key's sequence. Alt sending Esc, mlterm sends Esc
// before the sequence that already says Alt (Esc CSI 15;3~ for Alt+F5);
// rxvt sends Esc before the plain sequence (Esc CSI A for Alt+Up). Other
// terminals never do: there it is Esc pressed before the key.
enum class EscPrefix { Separate, AltModified, Any };

struct DecoderOptions {
    int escTimeoutMs = 30;     // a lone Esc, or a cut sequence, after this much silence
    int pasteTimeoutMs = 2000; // a paste whose end never comes is closed after this
    Byte08 byte08 = Byte08::CtrlBackspace;
    EscPrefix escPrefix = EscPrefix::Separate;
    // Bytes kept from one paste. More than this could never fit the
    // document's 6000 lines, so the editor refuses it whole anyway.
    size_t pasteLimit = 1 << 24;
    // Linux console: Num Lock state (keypad SS3 keys are sent whatever it
    // is) and the modifiers held right now (for keys sent without them).
    // Empty: Num Lock on, nothing held.
    std::function<bool()> numLock;
    std::function<unsigned()> heldModifiers;  // kShift | kAlt | kCtrl
};

class InputDecoder {
public:
    using Clock = std::function<int64_t()>;  // milliseconds, monotonic

    InputDecoder(DecoderOptions options, Clock clock);

    // Bytes as read from the terminal, any split.
    void Feed(std::string_view bytes);
    // Settles what the silence since the last byte decides (a lone Esc, a
    // cut sequence). Call when the deadline below has passed.
    void Tick();
    // Milliseconds until Tick has work, or -1 when nothing is pending.
    int MillisecondsToDeadline() const;

    bool HasEvent() const { return !events_.empty(); }
    // The oldest decoded event; only valid while HasEvent().
    const InputEvent& Front() const { return events_.front().event; }
    // The bytes the oldest event was decoded from (for diagnostics).
    const std::string& FrontBytes() const { return events_.front().bytes; }
    void Pop() { events_.pop_front(); }
    size_t EventCount() const { return events_.size(); }

    bool InPaste() const { return paste_; }
    DecoderOptions& options() { return options_; }

private:
    struct Decoded {
        InputEvent event;
        std::string bytes;
    };
    struct Params;

    // Each returns the bytes consumed from the front of s (> 0), or 0 when
    // s is an incomplete sequence that more bytes may finish.
    size_t ParseOne(std::string_view s, bool timedOut);
    size_t ParseEscape(std::string_view s, bool timedOut);
    size_t ParseAltPrefixed(std::string_view s, bool timedOut);
    size_t ParseCsi(std::string_view s, bool timedOut);
    size_t ParseSs3(std::string_view s, bool timedOut);
    size_t ParseString(std::string_view s, bool timedOut);
    size_t ParsePaste(std::string_view s, bool timedOut);
    void SettingReply(std::string_view body);
    void OscReply(std::string_view body);
    void DispatchCsi(char priv, const Params& p, std::string_view inter, char final);
    void KittyKey(const Params& p);
    void OtherKey(char32_t code, unsigned mods);
    void Control(uint8_t b);
    void Function(int fkey, unsigned mods, bool explicitMods);
    void Character(char32_t cp, unsigned mods);
    void AltFromPrefix(unsigned& mods);
    void EmitKey(const Key& k);
    void Emit(InputEvent e);
    void Parse(bool timedOut);
    void EndPaste();
    unsigned Held() const;

    DecoderOptions options_;
    Clock clock_;
    std::string buf_;
    std::string_view current_;  // bytes of the sequence being dispatched
    int64_t lastByte_ = 0;
    bool altPrefix_ = false;  // the sequence being parsed came after an Esc
    bool escStands_ = false;  // ... and that Esc is a key of its own
    bool paste_ = false;
    std::string pasteText_;
    std::deque<Decoded> events_;
};

// Decodes one modifier parameter (xterm/kitty "1 + bits") into kShift/kAlt/kCtrl.
unsigned DecodeModifiers(int param);

}  // namespace qm::term
