// The modal windows both programs share: error, notice and yes/no boxes, the
// one-line input fields and the vertical pick list. They draw over the
// screen without saving it and leave redrawAll set for the view to repaint.
// Keys come from ScreenState::ReadKey (both permissions off), except the
// notice box and the pick list, which read the keyboard itself.
//
// The editor-only dialogs are with the editor: the Hebrew field with the
// editor's keyboard table in editor/view/editor_dialogs.h, save as with the
// message writer in editor/message/writer.h.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/attributes.h"
#include "common/screen_state.h"

namespace qm {

struct FieldResult {
    std::string text;
    // Scan code of the key that ended the field: 1Ch Enter (keypad Enter
    // too), 01h Esc, 0Fh Tab, 48h Up, 50h Down.
    uint8_t scan = 0;
};

// White-on-red box with the two lines and an OK button; waits for Enter,
// Esc or a click on the button.
void ErrorBox(ScreenState& s, std::string_view line1, std::string_view line2);
// Grey notice box, closed by the first key typed on the keyboard (queued
// keys and the mouse do not close it). Enter and Esc are taken; another key
// is left in the keyboard, to do what it does once the notice is gone.
void InfoBox(ScreenState& s, std::string_view caption, std::string_view line1, std::string_view line2);
// The notice that a file which would steer the program (a macro, the
// template, a cookie or list file) is not the user's own and was ignored.
void NotOwnFileNotice(ScreenState& s, std::string_view name);
// False, after that notice, for a file in the current directory that is
// there but not the user's own (see OpenOwnFile); true otherwise.
bool TrustedHere(ScreenState& s, const std::string& path);
// 1 yes, 0 no, 2 Esc. Type-ahead is discarded first.
int ConfirmBox(ScreenState& s, std::string_view line1, std::string_view line2, std::string_view caption,
               bool yes);

// Left-to-right field at the cursor in textAttribute. Unless keepProposal,
// a first key that is not an editing key replaces the proposal.
FieldResult EditField(ScreenState& s, std::string_view proposal, int width, bool endOnVertical, bool keepProposal,
                      bool endOnTab);
// The box that asks for a file name: the caption on its top row, the
// prompt above a 65-cell field that starts from `proposal`.
FieldResult FileNameBox(ScreenState& s, std::string_view caption, int captionColumn, std::string_view prompt,
                        int promptColumn, std::string_view proposal);
// Right-to-left field, the text right-aligned in it. mapKey turns a key
// into the character typed (the Hebrew keyboard table); empty: the key's
// own character. Type-ahead is discarded at the end (the configuration
// program keeps it: discardTypeAhead false).
FieldResult EditHebrewField(ScreenState& s, std::string_view proposal, int width, bool endOnVertical, bool endOnTab,
                            const std::function<uint8_t(Key)>& mapKey = {}, bool discardTypeAhead = true);
// Digits only. The configuration program keeps type-ahead (discardTypeAhead
// false).
FieldResult EditNumberField(ScreenState& s, std::string_view proposal, int width, bool discardTypeAhead = true);

inline constexpr int kPickListEntries = 10;  // most entries a pick list shows

// What a caller hands to PickList.
struct PickMenu {
    int count = 1;                   // entries, 1 to kPickListEntries
    int column = 1;                  // screen column of the entries
    int row = 1;                     // screen row of the first entry
    uint8_t normalAttribute = kWindowAttribute;  // an entry not selected
    uint8_t selectedAttribute = kSelectedAttribute;
    int width = 0;    // shorter entries get blanks in front up to this
    int rowStep = 1;  // rows between entries
    int start = 1;    // entry selected at the start, 1-based
    std::array<std::string, kPickListEntries> entries;  // up to 40 characters each
};

// Up/Down move, Enter chooses (1..count), Esc gives 0. Keys come straight
// from the keyboard unless readKey is given (the configuration program's
// key wait with its clock).
int PickList(ScreenState& s, const PickMenu& menu, const std::function<Key()>& readKey = {});

}  // namespace qm
