// The main loop's key table: one row per key, its character test and the
// handler of editor/control/key_handlers.h that acts on it.
#pragma once
#include <cstdint>
#include <span>

namespace qm {

struct EditorState;
struct KeyPress;

// A handler is given the key it acts on; it reads what it needs of the key
// from there, never from the state.
using KeyHandler = void (*)(EditorState&, const KeyPress&);

struct KeyRow {
    enum class Test : uint8_t {
        Any,    // the character code is not looked at
        Is,     // exactly `character`
        Other,  // a character no Is row of the same scan code takes
    };
    uint8_t scan;
    Test test;
    uint8_t character;
    KeyHandler handler;  // nullptr: the key does nothing
    const char* name;
};

std::span<const KeyRow> KeyTable();

// The row a key reaches, or nullptr when its scan code has no row (the key
// is typed) ...
const KeyRow* FindKeyRow(uint8_t scan, uint8_t character);
// ... and whether the scan code has rows at all (a scan code with rows whose
// tests all fail does nothing).
bool ScanHasRows(uint8_t scan);

// Runs the handler of ed.key: its row's handler, nothing for an unmatched
// character test, TypeCharacter for a scan code without rows (whose stored
// character becomes ed.key.ch, the next key's previous character).
void DispatchKey(EditorState& ed);

}  // namespace qm
