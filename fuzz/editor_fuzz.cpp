// A headless editor started on a message file of any bytes, then driven by
// any BIOS keys, the leaving keys among them. Loading keeps every character
// of the file; after every key the line store holds its rules and a block
// the key did not change stays on its lines; a typed character changes the
// text by itself alone (typing_oracle.h); and what F11 writes loads back to
// the same document.
//
// Input: byte 0 the start (bit 0 English, bit 1 push the first key twice),
// bytes 1-2 the length of the message (little-endian), the message, then
// the keys: a byte below 0xC0 picks a row of the key table (with the next
// byte as its character where the row looks at none), one of 0xC0 and
// above types the next byte. Ctrl+F takes its texts from the bytes after
// it (fuzz/replace_oracle.h).
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/files.h"
#include "common/run_error.h"
#include "editor/control/key_table.h"
#include "editor/control/main_loop.h"
#include "editor/control/startup.h"
#include "editor/document/document_keys.h"
#include "editor/document/load.h"
#include "editor/state/editor_state.h"
#include "editor/text/spelling.h"
#include "editor/text/line_store.h"
#include "fuzz/block_oracle.h"
#include "editor/text/emphasis.h"
#include "editor/view/view.h"
#include "fuzz/fuzz_directory.h"
#include "fuzz/typing_oracle.h"
#include "fuzz/replace_oracle.h"
#include "platform/headless.h"

namespace {

using qm::fuzz::FuzzDirectory;

namespace fs = std::filesystem;

// The rows the fuzzer may press: all but those that write a file under a
// name typed into a dialog outside the message writer (a macro, a tagline).
const std::vector<qm::KeyRow>& Rows() {
    static const std::vector<qm::KeyRow> rows = [] {
        std::vector<qm::KeyRow> r;
        for (const qm::KeyRow& row : qm::KeyTable())
            if (row.scan != 0x83 && row.scan != 0x1E) r.push_back(row);
        return r;
    }();
    return rows;
}

long NonBlank(std::string_view s, std::string& out) {
    long n = 0;
    for (char c : s)
        if (c != ' ') {
            out += c;
            ++n;
        }
    return n;
}

void CheckLineStore(const qm::EditorState& ed) {
    if (!qm::CheckDocument(ed).empty()) abort();
    if (ed.currentLine < 1 || ed.currentLine > ed.lineCount) abort();
    if (ed.topLine < 1 || ed.topLine > ed.lineCount) abort();
    if (ed.cursorColumn < 0 || ed.cursorColumn > 81) abort();
}

// Loading keeps every character: the document's non-blank bytes are the
// file's, line by line, as far as the document could take them. Files with
// the bytes loading gives a meaning (the kludge line, column-1 fillers) are
// left to the unit tests.
// A line wider than the screen comes as pieces of one paragraph, read from
// the right end when its text runs right to left: each file line's
// characters are those of its paragraph, in one order or the other.
void CheckLoaded(const qm::EditorState& ed, const std::string& bytes) {
    // A UTF-8 file is laid out from its logical order (bidi_fuzz holds that
    // layout to its rules); these are the rules of a CP862 file.
    if (ed.utf8File) return;
    const std::vector<std::string> raw = qm::SplitTextLines(bytes);
    for (const std::string& l : raw)
        if (l.find("\x01XID:") == 0 || (!l.empty() && (uint8_t(l[0]) == 0xFF || uint8_t(l[0]) == qm::DefaultConfigRecord().hebrewMarginFiller))) return;
    int n = 1;
    for (size_t r = 0; r < raw.size() && n <= ed.lineCount; ++r) {
        std::string file, forward, backward;
        NonBlank(raw[r], file);
        std::vector<std::string> pieces;
        for (; n <= ed.lineCount; ++n) {
            pieces.push_back(ed.lineTable[size_t(n)]);
            if (ed.lineFlags[size_t(n)] != 0) break;
        }
        ++n;
        for (const std::string& p : pieces) NonBlank(p, forward);
        for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) NonBlank(*p, backward);
        const bool last = n > ed.lineCount;
        if (last && ed.loadedInPart) {
            if (file.compare(0, forward.size(), forward) != 0 &&
                file.compare(file.size() - std::min(file.size(), backward.size()), std::string::npos, backward) != 0)
                abort();
        } else if (file != forward && file != backward) {
            abort();
        }
        if (last && !ed.loadedInPart && r + 1 < raw.size()) abort();
    }
}

