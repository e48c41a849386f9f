// The settings of the Linux programs that the 839-byte record has no room
// for (other copies of the programs read the record, so it stays as it is).
// They live beside the record in a small text file, one `key = value` a
// line, "#" starting a comment.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qm {

inline constexpr const char* kSettingsFileName = "quillmaster.conf";

struct LinuxSettings {
    bool spellMarking = false;           // spell_marking = on | off
    std::string englishDictionary = "en_US";  // english_dictionary = en_GB, ...
    bool operator==(const LinuxSettings&) const = default;
};

struct SettingsRead {
    LinuxSettings settings;
    std::vector<std::string> problems;  // "line 3: ...", one a bad line
};

SettingsRead ParseSettings(std::string_view text);
// A missing file gives the defaults and no problem.
SettingsRead ReadSettings(const std::string& path);
// The file's text with the values changed where they stand, comments and
// other lines kept, missing keys added at the end.
std::string SettingsText(const LinuxSettings& s, std::string_view old);
// Written atomically; 0 or an errno-style number.
int WriteSettings(const std::string& path, const LinuxSettings& s);

}  // namespace qm
