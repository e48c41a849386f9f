#include "platform/terminal/console_font.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstring>

#include "platform/cp862.h"

namespace qm::term {

namespace {

constexpr unsigned kSlot = 32;             // lines per character in the kernel's layout
constexpr unsigned kMaxChars = 512;
constexpr unsigned kMaxWidthBytes = 4;     // fonts up to 32 dots wide
constexpr size_t kMaxUnimap = 8192;

// Fixed storage, so that a signal handler can restore without allocating.
int gFd = -1;
bool gSaved = false;   // the console's own font and map are kept below
bool gLoaded = false;  // ours is on the console now
bool gWanted = false;  // ours should be on the console while the editor has it
console_font_op gOldFont{};
unsigned char gOldData[kMaxChars * kSlot * kMaxWidthBytes];
unipair gOldMap[kMaxUnimap];
unsigned short gOldMapCount = 0;
unsigned char gOurData[256 * kSlot];
unipair gOurMap[256];

bool SetFont(const console_font_op& font) {
    console_font_op op = font;
    op.op = KD_FONT_OP_SET;
    return ioctl(gFd, KDFONTOP, &op) == 0;
}

bool SetMap(unipair* entries, unsigned short count) {
    unimapinit init{};
    if (ioctl(gFd, PIO_UNIMAPCLR, &init) != 0) return false;
    unimapdesc desc{count, entries};
    return ioctl(gFd, PIO_UNIMAP, &desc) == 0;
}

bool ApplyOurs() {
    console_font_op op{};
    op.width = 8;
    op.height = 16;
    op.charcount = 256;
    op.data = gOurData;
    if (!SetFont(op)) return false;
    if (!SetMap(gOurMap, 256)) {
        SetFont(gOldFont);
        return false;
    }
    return true;
}

bool SaveConsole(int fd) {
    console_font_op op{};
    op.op = KD_FONT_OP_GET;
    op.width = kMaxWidthBytes * 8;
    op.height = kSlot;
    op.charcount = kMaxChars;
    op.data = gOldData;
    if (ioctl(fd, KDFONTOP, &op) != 0) return false;
    unimapdesc desc{static_cast<unsigned short>(kMaxUnimap), gOldMap};
    if (ioctl(fd, GIO_UNIMAP, &desc) != 0) return false;
    gOldFont = op;
    gOldFont.data = gOldData;
    gOldMapCount = desc.entry_ct;
    return true;
}

}  // namespace

std::vector<uint8_t> ConsoleFontData(std::span<const uint8_t> font) {
    std::vector<uint8_t> data(256 * kSlot, 0);
    for (size_t c = 0; c < 256; ++c)
        for (size_t line = 0; line < 16 && c * 16 + line < font.size(); ++line)
            data[c * kSlot + line] = font[c * 16 + line];
    return data;
}

bool LoadConsoleFont(int fd, std::span<const uint8_t> font) {
    if (!gSaved || gFd != fd) {
        if (!SaveConsole(fd)) return false;
        gFd = fd;
        gSaved = true;
    }
    const std::vector<uint8_t> data = ConsoleFontData(font);
    std::memcpy(gOurData, data.data(), data.size());
    // In byte order: the blank (20h) comes after 00h, which shows as a blank
    // too, and the later entry wins.
    for (int b = 0; b < 256; ++b)
        gOurMap[b] = unipair{static_cast<unsigned short>(kCp862ToUnicode[size_t(b)]), static_cast<unsigned short>(b)};
    gWanted = true;
    gLoaded = ApplyOurs();
    if (!gLoaded) gWanted = false;
    return gLoaded;
}

void RestoreConsoleFont() {
    if (!gLoaded) return;
    gLoaded = false;
    SetFont(gOldFont);
    SetMap(gOldMap, gOldMapCount);
}

void ReapplyConsoleFont() {
    if (gWanted && !gLoaded) gLoaded = ApplyOurs();
}

void DropConsoleFont() {
    gWanted = false;
    RestoreConsoleFont();
}

}  // namespace qm::term
