// BIOS enhanced-keyboard scan codes the programs test or queue by name. The
// key table (editor/control/key_table.cpp) and the terminal's key decoder
// keep their rows in hex, as the codes of record.
#pragma once
#include <cstdint>

namespace qm {

inline constexpr uint8_t kScanEsc = 0x01;
inline constexpr uint8_t kScanBackspace = 0x0E;
inline constexpr uint8_t kScanTab = 0x0F;
inline constexpr uint8_t kScanQ = 0x10;
inline constexpr uint8_t kScanE = 0x12;
// The T key. Ctrl+T types the character table's character; as previousScan
// it tells typing to take the character as it is, past the Hebrew key table.
inline constexpr uint8_t kScanT = 0x14;
inline constexpr uint8_t kScanEnter = 0x1C;
inline constexpr uint8_t kScanS = 0x1F;
inline constexpr uint8_t kScanF = 0x21;
inline constexpr uint8_t kScanN = 0x31;
inline constexpr uint8_t kScanF1 = 0x3B;
inline constexpr uint8_t kScanF2 = 0x3C;
inline constexpr uint8_t kScanF3 = 0x3D;
inline constexpr uint8_t kScanF4 = 0x3E;
inline constexpr uint8_t kScanF5 = 0x3F;
inline constexpr uint8_t kScanF6 = 0x40;
inline constexpr uint8_t kScanF10 = 0x44;
inline constexpr uint8_t kScanHome = 0x47;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanPageUp = 0x49;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanEnd = 0x4F;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanPageDown = 0x51;
inline constexpr uint8_t kScanIns = 0x52;
inline constexpr uint8_t kScanDel = 0x53;
inline constexpr uint8_t kScanShiftF7 = 0x5A;
inline constexpr uint8_t kScanShiftF8 = 0x5B;
inline constexpr uint8_t kScanAlt1 = 0x78;  // Alt+1 .. Alt+9, Alt+0 follow in order
inline constexpr uint8_t kScanAlt0 = 0x81;
inline constexpr uint8_t kScanRecordMacro = 0x83;  // Alt+=
inline constexpr uint8_t kScanF11 = 0x85;
inline constexpr uint8_t kScanF12 = 0x86;
inline constexpr uint8_t kScanCtrlTab = 0x94;
inline constexpr uint8_t kScanKeypadEnter = 0xE0;

}  // namespace qm
