// The lowest layer of the screen: cells written straight into video memory
// in the current attribute, framed windows with a drop shadow, the cursor
// and colour switches, and the small text, number and file helpers both
// programs share.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/attributes.h"
#include "common/screen_state.h"

namespace qm {

// --- Screen ---

// Writes the text from (column, row) in textAttribute; the cursor stays.
// Hides the mouse pointer only while it stands on the written stretch.
void PutText(ScreenState& s, std::string_view text, int column, int row);
// Writes the text at the cursor and moves the cursor past it.
void WriteAtCursor(ScreenState& s, std::string_view text);
// Frame and interior in textAttribute, shadow (attribute 07h) two columns
// right and one row below. The configuration program fills with 0xFF.
void DrawBox(ScreenState& s, int left, int top, int right, int bottom, uint8_t interior = ' ');
// A window: DrawBox in `frame`, then the caption over its top row from
// captionColumn in `captionAttribute`; textAttribute is left at `frame`.
void DrawCaptionedBox(ScreenState& s, int left, int top, int right, int bottom, std::string_view caption,
                      int captionColumn, uint8_t frame = kWindowAttribute,
                      uint8_t captionAttribute = kCaptionAttribute);
// The notice shown while a file is read; sets redrawAll.
void ShowReadingBox(ScreenState& s);

void HideCursor(ScreenState& s);
void NormalCursor(ScreenState& s);
void SetCursorShape(ScreenState& s, int first, int last);
void EnableBrightBackground(ScreenState& s);
void EnableBlink(ScreenState& s);
// textAttribute 07h, the screen cleared, the cursor home.
void ResetScreenColours(ScreenState& s);
// Rows of the text screen found by probing cursor moves; the cursor is left
// where it was.
int CountScreenRows(ScreenState& s);
// Cursor to column 40 - ((extraWidth + length) div 2) of the row, then the
// text at the cursor.
void WriteCentred(ScreenState& s, std::string_view text, int row, int extraWidth);

// --- Text and numbers ---

std::string UpperCase(std::string_view text);  // a-z only; Hebrew bytes untouched
std::string LowerCase(std::string_view text);  // A-Z only
std::string ReverseText(std::string_view text);
std::string PadNumber(uint16_t value, int width);  // leading zeros up to width
std::string GroupThousands(int32_t value);         // 1234567 -> 1,234,567
std::string ToRadix(int32_t value, int base);      // base 2..36, digits 0-9A-Z
// True when a whole argument equals the switch, both upper-cased.
bool HasSwitch(const std::vector<std::string>& arguments, std::string_view sw);
bool HasSwitch(const ScreenState& s, std::string_view sw);

// --- Files ---

// The file-name part of a path ("\" or "/" separates), upper-cased, 8.3.
std::string ShortName(std::string_view path);
// A file (not a directory) of that name exists (found case-insensitively).
bool FileExists(const std::string& name);
// Makes the file writable and removes it; failures are ignored.
void DeleteFile(const std::string& name);
// The process's current directory.
std::string CurrentDirectory();
// Memory handed to a child and taken back: nothing to do on Linux.
void ReleaseMemoryForChild();
void ReclaimMemory();

}  // namespace qm
