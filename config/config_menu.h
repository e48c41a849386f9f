// The configuration program's main menu, its leaving question and the
// test whether the record in memory differs from QMaster.Cfg.
#pragma once
#include <string>

#include "config/config_state.h"

namespace qm {

// The file the record is read from and compared with, and the one saving
// replaces.
std::string RecordReadPath(const ConfigState& s);
std::string RecordWritePath(const ConfigState& s);

// The change test: the record is written to TempCfg.$$$ beside QMaster.Cfg,
// the first 839 bytes of both files are read and TempCfg.$$$ is deleted.
// No signal can end the program while the temporary file exists. A file
// that cannot be read back counts as different; a directory that takes no
// temporary file is compared in memory.
bool RecordChanged(ConfigState& s);

// The menu until it is left: each chosen item opens its dialog; Esc asks
// to save when the record changed (saving failures are shown, and the menu
// comes back), Esc at that question returns to item 1.
void RunMainMenu(ConfigState& s);

}  // namespace qm
