// The shell, the outside program and printing with the real programs in
// tmux, the editor started as a mail reader starts it: the message's full
// path, from another directory.
#include <gtest/gtest.h>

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

const std::string kMessage =
    "Hello world\n"
    "\n"
    "--- GoldED+/LNX 1.1.5\n"
    " * Origin: lab (2:403/1)\n";

struct Session : ReaderSession {
    Session(const std::string& messageName, const ConfigRecord& record) : ReaderSession(kMessage, messageName) {
        Record(record);
    }
    void Start() {
        Tmux::Options o;
        o.env = {"-COMSPEC", "PS1=$ "};
        ReaderSession::Start("", o);
    }
};

TEST(OutsideSession, AltRRunsTheCommandOnTheMessageAndShowsTheChange) {
    ConfigRecord r = DefaultConfigRecord();
    // @F stands for the message's file name. It has no quotes here, so the name must reach sed as
    // one word without the command's help.
    r.externalCommand = "sed -i s/Hello/Howdy/ @F";
    // A name with a blank and a ";": the part after it is no command.
    Session s("my reply;touch pwned", r);
    s.Start();
    ASSERT_TRUE(s.tmux->WaitForText("Hello world", 3000)) << s.tmux->Capture() << ReadWholeFile(s.root / "rc");
    s.tmux->SendKeys({"M-r"});
    // sed changes the file, not the text in the editor, so this appears only once the editor has
    // read the file again.
    ASSERT_TRUE(s.tmux->WaitForText("Howdy world")) << s.tmux->Capture();
    // A touch run from the name would leave its file in the directory the command ran in, so each
    // candidate is searched.
    for (const std::string& d : {s.work, s.other, s.bin})
        EXPECT_FALSE(fs::exists(d + "/pwned")) << d;
    EXPECT_FALSE(fs::exists(s.other + "/QMaster.Del"));
    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Message(), "\x01XID: Quillmaster v" QM_VERSION "\nHowdy world\n\n--- Quillmaster v" QM_VERSION "\n * Origin: lab (2:403/1)\n");
}

TEST(OutsideSession, AltRGivesTheNameThroughTheEnvironmentInsideACommandsSubstitution) {
    ConfigRecord r = DefaultConfigRecord();
    // The inner shell prints the name and the outer double quotes keep its blanks in one argument.
    // The result of a substitution is not expanded again; the name pasted in as plain text would
    // be, and its own $( ) would run.
    r.externalCommand = "sed -i s/Hello/Howdy/ \"$(printf %s @F)\"";
    Session s("$(touch pwned) `touch pwned` reply", r);
    s.Start();
    ASSERT_TRUE(s.tmux->WaitForText("Hello world", 3000)) << s.tmux->Capture() << ReadWholeFile(s.root / "rc");
    s.tmux->SendKeys({"M-r"});
    ASSERT_TRUE(s.tmux->WaitForText("Howdy world")) << s.tmux->Capture();
    for (const std::string& d : {s.work, s.other, s.bin})
        EXPECT_FALSE(fs::exists(d + "/pwned")) << d;
    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_NE(s.Message().find("Howdy world"), std::string::npos);
}

TEST(OutsideSession, AltDOpensAShellAndTheTextComesBackIntact) {
    Session s("golded.msg", DefaultConfigRecord());
    s.Start();
    ASSERT_TRUE(s.tmux->WaitForText("Hello world"));
    s.tmux->SendKeys({"M-d"});
    // The notice has to be up before anything is typed, or the command line would go to the editor
    // as text.
    ASSERT_TRUE(s.tmux->WaitForText("EXIT בותכ")) << s.tmux->Capture();
    // The shell runs in the editor's directory beside the side files.
    s.tmux->SendLiteral("pwd > where; ls QMaster.* > listing; exit");
    s.tmux->SendKeys({"Enter"});
    ASSERT_TRUE(s.tmux->WaitForText("Origin: lab")) << s.tmux->Capture();
    // canonical() resolves symbolic links in the temporary path, to match a pwd that prints the
    // resolved name.
    EXPECT_EQ(ReadWholeFile(s.other + "/where"), fs::canonical(s.other).string() + "\n");
    // The shell sorts what the pattern matches, and ls writes one name to a line when its output
    // is a file. The three side files exist only while the shell is open: the next check finds
    // them gone.
    EXPECT_EQ(ReadWholeFile(s.other + "/listing"), "QMaster.Del\nQMaster.Par\nQMaster.Tmp\n");
    for (const char* f : {"QMaster.Tmp", "QMaster.Del", "QMaster.Par"}) EXPECT_FALSE(fs::exists(s.other + "/" + f)) << f;
    const std::vector<std::string> rows = s.tmux->Lines();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(rows[2].substr(0, 11), "Hello world");
    EXPECT_EQ(rows[5].substr(0, 24), " * Origin: lab (2:403/1)");
    s.tmux->SendKeys({"Escape"});
    EXPECT_EQ(s.ExitCode(), 1);  // nothing was changed or saved
    EXPECT_EQ(s.Message(), kMessage);
}

