// qmkeys: shows each key and mouse event exactly as the editor receives it,
// through the same terminal set-up and decoder. Esc twice in a row ends it.
//   qmkeys [LOGFILE]   also appends every line to LOGFILE (for a report)
#include <cstdio>
#include <cstring>
#include <string>

#include "common/version.h"

#include "platform/terminal/terminal_machine.h"
#include "platform/scan_codes.h"

namespace {

// Draws straight into the machine's screen cells. Rows above kTop hold the heading, the rest is
// the scrolling log. It keeps a reference to the machine, which must outlive it.
class Log {
public:
    Log(qm::Machine& m, FILE* file) : m_(m), file_(file) {}

    void Put(int row, const std::string& text) {
        // Runs over the full width, so blanks wipe whatever a longer text left in the row; text
        // past the last column is dropped.
        for (int c = 1; c <= qm::kColumns; ++c) {
            size_t i = size_t(c - 1);
            m_.CellChar(c, row) = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
            m_.CellAttr(c, row) = row <= kTop - 1 ? 0x1F : 0x07;
        }
    }

    // Appends a line below the last one, scrolling the log area when full.
    void Add(const std::string& text) {
        if (file_) {
            // Written and flushed before the screen is touched, so the file has the line even if
            // the program ends abruptly afterwards.
            fprintf(file_, "%s\n", text.c_str());
            fflush(file_);
        }
        int rows = m_.Rows();
        // next_ is one past the last row once the screen is full. Rows are 1-based, so offset kTop
        // * kRowBytes is the second log row: with 25 rows, rows 4..25 move to 3..24 and Put then
        // overwrites row 25. The forward copy is right because the target lies before the source.
        if (next_ > rows) {
            auto v = m_.Video();
            std::copy(v.begin() + kTop * qm::kRowBytes, v.begin() + rows * qm::kRowBytes, v.begin() + (kTop - 1) * qm::kRowBytes);
            next_ = rows;
        }
        Put(next_, text);
        m_.SetCursorPosition(1, next_ < rows ? next_ + 1 : rows);
        ++next_;
    }

    static constexpr int kTop = 3;  // first log row

private:
    qm::Machine& m_;
    FILE* file_;
    int next_ = kTop;
};

std::string Hex(unsigned v) {
    char buf[8];
    snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        std::puts("Usage: qmkeys [LogFile]   show each key as the editor receives it;\n"
                  "                          Esc twice ends; LogFile also gets every line\n"
                  "       qmkeys --help, -h  show this text (exit code 1)\n"
                  "       qmkeys --version   show the version (exit code 0)");
        return 1;
    }
    if (argc > 1 && !strcmp(argv[1], "--version")) {
        std::puts("qmkeys (Quillmaster) " QM_VERSION);
        return 0;
    }
    FILE* file = nullptr;
    // Opened before the terminal is set up, so a failure is reported on the ordinary screen.
    if (argc > 1 && !(file = fopen(argv[1], "ae"))) {
        perror(argv[1]);
        return 1;
    }
    std::string error;
    auto machine = qm::TerminalMachine::Open(0, 1, error);
    if (!machine) {
        fprintf(stderr, "qmkeys: %s\n", error.c_str());
        return 1;
    }
    qm::TerminalMachine& m = *machine;
    m.RecordKeyBytes(true);
    m.MouseReset();
    Log log(m, file);
    for (int r = 1; r <= m.Rows(); ++r) log.Put(r, "");
    log.Put(1, "qmkeys: each key as the editor receives it. Press Esc twice to end.");
    std::string name = m.TerminalName().empty() ? "(no name given)" : m.TerminalName();
    std::string setup = "keys: " + m.KeyboardProtocol() + "   terminal: " + name +
                        "   sync: " + (m.Caps().synchronizedOutput ? "yes" : "no") +
                        "   colour: " + (m.Caps().truecolor ? "24-bit" : m.Caps().palette256 ? "256" : "16");
    log.Put(2, setup);
    if (file) fprintf(file, "%s\n", setup.c_str());
    m.SetCursorShape(6, 7);

    // The starting state is the baseline: a mouse line appears only when something differs from
    // it.
    qm::MouseState last = m.ReadMouse();
    bool escBefore = false;
    try {
        for (;;) {
            m.WaitForInput(-1);
            // All waiting keys are drained before the mouse is looked at. The mouse is read as a
            // state, so changes that come and go between two reads leave no line.
            while (m.KeyAvailable()) {
                qm::Key k = m.ReadKey();
                std::string line = "scan=" + Hex(k.scan) + " char=" + Hex(k.ch);
                // A paste arrives as one special key; taking its text here gives the size, and the
                // text itself is not printed.
                if (k == qm::kPasteKey) line = "paste of " + std::to_string(m.TakePaste().size()) + " bytes";
                std::string bytes;
                for (unsigned char b : m.LastKeyBytes()) bytes += (bytes.empty() ? "" : " ") + Hex(b);
                if (!bytes.empty()) line += "   from " + bytes;
                // The cut comes before Add, so the log file gets the same shortened line as the
                // screen.
                log.Add(line.substr(0, qm::kColumns));
                // Both codes must match, so a key sharing only one of them with Esc does not
                // count.
                bool esc = k.scan == qm::kScanEsc && k.ch == 0x1B;
                if (esc && escBefore) {
                    // The second Esc is already in the log; this presents its line before the
                    // program leaves.
                    m.Present();
                    return 0;
                }
                // Any other key clears this, but mouse changes between two Esc presses do not.
                escBefore = esc;
            }
            qm::MouseState s = m.ReadMouse();
            if (s.buttons != last.buttons || s.column != last.column || s.row != last.row) {
                log.Add("mouse buttons=" + std::to_string(s.buttons) + " col=" + std::to_string(s.column) +
                        " row=" + std::to_string(s.row));
                last = s;
            }
        }
    } catch (const qm::TerminalGone&) {
        return 1;
    }
}
