#include "common/screen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "common/files.h"
#include "common/mouse.h"
#include "common/run_error.h"
#include "platform/cp862.h"

namespace qm {

void PutText(ScreenState& s, std::string_view text, int column, int row) {
    if (text.empty()) return;
    const long length = long(text.size());
    bool hidden = false;
    if (s.mousePresent && s.mouseShown) {
        // The pointer where the key reader last saw it: a read here would
        // take button changes from the key reader (a terminal reports each
        // change once), and quick clicks would be lost during a repaint.
        if (s.mouseRow == row && s.mouseColumn >= column && s.mouseColumn < column + length) {
            HideMousePointer(s);
            hidden = true;
        }
    }
    // The run continues onto the next row like video memory does; cells that
    // would fall outside the screen are dropped.
    std::span<uint8_t> video = s.machine.Video();
    const long size = long(video.size());
    long offset = (long(row) - 1) * kRowBytes + (long(column) - 1) * 2;
    long first = 0;
    if (offset < 0) {
        first = (-offset + 1) / 2;
        offset += first * 2;
    }
    if (first < length && offset < size) {
        long count = std::min(length - first, (size - offset) / 2);
        uint8_t* out = video.data() + offset;
        const uint8_t attribute = s.textAttribute;
        for (long k = 0; k < count; ++k) {
            out[2 * k] = static_cast<uint8_t>(text[size_t(first + k)]);
            out[2 * k + 1] = attribute;
        }
    }
    if (hidden) ShowMousePointer(s);
}

void WriteAtCursor(ScreenState& s, std::string_view text) {
    Machine& m = s.machine;
    int column = m.CursorColumn();
    int row = m.CursorRow();
    PutText(s, text, column, row);
    // The cursor follows the text, onto the next rows when it runs past the
    // right edge, and stops at the last cell of the screen.
    long cell = (long(row) - 1) * kColumns + (column - 1) + long(text.size());
    long last = long(m.Rows()) * kColumns - 1;
    cell = std::min(cell, last);
    m.SetCursorPosition(int(cell % kColumns) + 1, int(cell / kColumns) + 1);
}

namespace {

void ShadeCell(ScreenState& s, int column, int row) {
    if (column < 1 || column > kColumns || row < 1 || row > s.machine.Rows()) return;
    s.machine.CellAttr(column, row) = kShadowAttribute;
}

std::string Repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

void DrawBox(ScreenState& s, int left, int top, int right, int bottom, uint8_t interior) {
    HideMouse(s);
    s.mouseShown = false;
    const int inner = std::max(0, right - left - 1);
    const std::string horizontal = Repeat("─"_cp862, inner);
    PutText(s, std::string("┌"_cp862) + horizontal + std::string("┐"_cp862), left, top);
    const std::string middle = std::string("│"_cp862) + std::string(size_t(inner), char(interior)) +
                               std::string("│"_cp862);
    for (int row = top + 1; row <= bottom - 1; ++row) {
        PutText(s, middle, left, row);
        ShadeCell(s, right + 1, row);
        ShadeCell(s, right + 2, row);
    }
    PutText(s, std::string("└"_cp862) + horizontal + std::string("┘"_cp862), left, bottom);
    ShadeCell(s, right + 1, bottom);
    ShadeCell(s, right + 2, bottom);
    for (int column = left + 2; column <= right + 2; ++column) ShadeCell(s, column, bottom + 1);
    ShowMouse(s);
}

void DrawCaptionedBox(ScreenState& s, int left, int top, int right, int bottom, std::string_view caption,
                      int captionColumn, uint8_t frame, uint8_t captionAttribute) {
    s.textAttribute = frame;
    DrawBox(s, left, top, right, bottom);
    s.textAttribute = captionAttribute;
    PutText(s, caption, captionColumn, top);
    s.textAttribute = frame;
}

void ShowReadingBox(ScreenState& s) {
    HideCursor(s);
    s.textAttribute = kWindowAttribute;
    DrawBox(s, 26, 6, 55, 8);
    PutText(s, "...ןתמה אנא .ץבוק ארוק"_cp862, 30, 7);  // reading a file, please wait...
    s.redrawAll = true;
}

void HideCursor(ScreenState& s) { s.machine.SetCursorShape(0x20, 0x00); }
void NormalCursor(ScreenState& s) { s.machine.SetCursorShape(6, 7); }
void SetCursorShape(ScreenState& s, int first, int last) { s.machine.SetCursorShape(first, last); }
void EnableBrightBackground(ScreenState& s) { s.machine.SetBlink(false); }
void EnableBlink(ScreenState& s) { s.machine.SetBlink(true); }

void ResetScreenColours(ScreenState& s) {
    s.textAttribute = kPlainAttribute;
    std::span<uint8_t> video = s.machine.Video();
    for (size_t i = 0; i + 1 < video.size(); i += 2) {
        video[i] = ' ';
        video[i + 1] = kPlainAttribute;
    }
    s.machine.SetCursorPosition(1, 1);
}

int CountScreenRows(ScreenState& s) {
    Machine& m = s.machine;
    const int column = m.CursorColumn();
    const int row = m.CursorRow();
    int previous = 0;
    constexpr int kProbedRows = 80;  // the rows the probe tries at most
    for (int n = 1; n <= kProbedRows; ++n) {
        m.SetCursorPosition(1, n);
        const int now = m.CursorRow();
        if (now == previous) break;
        previous = now;
    }
    // On a screen of 80 rows or more the probe ends on row 80.
    m.SetCursorPosition(column, row);
    return previous;
}

void WriteCentred(ScreenState& s, std::string_view text, int row, int extraWidth) {
    s.machine.SetCursorPosition(40 - (extraWidth + int(text.size())) / 2, row);
    WriteAtCursor(s, text);
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return out;
}

std::string ReverseText(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

std::string PadNumber(uint16_t value, int width) {
    std::string digits = std::to_string(value);
    if (int(digits.size()) < width) digits.insert(0, size_t(width) - digits.size(), '0');
    return digits;
}

std::string GroupThousands(int32_t value) {
    // Negative values are written with a minus in front of the grouped digits.
    const int64_t wide = value;
    const std::string sign = wide < 0 ? "-" : "";
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    std::string out = sign;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string ToRadix(int32_t value, int base) {
    static constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (base < 2 || base > 36) throw RunError(201, "radix out of range");
    int64_t v = value;
    const bool negative = v < 0;
    if (negative) v = -v;
    std::string out;
    do {
        out += kDigits[size_t(v % base)];
        v /= base;
    } while (v > 0);
    if (negative) out += '-';
    return ReverseText(out);
}

bool HasSwitch(const std::vector<std::string>& arguments, std::string_view sw) {
    const std::string wanted = UpperCase(sw);
    for (const std::string& a : arguments)
        if (UpperCase(a) == wanted) return true;
    return false;
}

bool HasSwitch(const ScreenState& s, std::string_view sw) { return HasSwitch(s.arguments, sw); }

std::string ShortName(std::string_view path) {
    const size_t cut = path.find_last_of("\\/");
    std::string name = UpperCase(cut == std::string_view::npos ? path : path.substr(cut + 1));
    const size_t dot = name.find('.');
    if (dot != std::string::npos && dot >= 9) return name.substr(0, 8) + "." + name.substr(dot + 1, 3);
    if (dot == std::string::npos && !path.empty()) return name.substr(0, 8) + ".";
    return name;
}

bool FileExists(const std::string& name) {
    if (name.empty()) return false;
    struct stat st {};
    // Only regular files count: a directory, a device or a pipe cannot be
    // read as a text file.
    return ::stat(ResolvePath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void DeleteFile(const std::string& name) {
    if (name.empty()) return;
    // Removing a name needs only the directory's permission; the file's own
    // mode is left alone so a file that cannot be removed stays as it was.
    const std::string path = ResolvePath(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
    (void)::unlink(path.c_str());
}

std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

// No memory block to shrink or regrow on Linux: the child gets its own process.
void ReleaseMemoryForChild() {}
void ReclaimMemory() {}

}  // namespace qm