TEST(OutsideSession, PrintingGoesToTheSpoolerAsOneJob) {
    struct Case {
        const char* what;
        std::string lp;
        bool fails;
    };
    for (const Case& c : std::vector<Case>{{"spooler takes the job", "cat > \"$JOB\"", false},
                                          {"spooler refuses it", "cat > \"$JOB\"; exit 1", true}}) {
        ConfigRecord r = DefaultConfigRecord();
        // With 0 lines to a page the job expected below is the text lines alone, with no page
        // break among them.
        r.linesPerPage = 0;
        Session s("golded.msg", r);
        const std::string job = s.root / "job";
        s.Tool("lp", "JOB=" + Tmux::Quote(job) + "\n" + c.lp);
        s.Start();
        ASSERT_TRUE(s.tmux->WaitForText("Hello world")) << c.what;
        s.tmux->SendKeys({"C-p"});
        ASSERT_TRUE(s.tmux->WaitForText("?יחכונה ךמסמה תא סיפדהל")) << c.what << "\n" << s.tmux->Capture();
        s.tmux->SendKeys({"Enter"});
        // The redirection creates the file before cat has written to it, so its existence proves
        // nothing about the contents; those are polled for further down.
        ASSERT_TRUE(s.WaitForFile(job)) << c.what;
        std::string want;
        for (const char* l : {"Hello world", "", "--- GoldED+/LNX 1.1.5", " * Origin: lab (2:403/1)"}) {
            std::string line = l;
            line.resize(80, ' ');
            want += line + "\r\n";
        }
        if (c.fails) {
            EXPECT_TRUE(s.tmux->WaitForText(".הלשכנ הספדהה")) << c.what << "\n" << s.tmux->Capture();
            s.tmux->SendKeys({"Enter"});
        }
        EXPECT_TRUE(s.tmux->WaitFor([&](const std::string&) { return ReadWholeFile(job) == want; })) << c.what;
        // The printing notice must be gone before Escape is sent, so that the key reaches the text
        // and leaves the editor.
        EXPECT_TRUE(s.tmux->WaitFor([](const std::string& screen) { return screen.find("סיפדמ") == std::string::npos; }))
            << c.what;
        s.tmux->SendKeys({"Escape"});
        EXPECT_EQ(s.ExitCode(), 1) << c.what;
    }
}

TEST(OutsideSession, AltHOnATerminalKeepsTheSwitchAndSaysSoOnce) {
    Session s("golded.msg", DefaultConfigRecord());
    // The font file is present, so a missing file cannot be the reason for the box.
    std::ofstream(s.bin + "/HandFont.Bin", std::ios::binary) << std::string(4096, '\x18');
    s.Start();
    ASSERT_TRUE(s.tmux->WaitForText("Hello world"));
    s.tmux->SendKeys({"M-h"});
    ASSERT_TRUE(s.tmux->WaitForText(".ולשמ םינפוג ןעוט וניא הזה ףוסמה")) << s.tmux->Capture();
    s.tmux->SendKeys({"Enter"});
    ASSERT_TRUE(s.tmux->WaitFor([](const std::string& screen) { return screen.find("ףוסמה") == std::string::npos; }));
    // The switch is stored in the record although this terminal cannot show the font.
    EXPECT_EQ(ReadConfigRecord(s.bin + "/QMaster.Cfg").handwritingFont, 1);
    s.tmux->SendKeys({"M-h"});
    // Two more presses turn the switch off and on again, which is why the record must hold 1 at
    // the end. Neither may bring the box back.
    s.tmux->SendKeys({"M-h"});
    s.tmux->SendLiteral("x");  // typed: no box is waiting for a key
    // The star marks a changed text, so the x was typed into the message and not taken by a box.
    // It is also why F12 asks before leaving.
    ASSERT_TRUE(s.tmux->WaitForText("*GOLDED.MSG")) << s.tmux->Capture();
    EXPECT_EQ(s.tmux->Capture().find("ףוסמה"), std::string::npos);
    EXPECT_EQ(ReadConfigRecord(s.bin + "/QMaster.Cfg").handwritingFont, 1);
    s.tmux->SendKeys({"F12"});
    ASSERT_TRUE(s.tmux->WaitForText("?הרימש אלל תאצל"));
    s.tmux->SendLiteral("y");
    EXPECT_EQ(s.ExitCode(), 1);
}

}  // namespace
}  // namespace qm::test
