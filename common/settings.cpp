/*
 * Turns lines of `key = value` text into settings and writes settings back into such text. Both
 * directions take lines apart with the same splitter, so they agree on which lines are settings
 * and which are comments or blanks. Reading starts from the defaults: an accepted line overrides
 * its value, a refused one adds a numbered problem and leaves the value alone. Writing goes
 * through the old text line by line, so lines with unknown keys survive.
 */
#include "common/settings.h"

#include "common/files.h"

namespace qm {

namespace {

// Carriage returns are trimmed too, so one left at a line's end does not become part of a value.
std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

struct Entry {
    std::string key, value;
    bool isSetting = false;  // a key = value line, not a comment or blank
};

// A line without "=" still counts as a setting, with the whole line as its key, so that
// ParseSettings can report it instead of skipping it.
Entry SplitLine(std::string_view line) {
    Entry e;
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') return e;
    size_t eq = t.find('=');
    if (eq == std::string::npos) {
        e.key = t;
        e.isSetting = true;
        return e;
    }
    e.key = Trim(std::string_view(t).substr(0, eq));
    std::string value = t.substr(eq + 1);
    // A comment may follow the value after a blank.
    for (size_t hash = value.find('#'); hash != std::string::npos; hash = value.find('#', hash + 1)) {
        // A "#" inside a word belongs to the value: `x = a#b # c` gives "a#b".
        if (hash == 0 || value[hash - 1] == ' ' || value[hash - 1] == '\t') {
            value.erase(hash);
            break;
        }
    }
    e.value = Trim(value);
    e.isSetting = true;
    return e;
}

std::string OnOff(bool b) { return b ? "on" : "off"; }

// ValueOf answers with the dictionary for every key but spell_marking, so a key added here needs
// its own branch there and in ParseSettings.
const char* const kKeys[] = {"spell_marking", "english_dictionary"};

std::string ValueOf(const LinuxSettings& s, std::string_view key) {
    if (key == "spell_marking") return OnOff(s.spellMarking);
    return s.englishDictionary;
}

}  // namespace

SettingsRead ParseSettings(std::string_view text) {
    SettingsRead r;
    // Counts comments and blank lines as well, so the number in a problem matches the line in the
    // file.
    int number = 0;
    for (const std::string& line : SplitTextLines(text)) {
        ++number;
        Entry e = SplitLine(line);
        if (!e.isSetting) continue;
        auto bad = [&](const std::string& why) {
            r.problems.push_back("line " + std::to_string(number) + ": " + why);
        };
        // Checked before the keys, so a bare `spell_marking` is reported for its missing "=" and
        // not for an empty value.
        if (line.find('=') == std::string::npos) {
            bad("no \"=\" in \"" + Trim(line) + "\"");
        } else if (e.key == "spell_marking") {
            if (e.value == "on" || e.value == "yes" || e.value == "1") r.settings.spellMarking = true;
            else if (e.value == "off" || e.value == "no" || e.value == "0") r.settings.spellMarking = false;
            else bad("spell_marking takes on or off, not \"" + e.value + "\"");
        } else if (e.key == "english_dictionary") {
            // The value must be a plain name, not a path.
            bool ok = !e.value.empty() && e.value.find('/') == std::string::npos && e.value != "." &&
                      e.value != "..";
            if (ok) r.settings.englishDictionary = e.value;
            else bad("english_dictionary takes a dictionary name such as en_GB");
        } else {
            bad("unknown setting \"" + e.key + "\"");
        }
    }
    return r;
}

SettingsRead ReadSettings(const std::string& path) {
    // Checked first, so that a missing file is not reported as unreadable.
    if (FileSize(path) < 0) return {};
    std::optional<std::string> text = ReadWholeFile(path);
    if (!text) {
        SettingsRead r;
        r.problems.push_back("cannot be read");
        return r;
    }
    return ParseSettings(*text);
}

std::string SettingsText(const LinuxSettings& s, std::string_view old) {
    std::string out;
    std::vector<bool> written(std::size(kKeys), false);
    if (old.empty())
        out = "# Quillmaster's settings beyond QMaster.Cfg: key = value, \"#\" starts a comment.\n";
    for (const std::string& line : SplitTextLines(old)) {
        Entry e = SplitLine(line);
        bool replaced = false;
        for (size_t k = 0; k < std::size(kKeys); ++k) {
            if (e.isSetting && e.key == kKeys[k] && !written[k]) {
                out += e.key + " = " + ValueOf(s, e.key) + "\n";
                written[k] = replaced = true;
            }
        }
        if (!replaced) out += line + "\n";
    }
    // Keys not met in the old text follow in kKeys order.
    for (size_t k = 0; k < std::size(kKeys); ++k)
        if (!written[k]) out += std::string(kKeys[k]) + " = " + ValueOf(s, kKeys[k]) + "\n";
    return out;
}

int WriteSettings(const std::string& path, const LinuxSettings& s) {
    std::string old = ReadWholeFile(path).value_or("");
    return WriteFileAtomic(path, SettingsText(s, old));
}

}  // namespace qm
