// The configuration program's dialogs. Each edits ConfigState::config in
// place as its fields are left and returns when Esc leaves it; nothing is
// written to a file here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_state.h"

namespace qm {

// A framed window whose interior is filled with 0xFF, in textAttribute.
void DrawConfigBox(ConfigState& s, int left, int top, int right, int bottom);
// The value at the cursor, padded with "·" up to the width.
void ShowFieldValue(ConfigState& s, std::string_view value, int width);

// The colour picker: `attribute` is changed in place (Right/Left step the
// foreground, "+"/"-" the background, each 0..15 with wrap-around) while
// `shown` is redrawn at (column, row) in it. Returns the key that ended it:
// Esc, Tab, Enter, Up or Down.
Key PickColour(ConfigState& s, uint8_t& attribute, std::string_view shown, int column, int row);

// Text centred with blanks to `width` (a text that long or longer is kept).
std::string Centred(std::string_view text, int width);
// The caption of a current item: centred to width - 2 between 10h and 11h.
std::string Marked(std::string_view text, int width);

// The five dialogs of the main menu.
void MarginsDialog(ConfigState& s);
void ColoursDialog(ConfigState& s);
void GeneralDialog(ConfigState& s);
void EmphasisDialog(ConfigState& s);
void ImportStringsDialog(ConfigState& s);

}  // namespace qm
