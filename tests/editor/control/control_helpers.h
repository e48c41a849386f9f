// Editors for the control tests: the fixture's editor with a configuration
// file in its program directory, run through start-up and the main loop.
#pragma once
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/files.h"
#include "editor/control/editor_run.h"
#include "editor/control/read_key.h"
#include "tests/support/editor_fixture.h"
#include "platform/scan_codes.h"
#include "tests/support/key_names.h"

namespace qm::test {

inline const Key kEsc = NamedKey("Esc");
inline const Key kF10 = NamedKey("F10");
inline const Key kF11 = NamedKey("F11");
inline const Key kF12 = NamedKey("F12");
inline const Key kEnterKey = NamedKey("Enter");
inline const Key kTab = NamedKey("Tab");

inline Key Letter(char c) { return Key{kScanQ, static_cast<uint8_t>(c)}; }

struct ControlEditor : TestEditor {
    explicit ControlEditor(int rows = 25) : TestEditor(rows) { WriteConfig(DefaultConfigRecord()); }

    void WriteConfig(const ConfigRecord& r) { WriteConfigRecord(dir / "QMaster.Cfg", r); }

    void Keys(std::initializer_list<Key> keys) {
        for (Key k : keys) machine.PushKey(k);
    }
    int Run(std::vector<std::string> arguments) {
        ed.arguments = std::move(arguments);
        return RunEditor(ed);
    }
    // The status row as UTF-8.
    std::string StatusRow() const { return machine.RowText(ed.textBottomRow + 1); }
};

}  // namespace qm::test
