/*
 * Builds a pick list of names and addresses from two comma-separated text files and inserts the
 * picked ones into the document as CC lines. KeyCarbonCopies drives it: it looks for both files,
 * goes on with whichever it may read, and has ReadNodelist and then ReadPointlist append to one
 * vector. InsertionOrder settles the order of the rows, RunOrganiser lets the user mark them, and
 * InsertOrganiserLines puts the result at the current line.
 */
#include "editor/message/carbon_copies.h"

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

constexpr size_t kNameCapacity = 36;
constexpr size_t kAddressCapacity = 20;
// The longest name, one blank and the longest address: 36 + 1 + 20.
constexpr size_t kRowWidth = 57;

// Folds the line but not the prefix, so a prefix must be given in upper case.
bool BeginsNoCase(const std::string& line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = line[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != prefix[i]) return false;
    }
    return true;
}

Person MakePerson(std::string name, std::string address) {
    std::replace(name.begin(), name.end(), '_', ' ');
    name.resize(std::min(name.size(), kNameCapacity));
    address.resize(std::min(address.size(), kAddressCapacity));
    return Person{std::move(name), std::move(address)};
}

// The file in the directory, found whatever its letter case.
std::string InDirectory(const std::string& directory, const std::string& name) {
    std::string dir = directory;
    while (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return ResolvePath(dir + "/" + name);
}

}  // namespace

// Skips k - 1 commas; a line with too few gives an empty string. For "HUB,100,X" and k = 2, `from`
// is 4 and `to` is 7, giving "100".
std::string ListField(const std::string& line, int k) {
    size_t from = 0;
    for (int i = 1; i < k; ++i) {
        size_t comma = line.find(',', from);
        if (comma == std::string::npos) return {};
        from = comma + 1;
    }
    size_t to = line.find(',', from);
    return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// Zone and net carry over from line to line, so the lines must stay in file order. After "ZONE,2"
// and "HOST,403", a line starting ",12," gets the address 2:403/12.
void ReadNodelist(const std::vector<std::string>& lines, std::vector<Person>& out) {
    std::string zone, net;
    for (const std::string& l : lines) {
        if (l.starts_with(";")) continue;
        if (BeginsNoCase(l, "ZONE,")) zone = ListField(l, 2);
        else if (BeginsNoCase(l, "REGION,") || BeginsNoCase(l, "HOST,")) net = ListField(l, 2);
        else if (BeginsNoCase(l, "HUB,") || l.starts_with(","))
            out.push_back(MakePerson(ListField(l, 5), zone + ":" + net + "/" + ListField(l, 2)));
    }
}

void ReadPointlist(const std::vector<std::string>& lines, std::vector<Person>& out) {
    std::string boss;
    for (const std::string& l : lines) {
        if (l.starts_with(";")) continue;
        // All after the keyword is the boss address: "BOSS,2:403/12" followed by ",7," makes
        // 2:403/12.7.
        if (BeginsNoCase(l, "BOSS,")) boss = l.substr(5);
        else if (l.starts_with(",")) out.push_back(MakePerson(ListField(l, 5), boss + "." + ListField(l, 2)));
    }
}

std::string CarbonCopyLine(const Person& p) { return "CC: " + p.name + "  " + p.address; }

std::string CarbonCopyRow(const Person& p) {
    std::string row = p.name;
    // Counts on MakePerson's limits: a 20-character address leaves 37 columns, so a full
    // 36-character name still has a blank after it.
    row.resize(kRowWidth - p.address.size(), ' ');
    return row + p.address;
}

void KeyCarbonCopies(EditorState& ed, const KeyPress&) {
    HideCursor(ed);
    const std::string caption = " ליימטנ יקתוע ןגראמ "_cp862;  // netmail copies organiser
    DrawCaptionedBox(ed, 10, 10, 70, 12, caption, 31);
    // reading and sorting the lists of systems and points, please wait...
    PutText(ed, "...ןתמה אנא ,תודוקנהו תוכרעמה תומישר תא ןייממו ארוק"_cp862, 15, 11);
    ed.machine.Present();

    const std::string& dir = ed.config.nodelistDirectory;
    const std::string nodelist = InDirectory(dir, "FdNet.Pvt");
    const std::string pointlist = InDirectory(dir, "FdPoint.Pvt");
    const bool nodesThere = FileSize(nodelist) >= 0;
    const bool pointsThere = FileSize(pointlist) >= 0;
    // A list someone else left in the current directory is not read.
    const bool haveNodes = nodesThere && TrustedHere(ed, nodelist);
    const bool havePoints = pointsThere && TrustedHere(ed, pointlist);
    // Files that exist but were both refused end here without the "not found" box below; if just
    // one was refused, the other is still used.
    if (!haveNodes && !havePoints && (nodesThere || pointsThere)) {
        ed.redrawAll = true;
        return;
    }
    if (!haveNodes && !havePoints) {
        // the list files were not found in the configured directory:
        ErrorBox(ed, ":תרדגומה הירפסב תומישרה יצבק ואצמנ אל"_cp862, dir);
        ed.redrawAll = true;
        return;
    }
    std::vector<Person> people;
    // A list that cannot be read ends the organiser, not the editor.
    if (haveNodes) {
        std::optional<std::string> text = ReadOrganiserList(ed, nodelist);
        // ReadOrganiserList has already shown the error and asked for the redraw.
        if (!text) return;
        ReadNodelist(SplitTextLines(*text), people);
    }
    if (havePoints) {
        std::optional<std::string> text = ReadOrganiserList(ed, pointlist);
        if (!text) return;
        ReadPointlist(SplitTextLines(*text), people);
    }

    std::vector<std::string> names;
    names.reserve(people.size());
    // Moves just the names out; each address stays at the same index, so an index from
    // InsertionOrder fits both vectors.
    for (Person& p : people) names.push_back(std::move(p.name));
    std::vector<OrganiserEntry> entries;
    entries.reserve(people.size());
    for (size_t i : InsertionOrder(names)) {
        entries.push_back(OrganiserEntry{std::move(names[i]), std::move(people[i].address), false});
    }
    OrganiserLayout layout{10, 70, 31, caption, 11, int(kRowWidth), false,
                           [](const OrganiserEntry& e) { return CarbonCopyRow(Person{e.key, e.detail}); },
                           [](const OrganiserEntry& e) { return CarbonCopyLine(Person{e.key, e.detail}); }};
    std::vector<std::string> chosen;
    RunOrganiser(ed, layout, entries, chosen);
    // Called after Esc too, with nothing chosen, because it also redraws the screen the organiser
    // covered.
    InsertOrganiserLines(ed, chosen);
}

}  // namespace qm
