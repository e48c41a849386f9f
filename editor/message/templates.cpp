#include "editor/message/templates.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/program_files.h"
#include "common/run_error.h"
#include "common/screen.h"
#include "editor/document/load.h"
#include "editor/state/editor_state.h"
#include "editor/message/message_keys.h"
#include "editor/text/line_store.h"
#include "platform/cp862.h"
#include "platform/scan_codes.h"

namespace qm {

namespace {

bool StartsWithNoCase(const std::string& line, std::string_view prefix) {
    return line.size() >= prefix.size() && UpperCase(line.substr(0, prefix.size())) == prefix;
}

bool StartsWith(const std::string& line, std::string_view prefix) { return line.starts_with(prefix); }

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The lines of a text file; nothing when it cannot be read, or when it lies
// in the current directory and is not the user's own (the notice says so).
std::optional<std::vector<std::string>> ReadLines(EditorState& ed, const std::string& path) {
    std::optional<std::string> data;
    if (!path.empty() && InCurrentDirectory(path)) {
        bool refused = false;
        data = ReadOwnFile(path, &refused);
        if (refused) NotOwnFileNotice(ed, path);
    } else {
        data = ReadWholeFile(path);
    }
    if (!data) return std::nullopt;
    return SplitTextLines(*data);
}

}  // namespace

std::vector<std::vector<std::string>> RandomEntries(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> entries;
    bool inEntry = false;
    for (const std::string& l : lines) {
        if (l.empty()) {
            inEntry = false;
            continue;
        }
        if (!inEntry) entries.emplace_back();
        inEntry = true;
        entries.back().push_back(l);
    }
    return entries;
}

MergedTemplate MergeTemplate(const std::vector<std::string>& templateLines,
                             const std::vector<std::string>* messageLines, const EntryPicker& pick) {
    MergedTemplate out;
    std::string cookie;
    for (const std::string& t : templateLines)
        if (StartsWithNoCase(t, "@COOKIE:")) cookie = t.substr(8);
    out.cookieFileName = cookie.substr(0, kCookieNameCapacity);

    auto put = [&out](const std::vector<std::string>& lines) {
        out.lines.insert(out.lines.end(), lines.begin(), lines.end());
    };
    bool taglineSeen = false;
    for (const std::string& t : templateLines) {
        if (StartsWith(t, ";")) continue;
        if (UpperCase(t) == "@MESSAGE") {
            if (!messageLines) continue;
            const std::vector<std::string>& m = *messageLines;
            for (size_t i = 0; i < m.size(); ++i) {
                if (StartsWith(m[i], "... ")) taglineSeen = true;
                if (!StartsWith(m[i], "---") || taglineSeen) {
                    out.lines.push_back(m[i]);
                    continue;
                }
                // A tearline: the cookie goes before it when the origin line
                // right after it ends the message.
                const std::string& tearline = m[i];
                if (i + 1 < m.size()) {
                    const std::string& origin = m[++i];
                    if (StartsWith(origin, " * Origin: ") && i + 1 == m.size()) {
                        put(pick(cookie));
                        cookie.clear();
                    }
                    out.lines.push_back(tearline);
                    out.lines.push_back(origin);
                } else {
                    out.lines.push_back(tearline);  // no line after it: none is made up
                }
            }
            continue;
        }
        if (StartsWithNoCase(t, "@RANDOM:")) {
            put(pick(t.substr(8)));
            continue;
        }
        if (StartsWithNoCase(t, "@COOKIE:")) continue;
        out.lines.push_back(t);
    }
    if (!cookie.empty() && !taglineSeen) put(pick(cookie));
    return out;
}

std::string FindMessageSideFile(const EditorState& ed, const std::string& name) {
    if (name.empty()) return {};
    if (name[0] == '/' || name[0] == '\\') {
        std::string path = LocateFile(name);
        return IsRegularFile(path) ? path : std::string();
    }
    std::string beside = FindProgramFile(ed.programDirectory, name);
    if (IsRegularFile(beside)) return beside;
    std::string here = LocateFile(name);
    return IsRegularFile(here) ? here : std::string();
}

std::vector<std::string> PickRandomEntry(EditorState& ed, const std::string& fileName) {
    std::optional<std::vector<std::string>> lines = ReadLines(ed, FindMessageSideFile(ed, fileName));
    if (!lines) return {};
    std::vector<std::vector<std::string>> entries = RandomEntries(*lines);
    if (entries.empty()) return {};
    std::uniform_int_distribution<size_t> choose(0, entries.size() - 1);
    return entries[choose(ed.randomGenerator)];
}

void LoadMessageWithTemplate(EditorState& ed) {
    const std::string templatePath = FindProgramFile(ed.programDirectory, kTemplateFileName);
    std::optional<std::vector<std::string>> templateLines;
    if (IsRegularFile(templatePath)) templateLines = ReadLines(ed, templatePath);
    const std::string messagePath = LocateFile(ed.messageFileName);
    const bool messageExists = IsRegularFile(messagePath);
    // Only as much of the message as a document holds is read.
    bool crlf = false, more = false;
    std::optional<std::vector<std::string>> message;
    if (templateLines && messageExists) message = ReadMessageLines(messagePath, &crlf, &more);
    // Without a readable template, or with a message the editor cannot read
    // (the loader reports that), the message is loaded as it is.
    if (!templateLines || (messageExists && !message)) {
        LoadMessageFile(ed);
        return;
    }
    std::vector<std::string> messageLines;
    if (message) messageLines = std::move(*message);
    MergedTemplate merged = MergeTemplate(*templateLines, message ? &messageLines : nullptr,
                                          [&ed](const std::string& name) { return PickRandomEntry(ed, name); });
    ed.cookieFileName = merged.cookieFileName;
    ShowReadingBox(ed);
    LoadMessageLines(ed, merged.lines, more);
    ed.messageCrLf = crlf;
}

std::vector<std::string> TaglineLines(const std::vector<std::string>& blockLines) {
    std::vector<std::string> out;
    for (std::string l : blockLines) {
        l.erase(l.find_last_not_of(' ') + 1);
        if (!l.starts_with("...")) l = "... " + l;
        out.push_back(l);
    }
    return out;
}

namespace {

// Appends the lines to the cookie file, an empty line before them; the file
// keeps its own line ends (CR LF for a new one). Whatever stops the write
// (a full disk), the file is left as it was: cut back, or a new one removed.
// Returns 0, or the errno of what failed and whether the file could not be
// opened or created at all.
int AppendTagline(const std::string& path, bool exists, const std::vector<std::string>& lines, bool& notOpened) {
    std::string_view eol = "\r\n";
    std::string lead, old;
    size_t keep = 0;
    notOpened = true;
    if (exists) {
        std::optional<std::string> data;
        try {
            data = ReadWholeFile(path);
        } catch (const RunError&) {
            return EIO;
        }
        if (!data) return EACCES;
        old = std::move(*data);
        if (!TextFileUsesCrLf(path) && old.find('\n') != std::string::npos) eol = "\n";
        keep = old.size();
        // A final ^Z would hide everything written after it: the text goes over it.
        while (keep > 0 && old[keep - 1] == '\x1A') --keep;
        // The last line must end before the separating empty line.
        if (keep > 0 && old[keep - 1] != '\n' && old[keep - 1] != '\r') lead = std::string(eol);
        lead += eol;
    }
    const int fd = exists ? open(path.c_str(), O_WRONLY | O_CLOEXEC)
                          : open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    notOpened = false;
    std::string text = lead;
    for (const std::string& l : lines) {
        text += l;
        text += eol;
    }
    int err = 0;
    for (size_t done = 0; done < text.size() && !err;) {
        const ssize_t w = pwrite(fd, text.data() + done, text.size() - done, off_t(keep + done));
        if (w > 0) done += size_t(w);
        else if (w == 0) err = EIO;
        else if (errno != EINTR) err = errno;
    }
    if (!err && keep + text.size() < old.size() && ftruncate(fd, off_t(keep + text.size())) != 0) err = errno;
    if (!err && fsync(fd) != 0) err = errno;
    if (err) {
        if (exists) {
            // Back to its old length, the ^Z marks we wrote over included.
            (void)!ftruncate(fd, off_t(old.size()));
            (void)!pwrite(fd, old.data() + keep, old.size() - keep, off_t(keep));
        } else {
            unlink(path.c_str());
        }
    }
    if (close(fd) != 0 && !err) err = errno;
    return err;
}

}  // namespace

void KeyAdoptTagline(EditorState& ed, const KeyPress&) {
    if (!ed.blockMarked || ed.blockEnd == 0) return;
    // The block may reach past a document an outside program shortened.
    const int first = std::max(ed.blockStart, 1);
    const int last = std::min(ed.blockEnd, ed.lineCount);
    if (last < first) return;
    // Adopt tagline/cookie; write the name of the file that holds the
    // taglines and cookies:
    FieldResult field = FileNameBox(ed, " היגוע/ןייל-גט ץומיא "_cp862, 30,
                                    // write the name of the file holding the taglines and cookies:
                                    " :תויגועהו םינייל-גטה תא ליכמה ץבוקה םש תא בותכ"_cp862, 26, ed.cookieFileName);
    ed.cookieFileName = field.text.substr(0, kCookieNameCapacity);
    ed.redrawAll = true;
    if (field.text.empty() || field.scan != kScanEnter) return;

    std::vector<std::string> block;
    for (int n = first; n <= last; ++n) block.push_back(LineAt(ed, n));
    std::string path = FindMessageSideFile(ed, ed.cookieFileName);
    const bool exists = !path.empty();
    if (!exists) {
        // A new file goes beside the editor's own files unless its name says where.
        const std::string& name = ed.cookieFileName;
        path = name[0] == '/' || name[0] == '\\' ? LocateFile(name) : UserProgramFile(ed.programDirectory, name);
    }
    if (exists && !TrustedHere(ed, path)) return;  // someone else's file, or a link of theirs
    bool notOpened = false;
    if (AppendTagline(path, exists, TaglineLines(block), notOpened) == 0) return;
    if (exists || !notOpened)
        ErrorBox(ed, ":ץבוקל בותכל ןתינ אל"_cp862, ed.cookieFileName);  // cannot write to the file:
    else
        ErrorBox(ed, ":םשב ץבוק רוציל ןתינ אל"_cp862, ed.cookieFileName);  // cannot create a file by the name:
}

}  // namespace qm
