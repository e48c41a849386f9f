// The colours of windows and dialogs as attribute bytes: background in the
// high nibble (bright, not blinking), foreground in the low one.
#pragma once
#include <cstdint>

namespace qm {

inline constexpr uint8_t kWindowAttribute = 0x7F;        // bright white on light grey: a window, its frame and text
inline constexpr uint8_t kCaptionAttribute = 0xF7;       // light grey on bright white: a caption, the chosen entry
inline constexpr uint8_t kBarAttribute = 0x70;           // black on light grey: a progress bar, a button's shadow
inline constexpr uint8_t kSelectedAttribute = 0x20;      // black on green: the selected entry of a list
inline constexpr uint8_t kErrorWindowAttribute = 0x4F;   // bright white on red: an error window
inline constexpr uint8_t kErrorCaptionAttribute = 0xF4;  // red on bright white: its caption, a button not chosen
inline constexpr uint8_t kErrorButtonAttribute = 0xE4;   // red on yellow: an error window's chosen button
inline constexpr uint8_t kErrorShadowAttribute = 0x40;   // black on red: a button's shadow in an error window
inline constexpr uint8_t kHelpWindowAttribute = 0x3F;    // bright white on cyan: the help window
inline constexpr uint8_t kHelpCaptionAttribute = 0xF3;   // cyan on bright white: the help's caption and hints
inline constexpr uint8_t kFieldAttribute = 0x1F;         // bright white on blue: a field being typed into
inline constexpr uint8_t kInputAttribute = 0x0F;         // bright white on black: a dialog's entry field, a value
inline constexpr uint8_t kMarkerAttribute = 0x0F;        // bright white on black: the markers of the chosen table cell
inline constexpr uint8_t kBlockAttribute = 0x70;         // black on light grey: the lines of a marked block
inline constexpr uint8_t kHelpTextAttribute = 0x30;      // black on cyan: the help's text
inline constexpr uint8_t kShadowAttribute = 0x07;        // light grey on black: a window's drop shadow
inline constexpr uint8_t kPlainAttribute = 0x07;         // light grey on black: the screen as a shell leaves it

}  // namespace qm
