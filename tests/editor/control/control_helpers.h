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

namespace qm::test {

inline constexpr Key kEsc{0x01, 0x1B};
inline constexpr Key kF10{0x44, 0x00};
inline constexpr Key kF11{0x85, 0x00};
inline constexpr Key kF12{0x86, 0x00};
inline constexpr Key kEnterKey{0x1C, 0x0D};
inline constexpr Key kTab{0x0F, 0x09};

inline Key Letter(char c) { return Key{0x10, static_cast<uint8_t>(c)}; }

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
