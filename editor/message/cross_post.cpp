#include "editor/message/cross_post.h"

#include <algorithm>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/screen.h"
#include "editor/state/editor_state.h"
#include "editor/message/message_keys.h"
#include "editor/message/organiser.h"
#include "platform/cp862.h"

namespace qm {

namespace {

constexpr size_t kFieldCapacity = 40;
constexpr size_t kDescriptionColumns = 41;
constexpr size_t kTagColumns = 25;
constexpr size_t kRowWidth = 66;

}  // namespace

// Works by eating s from the front: from AREA NET.TALK "Talk area" 5 the keyword goes first, then
// NET.TALK becomes the tag and Talk area the description. A part that is not found stays empty.
Area ParseAreaLine(const std::string& line) {
    Area a;
    std::string s = line;
    // The keyword; the fields after it may be lined up with several blanks.
    size_t blank = s.find(' ');
    if (blank != std::string::npos) s.erase(0, blank + 1);
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
    if (s.starts_with("\"")) {
        size_t close = s.find('"', 1);
        if (close != std::string::npos) {
            a.tag = s.substr(1, close - 1);
            s.erase(0, close + 1);
        }
    } else if ((blank = s.find(' ')) != std::string::npos) {
        a.tag = s.substr(0, blank);
        s.erase(0, blank + 1);
    }
    size_t quote = s.find('"');
    if (quote != std::string::npos) s.erase(0, quote + 1);
    // The closing quote is followed by a blank, or ends the line.
    for (size_t q = s.find('"'); q != std::string::npos; q = s.find('"', q + 1)) {
        // A quote inside the text is passed over unless a blank follows it, so 3.5"-disk area" 5
        // gives the description 3.5"-disk area.
        if (q + 1 == s.size() || s[q + 1] == ' ') {
            a.description = s.substr(0, q);
            break;
        }
    }
    a.tag.resize(std::min(a.tag.size(), kFieldCapacity));
    a.description.resize(std::min(a.description.size(), kFieldCapacity));
    return a;
}

std::string CrossPostRow(const Area& a) {
    std::string row = a.description;
    // The description has at most 40 characters, so at least one blank stands before the tag; 41 +
    // 25 makes up the 66. The cut at 25 affects the display alone, as the inserted line uses the
    // whole key.
    row.resize(kDescriptionColumns, ' ');
    row += a.tag.substr(0, kTagColumns);
    row.resize(kRowWidth, ' ');
    return row;
}

void KeyCrossPost(EditorState& ed, const KeyPress&) {
    HideCursor(ed);
    std::string dir = ed.config.goldedDirectory;
    while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    const std::string path = ResolvePath(dir + "/GoldArea.Inc");
    if (FileSize(path) >= 0 && !TrustedHere(ed, path)) {  // left in the current directory by someone else
        ed.redrawAll = true;
        return;
    }
    if (FileSize(path) < 0) {
        // the area list was not found; check the configured GoldED directory,
        ErrorBox(ed, ",תרדגומה GoldED-ה תירפס תא קודב .םירוזיאה תמישר האצמנ אל"_cp862,
                 // and run GOLDED.EXE -W (or GED386.EXE -W) to solve the problem.
                 ".היעבה ןורתפל (\"GED386.EXE -W\" וא) \"GOLDED.EXE -W\" ץרהו"_cp862);
        ed.redrawAll = true;
        return;
    }
    const std::optional<std::string> text = ReadOrganiserList(ed, path);
    if (!text) return;
    std::vector<Area> areas;
    for (const std::string& l : SplitTextLines(*text)) areas.push_back(ParseAreaLine(l));
    std::vector<std::string> tags;
    tags.reserve(areas.size());
    for (const Area& a : areas) tags.push_back(a.tag);  // kept: the order refers to them
    std::vector<OrganiserEntry> entries;
    entries.reserve(areas.size());
    for (size_t i : InsertionOrder(tags))
        entries.push_back(OrganiserEntry{std::move(areas[i].tag), std::move(areas[i].description), false});

    // organiser of copies in different areas
    OrganiserLayout layout{5, 74, 25, " םינוש םירוזיאב םיקתוע ןגראמ "_cp862, 6, int(kRowWidth), true,
                           [](const OrganiserEntry& e) { return CrossPostRow(Area{e.key, e.detail}); },
                           [](const OrganiserEntry& e) { return "XP:" + e.key; }};
    std::vector<std::string> chosen;
    RunOrganiser(ed, layout, entries, chosen);
    InsertOrganiserLines(ed, chosen);
}

}  // namespace qm
