// The user font on the Linux virtual console: the console's own font and
// Unicode map are kept when ours is loaded and put back whenever the
// terminal is handed back (a child, the end, a signal).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace qm::term {

// The console's font data for a 256 x 16 font (16 bytes a character): each
// character in a 32-line slot, as the kernel takes it.
std::vector<uint8_t> ConsoleFontData(std::span<const uint8_t> font);

// Loads the font on the console `fd` with the CP862 characters mapped to
// it; false (nothing changed) when fd is no virtual console or its font
// cannot be kept for restoring.
bool LoadConsoleFont(int fd, std::span<const uint8_t> font);
// The console's own font and map back; ours is loaded again by
// ReapplyConsoleFont. Async-signal-safe (ioctl only); nothing to do when
// ours is not loaded.
void RestoreConsoleFont();
void ReapplyConsoleFont();
// Ours no longer wanted: the console's own font back for good.
void DropConsoleFont();

}  // namespace qm::term