// What was written loads back to the same text, but for the writer's own
// conversions (the tearline, the kludge line, the margin filler) and bytes
// that end a line in a text file.
void CheckRoundTrip(const qm::EditorState& ed, const std::string& path) {
    if (ed.utf8File) return;
    for (int n = 1; n <= ed.lineCount; ++n) {
        const std::string& l = ed.lineTable[size_t(n)];
        if (l.find_first_of("\r\n\x1A") != std::string::npos) return;
        if (uint8_t(l[0]) == 0xFF || uint8_t(l[0]) == ed.config.hebrewMarginFiller) return;
        if (l.compare(0, 5, "\x01XID:") == 0) return;
    }
    qm::HeadlessMachine machine(25);
    machine.onDry = [](qm::HeadlessMachine& m) {
        m.PushKey(0x1C, 0x0D);
        return true;
    };
    qm::EditorState back(machine);
    back.config = ed.config;
    qm::LoadMessageFile(back, path);
    // CP862 bytes that happen to be valid UTF-8 with a character beyond ASCII
    // (a box-drawing lead byte before a Hebrew letter, and nothing else high)
    // read as UTF-8: the detection's own ambiguity, not a loss.
    if (back.utf8File) return;
    if (back.lineCount != ed.lineCount) abort();
    for (int n = 1; n <= ed.lineCount; ++n) {
        const std::string& a = ed.lineTable[size_t(n)];
        const std::string& b = back.lineTable[size_t(n)];
        if (a == b) continue;
        if (n >= ed.lineCount - 1 && a.compare(0, 4, "--- ") == 0 && b.compare(0, 4, "--- ") == 0) continue;
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const std::string dir = FuzzDirectory();
    for (auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    if (chdir(dir.c_str()) != 0) abort();
    const size_t length = std::min(size - 3, size_t(data[1] | data[2] << 8));
    const std::string bytes(reinterpret_cast<const char*>(data) + 3, length);
    const std::string message = dir + "golded.msg";
    if (qm::WriteFileAtomic(message, bytes) != 0) abort();
    qm::WriteConfigRecord(dir + "QMaster.Cfg", qm::DefaultConfigRecord());

    qm::HeadlessMachine machine(25);
    qm::EditorState ed(machine);
    ed.programDirectory = dir;
    // Small dictionaries: the spelling check is fuzzed, not hunspell's start-up.
    std::ofstream(dir + "en_US.aff") << "SET UTF-8\n";
    std::ofstream(dir + "en_US.dic") << "2\nhello\nworld\n";
    std::ofstream(dir + "he_IL.aff") << "SET UTF-8\n";
    std::ofstream(dir + "he_IL.dic") << "1\n\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n";
    ed.speller = std::make_shared<qm::Speller>(qm::Speller::Options{{dir}, "he_IL", "en_US", dir});
    ed.arguments = {message};
    if (data[0] & 1) ed.arguments.push_back("/E");
    // Writes stay in the fuzz directory.
    ed.writeFileHook = [&dir](const std::string& path, std::string_view contents) {
        std::error_code ec;
        const fs::path p = fs::weakly_canonical(fs::absolute(path), ec);
        if (ec || p.string().compare(0, dir.size(), dir) != 0) return EACCES;
        return qm::WriteFileAtomic(path, contents);
    };
    // A dialog waiting for more keys gets Esc and Enter in turn; one that
    // takes neither ends the run.
    int dry = 0;
    machine.onDry = [&dry](qm::HeadlessMachine& m) {
        if (++dry > 64) return false;
        m.PushKey(dry % 2 ? qm::Key{0x01, 0x1B} : qm::Key{0x1C, 0x0D});
        return true;
    };

    try {
        if (qm::StartUp(ed) != qm::StartResult::Edit) return 0;
        CheckLineStore(ed);
        CheckLoaded(ed, bytes);

        bool running = true;
        for (size_t i = 3 + length; i < size && running; ++i) {
            qm::Key key;
            if (data[i] >= 0xC0) {
                if (++i >= size) break;
                key = {0x00, data[i]};
            } else {
                const qm::KeyRow& row = Rows()[data[i] % Rows().size()];
                if (row.handler == qm::KeySearchReplace) {
                    i = qm::fuzz::CheckedReplace(ed, machine, data, i + 1, size) - 1;
                    CheckLineStore(ed);
                    dry = 0;
                    continue;
                }
                uint8_t ch = row.character;
                if (row.test != qm::KeyRow::Test::Is) ch = i + 1 < size ? data[++i] : 0;
                if (row.scan == 0x1E && ch < 0x20) continue;
                key = {row.scan, ch};
            }
            bool typed = false;
            std::vector<std::string> words;
            if (key == qm::kPasteKey) {
                // A paste of the next bytes, as many as the key's character says.
                const size_t n = std::min(size - i - 1, size_t(key.ch % 48));
                machine.PushPaste(std::string(reinterpret_cast<const char*>(data) + i + 1, n));
                i += n;
            } else {
                machine.PushKey(key);
                if (data[0] & 2) machine.PushKey(key);
                // A key the main loop types (a character, not a blank), on a text
                // the view has drawn (with spaces inside emphases it makes them
                // fixed blanks) and whose words all fit between the margins.
                typed = !(data[0] & 2) && key.ch > 0x20 && key.ch != 0x7F && key.ch != 0xE0;
                if (typed) {
                    // Drawn as the next turn draws it.
                    qm::MarkEmphasisBlanks(ed, qm::RefreshView(ed));
                }
                if (typed) words = qm::fuzz::ReadingWords(ed);
                typed = typed && !qm::fuzz::HasWordWiderThanTheMargins(ed, words);
                // Control characters the character table put in (a line end
                // among them) are not read as words are.
                for (int n = 1; typed && n <= ed.lineCount; ++n)
                    for (unsigned char c : ed.lineTable[size_t(n)])
                        if (c < 0x20 && c != 0x01) typed = false;
            }
            dry = 0;
            while (running && (!machine.ScriptEmpty() || ed.queuedKeyCount > 0)) {
                const qm::fuzz::BlockBefore block = qm::fuzz::BeforeKey(ed);
                running = qm::MainLoopTurn(ed);
                CheckLineStore(ed);
                if (!qm::fuzz::BlockKeptItsLines(block, ed)) abort();
            }
            if (typed && running && !qm::fuzz::OnlyTheTypedCharacter(words, qm::fuzz::ReadingWords(ed))) abort();
        }
        if (!running) return 0;
        // F11 saves the message file.
        ed.documentSaved = false;
        dry = 0;
        machine.PushKey(0x85, 0x00);
        while (running && (!machine.ScriptEmpty() || ed.queuedKeyCount > 0)) running = qm::MainLoopTurn(ed);
        CheckLineStore(ed);
        if (ed.documentSaved && ed.messageFileName == message) CheckRoundTrip(ed, message);
    } catch (const qm::ScriptExhausted&) {
    } catch (const qm::TerminalGone&) {
    } catch (const qm::RunError&) {
        // A file the editor could not read or write: the error trap's case.
    }
    return 0;
}
