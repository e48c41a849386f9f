// The editor as its callers start it: GoldED+ runs its EDITOR line through
// the shell from its own directory with the absolute path of golded.msg; a
// user runs an installed copy. The real programs in tmux; where a test needs
// a directory or file the user may not write and the suite runs as root, the
// editor runs as user nobody.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/version.h"
#include "tests/support/reader_session.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

const std::string kFixture = GoldedFixturePath("reply-hardlines-no.msg");
constexpr uid_t kNobody = 65534;

// work/ is GoldED+'s directory with the message, other/ is where the caller
// stands.
struct Caller : ReaderSession {
    explicit Caller(bool asUser = false, const std::string& messageName = "golded.msg")
        : ReaderSession(ReadWholeFile(kFixture), messageName), original(ReadWholeFile(kFixture)),
          asNobody(asUser && geteuid() == 0) {}
    // Everything made so far belongs to nobody, so that only mode bits decide.
    void HandToTheUser() const {
        if (!asNobody) return;
        for (auto& e : fs::recursive_directory_iterator(root.path())) (void)!chown(e.path().c_str(), kNobody, kNobody);
        (void)!chown(root.path().c_str(), kNobody, kNobody);
    }
    void Start(const std::string& directory, const std::string& arguments, std::vector<std::string> env = {},
               const std::string& program = "") {
        Tmux::Options o;
        o.directory = directory;
        o.env = std::move(env);
        const std::string user = asNobody ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
        Run(user + Tmux::Quote(program.empty() ? bin + "/qmaster" : program) + " " + arguments, o);
    }
    // The fixture as the writer gives it back with `typed` put in front of
    // line `line`: the identification line, our tearline, the last line ended as GoldED+ ended it.
    std::string Expected(int line, const std::string& typed) const {
        std::vector<std::string> lines = Tmux::SplitLf(original);
        std::string& l = lines[size_t(line - 1)];
        l = typed + l;
        l.erase(l.find_last_not_of(' ') + 1);
        lines[20] = "--- Quillmaster v" QM_VERSION;
        std::string want = "\x01XID: Quillmaster v" QM_VERSION "\n";
        for (size_t i = 0; i < lines.size(); ++i) want += lines[i] + "\n";
        return want;
    }

    std::string original;
    bool asNobody;
};

