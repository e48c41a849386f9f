// The editor's one state object. Each base holds the state of one area and
// keeps the names the rest of the editor uses (ed.currentLine, ed.hebrewMode,
// ed.config); operations are free functions taking EditorState&.
#pragma once
#include "common/config_record.h"
#include "common/screen_state.h"
#include "editor/control/control_state.h"
#include "editor/control/undo_state.h"
#include "editor/document/document_state.h"
#include "editor/message/message_state.h"
#include "editor/pending_keys.h"
#include "editor/text/line_ops_state.h"
#include "editor/text/line_store_state.h"
#include "editor/text/typing_state.h"
#include "editor/tools/tools_state.h"
#include "editor/view/view_state.h"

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
