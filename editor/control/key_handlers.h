// Every key handler the main loop's key table dispatches to. Each folder
// declares its own handlers in its own header.
#pragma once
#include "editor/control/control_keys.h"
#include "editor/document/document_keys.h"
#include "editor/message/message_keys.h"
#include "editor/text/text_keys.h"
#include "editor/tools/tool_keys.h"
#include "editor/view/view_keys.h"