// Each way of starting: the line typed in English lands on the start line,
// F10 writes the message file itself and ends with 0.
TEST(CallerSession, EachWayOfStartingEditsAndSavesTheMessageFile) {
    struct Case {
        const char* what;
        const char* name;       // of the message file in GoldED+'s directory
        bool fromMailDirectory; // else from another directory
        std::string arguments;  // @file stands for the message file's path
        int line;               // where the typed text lands
    } cases[] = {
        {"an absolute path from another directory, /E after it", "golded.msg", false, "@file /E", 1},
        {"switches before the name", "golded.msg", false, "/e /M @file", 1},
        {"GoldED+'s +@line", "golded.msg", false, "/E @file +18", 18},
        {"+N before the name", "golded.msg", false, "+2 /E @file", 2},
        {"a name with blanks", "my reply.msg", false, "/E @file", 1},
        {"-- before a name that begins with a dash", "-reply.msg", true, "/E +3 -- -reply.msg", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Caller s(false, c.name);
        std::string args = c.arguments;
        if (size_t at = args.find("@file"); at != std::string::npos) args.replace(at, 5, Tmux::Quote(s.messagePath));
        s.Start(c.fromMailDirectory ? s.work : s.other, args);
        ASSERT_TRUE(s.tmux->WaitForText("Hello Avi!")) << s.tmux->Capture();
        ASSERT_TRUE(s.tmux->WaitForText("[Eng]"));
        s.tmux->SendLiteral("Typed ");
        ASSERT_TRUE(s.tmux->WaitForText("Typed "));
        s.tmux->SendKeys({"F10"});
        EXPECT_EQ(s.ExitCode(), 0);
        EXPECT_EQ(s.Message(), s.Expected(c.line, "Typed "));
        EXPECT_TRUE(fs::is_empty(s.other)) << "nothing left in the caller's directory";
    }
}

// The usage, the version and a bad option answer at once, touching nothing.
TEST(CallerSession, OptionsThatAnswerWithoutEditing) {
    struct Case {
        std::string arguments;
        int code;
        std::string shown;
    } cases[] = {
        {"--version", 0, "Quillmaster " QM_VERSION},
        {"--help @file", 1, "+N             start on line N"},
        {"-x @file", 1, "qmaster: unknown option '-x'; see 'qmaster --help'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Caller s;
        std::string args = c.arguments;
        if (size_t at = args.find("@file"); at != std::string::npos) args.replace(at, 5, Tmux::Quote(s.messagePath));
        s.Start(s.other, args + " >" + Tmux::Quote(s.root / "out") + " 2>&1");
        EXPECT_EQ(s.ExitCode(), c.code);
        EXPECT_NE(ReadWholeFile(s.root / "out").find(c.shown), std::string::npos) << ReadWholeFile(s.root / "out");
        EXPECT_EQ(s.Message(), s.original);
        EXPECT_FALSE(fs::exists(s.bin + "/QMaster.Cfg")) << "nothing was started";
    }
}

// SIGHUP while the caller's directory refuses files: the text goes to the
// message file's directory under a free name, as private as the message;
// the message stays as it was.
TEST(CallerSession, HangupInAnUnwritableDirectoryStillRescues) {
    Caller s(true);
    s.HandToTheUser();
    chmod(s.other.c_str(), 0555);
    chmod(s.messagePath.c_str(), 0600);
    s.Start(s.other, "/E " + Tmux::Quote(s.messagePath));
    ASSERT_TRUE(s.tmux->WaitForText("Hello Avi!")) << s.tmux->Capture();
    s.tmux->SendLiteral("Rescued ");
    ASSERT_TRUE(s.tmux->WaitForText("Rescued "));
    const int pid = s.ProgramPid();
    ASSERT_GT(pid, 1);
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    EXPECT_EQ(s.ExitCode(), 1) << "the message file was not written";
    EXPECT_EQ(s.Message(), s.original);
    const std::string rescue = ReadWholeFile(s.work + "/GOLDED-1.MSG");
    EXPECT_NE(rescue.find("Rescued\nHello Avi!\n"), std::string::npos) << rescue;
    struct stat st {};
    ASSERT_EQ(stat((s.work + "/GOLDED-1.MSG").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(fs::is_empty(s.other));
}

// The exit code tells the caller whether its own file was written, whatever
// name the document carries after F2.
TEST(CallerSession, ExitCodeIsAboutTheCallersFile) {
    struct Case {
        const char* what;
        bool savedFirst;  // F11 before F2
        bool sameName;    // F2 keeps the proposed name (and confirms replacing)
        int code;
    } cases[] = {
        {"F2 to another name, then F10", false, false, 1},
        {"F2 to the caller's own name, then F10", false, true, 0},
        {"F11, then F2 to another name, then F10", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Caller s;
        const std::string copy = s.work + "/copy.msg";
        s.Start(s.other, "/E " + Tmux::Quote(s.messagePath));
        ASSERT_TRUE(s.tmux->WaitForText("Hello Avi!")) << s.tmux->Capture();
        s.tmux->SendLiteral("Copy ");
        ASSERT_TRUE(s.tmux->WaitForText("Copy "));
        if (c.savedFirst) s.tmux->SendKeys({"F11"});
        s.tmux->SendKeys({"F2"});
        ASSERT_TRUE(s.tmux->WaitForText(s.messagePath)) << s.tmux->Capture();
        if (!c.sameName) s.tmux->SendLiteral(copy);
        s.tmux->SendKeys({"Enter"});
        if (c.sameName) {
            ASSERT_TRUE(s.tmux->WaitForText("םייק רבכ ץבוקה")) << s.tmux->Capture();  // the file exists already
            s.tmux->SendKeys({"y"});
        } else {
            ASSERT_TRUE(s.WaitForFile(copy));
        }
        ASSERT_TRUE(s.tmux->WaitFor([](const std::string& screen) { return screen.find("הרימש") == std::string::npos; }))
            << s.tmux->Capture();
        s.tmux->SendKeys({"F10"});
        EXPECT_EQ(s.ExitCode(), c.code);
        EXPECT_EQ(s.Message() == s.original, c.code == 1);
        if (!c.sameName) {
            EXPECT_EQ(ReadWholeFile(copy), s.Expected(1, "Copy "));
        }
    }
}

// GoldED+ takes the reply as written only when the file's time changed in
// its 2-second steps, and reads the last line up to its line end: a reply
// saved at once moves on a step; a file the editor creates ends its line.
TEST(CallerSession, AReplySavedAtOnceIsSeenAsWritten) {
    for (bool exists : {true, false}) {
        SCOPED_TRACE(exists);
        Caller s;
        struct stat before {};
        if (!exists) fs::remove(s.messagePath);
        else ASSERT_EQ(stat(s.messagePath.c_str(), &before), 0);
        s.Start(s.other, "/E " + Tmux::Quote(s.messagePath));
        ASSERT_TRUE(s.tmux->WaitForText("[Eng]")) << s.tmux->Capture();
        s.tmux->SendLiteral("Thanks");
        ASSERT_TRUE(s.tmux->WaitForText("Thanks"));
        s.tmux->SendKeys({"F10"});
        EXPECT_EQ(s.ExitCode(), 0);
        struct stat after {};
        ASSERT_EQ(stat(s.messagePath.c_str(), &after), 0);
        if (exists) {
            EXPECT_GT(after.st_mtim.tv_sec / 2, before.st_mtim.tv_sec / 2);
            EXPECT_EQ(s.Message(), s.Expected(1, "Thanks"));
        } else {
            EXPECT_EQ(s.Message(), "Thanks\n");
        }
    }
}

// A closed terminal leaves a copy only of a text the message file does not
// hold: an untouched reply leaves nothing in GoldED+'s or the caller's directory.
TEST(CallerSession, HangupOfAnUntouchedReplyLeavesNoCopy) {
    Caller s;
    s.Start(s.other, "/E " + Tmux::Quote(s.messagePath) + " 2>" + Tmux::Quote(s.root / "err"));
    ASSERT_TRUE(s.tmux->WaitForText("Hello Avi!")) << s.tmux->Capture();
    const int pid = s.ProgramPid();
    ASSERT_GT(pid, 1);
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    EXPECT_EQ(s.ExitCode(), 1);
    EXPECT_EQ(s.Message(), s.original);
    EXPECT_TRUE(fs::is_empty(s.other));
    std::vector<std::string> work;
    for (auto& e : fs::directory_iterator(s.work)) work.push_back(e.path().filename());
    EXPECT_EQ(work, std::vector<std::string>{"golded.msg"});
    EXPECT_EQ(ReadWholeFile(s.root / "err"), "");
}

// No directory takes the copy: the text is lost, and standard error says so
// in one line rather than naming a copy that was never written.
TEST(CallerSession, HangupWithNowhereToRescueSaysSo) {
    Caller s(true);
    const std::string tmp = s.root / "tmp", xdg = s.root / "xdg";
    fs::create_directories(tmp);
    fs::create_directories(xdg);
    s.Record(DefaultConfigRecord());
    s.HandToTheUser();
    for (const std::string& d : {s.other, s.work, s.bin, tmp, xdg}) chmod(d.c_str(), 0555);
    s.Start(s.other, "/E " + Tmux::Quote(s.messagePath) + " 2>" + Tmux::Quote(s.root / "err"),
            {"TMPDIR=" + tmp, "XDG_CONFIG_HOME=" + xdg});
    ASSERT_TRUE(s.tmux->WaitForText("Hello Avi!")) << s.tmux->Capture();
    s.tmux->SendLiteral("Lost ");
    ASSERT_TRUE(s.tmux->WaitForText("Lost "));
    const int pid = s.ProgramPid();
    ASSERT_GT(pid, 1);
    ASSERT_EQ(kill(pid, SIGHUP), 0);
    EXPECT_EQ(s.ExitCode(), 1);
    EXPECT_EQ(s.Message(), s.original);
    EXPECT_EQ(ReadWholeFile(s.root / "err"),
              "qmaster: the text could not be saved: no directory took a copy (full or not writable); the message "
              "file was not written.\n");
}

// A record the user may not write: Ctrl+V shows the error box, the ruler
// changes for this run and the editor goes on to save the message.
TEST(CallerSession, ReadOnlyRecordAndCtrlVLeaveTheEditorRunning) {
    Caller s(true);
    const ConfigBytes defaults = EncodeConfigRecord(DefaultConfigRecord());
    const std::string record(reinterpret_cast<const char*>(defaults.data()), defaults.size());
    std::ofstream(s.bin + "/QMaster.Cfg", std::ios::binary) << record;
    s.HandToTheUser();
    chmod((s.bin + "/QMaster.Cfg").c_str(), 0444);
    s.Start(s.other, Tmux::Quote(s.messagePath) + " /E");
    ASSERT_TRUE(s.tmux->WaitForText("Hello Avi!")) << s.tmux->Capture();
    s.tmux->SendKeys({"C-v"});
    ASSERT_TRUE(s.tmux->WaitForText("QMaster.Cfg")) << s.tmux->Capture();
    s.tmux->SendKeys({"Enter"});
    ASSERT_TRUE(s.tmux->WaitFor([](const std::string& screen) { return screen.find("QMaster.Cfg") == std::string::npos; }));
    EXPECT_TRUE(s.Running());
    s.tmux->SendLiteral("Still ");
    ASSERT_TRUE(s.tmux->WaitForText("Still"));
    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Message(), s.Expected(1, "Still "));
    EXPECT_EQ(ReadWholeFile(s.bin + "/QMaster.Cfg"), record);
}

// Installed with cmake into a prefix the user may not write: the record is
// made in the user's directory on the first start, a saved switch goes there,
// and nothing is written beside the programs.
TEST(CallerSession, InstalledReadOnlyTheRecordLivesWithTheUser) {
    Caller s(true);
    const std::string prefix = s.root / "prefix", home = s.root / "home";
    const std::string install = "cmake --install " + Tmux::Quote(QM_BIN_DIR) + " --prefix " + Tmux::Quote(prefix) +
                                " >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0);
    for (const char* p : {"qmaster", "qmconfig", "qmkeys"}) ASSERT_TRUE(fs::exists(prefix + "/bin/" + p)) << p;
    fs::create_directories(home);
    s.HandToTheUser();
    if (s.asNobody) {
        (void)!chown(prefix.c_str(), 0, 0);
        (void)!chown((prefix + "/bin").c_str(), 0, 0);
    }
    chmod((prefix + "/bin").c_str(), 0555);
    s.Start(s.other, "/E " + Tmux::Quote(s.messagePath), {"-XDG_CONFIG_HOME", "HOME=" + home},
            prefix + "/bin/qmaster");
    ASSERT_TRUE(s.tmux->WaitForText("Hello Avi!")) << s.tmux->Capture();
    const std::string own = home + "/.config/quillmaster/QMaster.Cfg";
    EXPECT_EQ(fs::file_size(own), kConfigRecordSize);
    s.tmux->SendKeys({"C-v"});
    ASSERT_TRUE(s.tmux->WaitFor([&](const std::string&) {
        const std::string r = ReadWholeFile(own);
        return r.size() == kConfigRecordSize && r[382] == 0;  // showVerticalRuler saved off
    })) << s.tmux->Capture();
    s.tmux->SendLiteral("Mine ");
    ASSERT_TRUE(s.tmux->WaitForText("Mine"));
    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Message(), s.Expected(1, "Mine "));
    std::vector<std::string> beside;
    for (auto& e : fs::directory_iterator(prefix + "/bin")) beside.push_back(e.path().filename());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(beside, (std::vector<std::string>{"qmaster", "qmconfig", "qmkeys"}));
}

}  // namespace
}  // namespace qm::test
