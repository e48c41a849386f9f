#include "config/config_menu.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "common/dialogs.h"
#include "common/files.h"
#include "common/run_error.h"
#include "common/screen.h"
#include "config/config_dialogs.h"
#include "config/config_program.h"
#include "platform/cp862.h"

namespace qm {

namespace {

// Every signal that can be held back waits while a temporary file exists,
// so that none ends the program with the file left behind; a stop signal
// is then served by the key wait as usual.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &old_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t old_{};
};

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string ChangeTestPath(const ConfigState& s) { return DirectoryOf(RecordWritePath(s)) + kChangeTestFileName; }

// A regular file of that name (not a directory or a link) is removed.
void RemoveTemporary(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
}

bool WriteNew(const std::string& path, std::string_view bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += size_t(n);
        else if (n < 0 && errno == EINTR) continue;
        else ok = false;
    }
    if (close(fd) != 0) ok = false;
    return ok;
}

std::string Start(const std::string& path) {
    try {
        return ReadFileStart(path, kConfigRecordSize);
    } catch (const RunError&) {
        return std::string();
    }
}

// The record as this program writes it: the bytes behind each text's length
// (left by other writers) are not part of the text and count as zeros.
std::string SignificantBytes(const std::string& record) {
    if (record.size() != kConfigRecordSize) return record;
    ConfigBytes bytes;
    std::copy(record.begin(), record.end(), bytes.begin());
    const ConfigBytes clean = EncodeConfigRecord(DecodeConfigRecord(bytes));
    return std::string(clean.begin(), clean.end());
}

void ShowSaveError(ConfigState& s, const std::string& path) {
    // cannot save the configuration file!
    ErrorBox(s, "!היצרוגיפנוקה ץבוק תא רומשל ןתינ אל"_cp862, path);
}

bool Save(ConfigState& s) {
    const std::string path = RecordWritePath(s);
    try {
        SignalsHeld held;
        WriteConfigRecord(path, s.config);
        return true;
    } catch (const RunError&) {
        ShowSaveError(s, path);
        return false;
    }
}

void RunDialog(ConfigState& s, int choice) {
    switch (choice) {
        case 1: MarginsDialog(s); break;
        case 2: ColoursDialog(s); break;
        case 3: GeneralDialog(s); break;
        case 4: EmphasisDialog(s); break;
        default: ImportStringsDialog(s); break;
    }
}

}  // namespace

std::string RecordReadPath(const ConfigState& s) { return ConfigFilePath(s.programDirectory); }
std::string RecordWritePath(const ConfigState& s) { return ConfigWritePath(s.programDirectory); }

bool RecordChanged(ConfigState& s) {
    const ConfigBytes record = EncodeConfigRecord(s.config);
    const std::string_view bytes(reinterpret_cast<const char*>(record.data()), record.size());
    const std::string temporary = ChangeTestPath(s);
    std::string written;
    {
        SignalsHeld held;
        RemoveTemporary(temporary);
        if (WriteNew(temporary, bytes)) written = Start(temporary);
        else written.assign(bytes);  // no temporary file here: the record as it would be written
        RemoveTemporary(temporary);
    }
    const std::string onDisk = SignificantBytes(Start(RecordReadPath(s)));
    return written.size() != kConfigRecordSize || onDisk.size() != kConfigRecordSize || written != onDisk;
}

void RunMainMenu(ConfigState& s) {
    for (;;) {
        RestoreScreen(s);
        s.clockSeconds = -1;  // the restored row holds an old time
        HideCursor(s);
        s.textAttribute = kWindowAttribute;
        DrawConfigBox(s, 22, 8, 57, 20);
        s.textAttribute = kCaptionAttribute;
        PutText(s, " הרוצת "_cp862, 37, 8);  // configuration

        PickMenu menu;
        menu.count = 5;
        menu.column = 26;
        menu.row = 10;
        menu.normalAttribute = kWindowAttribute;
        menu.selectedAttribute = kSelectedAttribute;
        menu.width = 28;
        menu.rowStep = 2;
        menu.start = s.menuChoice;
        menu.entries = {
            "םיילושה ןוויכ "_cp862,               // setting the margins
            "םיעבצה יוניש "_cp862,                // changing the colours
            "םייללכ םינוויכ "_cp862,              // general settings
            "תושגדהה ןוויכ "_cp862,               // setting the emphases
            "םיצבק אוביל תוזורחמ ינוויכ "_cp862,  // setting the strings for importing files
        };
        const int choice = PickList(s, menu, [&s] { return s.ReadKey(); });
        if (choice != 0) {
            s.menuChoice = choice;
            RunDialog(s, choice);
            continue;
        }
        if (!RecordChanged(s)) return;
        // save the configuration you set?
        const int answer = ConfirmBox(s, "?תעבקש היצרוגיפנוקה תא רומשל"_cp862, "", " רושיא "_cp862, true);
        if (answer == 0) return;
        if (answer == 1 && Save(s)) {
            NormalCursor(s);
            return;
        }
        s.menuChoice = 1;
    }
}

int RunConfigMenu(Machine& machine, const std::string& programDirectory, bool startedFromEditor) {
    ConfigState s(machine);
    s.programDirectory = programDirectory;
    s.startedFromEditor = startedFromEditor;
    if (!startedFromEditor) ResetScreenColours(s);
    SaveScreen(s);
    EnableBrightBackground(s);
    HideCursor(s);
    s.config = PrepareConfigFile(programDirectory, true);
    // Left by a run that was killed outright.
    RemoveTemporary(ChangeTestPath(s));
    RunMainMenu(s);
    if (!startedFromEditor) {
        RestoreScreen(s);
        NormalCursor(s);
        EnableBlink(s);
    }
    return 0;
}

}  // namespace qm
