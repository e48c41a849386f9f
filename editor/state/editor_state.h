// The editor's one state object. Each base holds the state of one area and
// keeps the names the rest of the editor uses (ed.currentLine, ed.hebrewMode,
// ed.config); operations are free functions taking EditorState&.
#pragma once
#include "common/config_record.h"
#include "common/screen_state.h"
#include "editor/state/control_state.h"
#include "editor/state/undo_state.h"
#include "editor/state/document_state.h"
#include "editor/state/message_state.h"
#include "editor/state/pending_keys.h"
#include "editor/state/line_ops_state.h"
#include "editor/state/line_store_state.h"
#include "editor/state/typing_state.h"
#include "editor/state/tools_state.h"
#include "editor/state/view_state.h"

namespace qm {

struct EditorState : ScreenState,
                     LineStoreState,
                     LineOpsState,
                     TypingState,
                     ViewState,
                     PendingKeyState,
                     ControlState,
                     MessageState,
                     DocumentState,
                     ToolsState,
                     UndoState {
    explicit EditorState(Machine& m) : ScreenState(m) {}

    ConfigRecord config{};

    // The key source of the whole editor (pending keys, keyboard, mouse,
    // idle work); defined with the main loop.
    Key ReadKey(bool allowAutosave = false, bool allowSaver = false) override;
};

}  // namespace qm
