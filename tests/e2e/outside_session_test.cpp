// The shell, the outside program and printing with the real programs in
// tmux, the editor started as a mail reader starts it: the message's full
// path, from another directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "common/config_record.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

const std::string kMessage =
    "Hello world\n"
    "\n"
    "--- GoldED+/LNX 1.1.5\n"
    " * Origin: lab (2:403/1)\n";

// bin/ the programs and their record, work/ the message, other/ the current
// directory, tools/ stand-ins put first on PATH.
struct Session {
    Session(const std::string& messageName, const ConfigRecord& record)
        : root(false), bin(root / "bin"), work(root / "work"), other(root / "other"), tools(root / "tools"),
          message(work + "/" + messageName) {
        for (const std::string& d : {bin, work, other, tools}) fs::create_directories(d);
        for (const char* p : {"qmaster", "qmconfig"}) fs::copy_file(std::string(QM_BIN_DIR) + "/" + p, bin + "/" + p);
        WriteConfigRecord(bin + "/QMaster.Cfg", record);
        std::ofstream(message, std::ios::binary) << kMessage;
    }
    // A stand-in program on PATH: a shell script.
    void Tool(const std::string& name, const std::string& script) const {
        const std::string path = tools + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    void Start() {
        Tmux::Options o;
        o.directory = other;
        const char* path = getenv("PATH");
        o.env = {"-COMSPEC", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "SHELL=/bin/sh", "PS1=$ ",
                 "PATH=" + tools + ":" + (path ? path : "/usr/bin:/bin")};
        const std::string run = Tmux::Quote(bin + "/qmaster") + " " + Tmux::Quote(message) + "; echo $? > " +
                                Tmux::Quote(root / "rc");
        tmux = std::make_unique<Tmux>("sh -c " + Tmux::Quote(run), o);
    }
    int ExitCode() const {
        for (int i = 0; i < 250; ++i) {
            const std::string rc = ReadFile(root / "rc");
            if (!rc.empty() && rc.back() == '\n') return std::stoi(rc);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    std::string Message() const { return ReadFile(message); }
    bool WaitForFile(const std::string& path) const {
        for (int i = 0; i < 500; ++i) {
            if (fs::exists(path)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    TempDir root;
    std::string bin, work, other, tools, message;
    std::unique_ptr<Tmux> tmux;
};

TEST(OutsideSession, AltRRunsTheCommandOnTheMessageAndShowsTheChange) {
    ConfigRecord r = DefaultConfigRecord();
    r.externalCommand = "sed -i s/Hello/Howdy/ @F";
    // A name with a blank and a ";": the part after it is no command.
    Session s("my reply;touch pwned", r);
    s.Start();
    ASSERT_TRUE(s.tmux->WaitForText("Hello world", 3000)) << s.tmux->Capture() << ReadFile(s.root / "rc");
    s.tmux->SendKeys({"M-r"});
    ASSERT_TRUE(s.tmux->WaitForText("Howdy world")) << s.tmux->Capture();
    for (const std::string& d : {s.work, s.other, s.bin})
        EXPECT_FALSE(fs::exists(d + "/pwned")) << d;
    EXPECT_FALSE(fs::exists(s.other + "/QMaster.Del"));
    s.tmux->SendKeys({"F10"});
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Message(), "\x01XID: Quillmaster v1.32\nHowdy world\n\n--- Quillmaster v1.32\n * Origin: lab (2:403/1)");
}

TEST(OutsideSession, AltDOpensAShellAndTheTextComesBackIntact) {
    Session s("golded.msg", DefaultConfigRecord());
    s.Start();
    ASSERT_TRUE(s.tmux->WaitForText("Hello world"));
    s.tmux->SendKeys({"M-d"});
    ASSERT_TRUE(s.tmux->WaitForText("EXIT בותכ")) << s.tmux->Capture();
    // The shell runs in the editor's directory beside the side files.
    s.tmux->SendLiteral("pwd > where; ls QMaster.* > listing; exit");
    s.tmux->SendKeys({"Enter"});
    ASSERT_TRUE(s.tmux->WaitForText("Origin: lab")) << s.tmux->Capture();
    EXPECT_EQ(ReadFile(s.other + "/where"), fs::canonical(s.other).string() + "\n");
    EXPECT_EQ(ReadFile(s.other + "/listing"), "QMaster.Del\nQMaster.Par\nQMaster.Tmp\n");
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
        r.linesPerPage = 0;
        Session s("golded.msg", r);
        const std::string job = s.root / "job";
        s.Tool("lp", "JOB=" + Tmux::Quote(job) + "\n" + c.lp);
        s.Start();
        ASSERT_TRUE(s.tmux->WaitForText("Hello world")) << c.what;
        s.tmux->SendKeys({"C-p"});
        ASSERT_TRUE(s.tmux->WaitForText("?יחכונה ךמסמה תא סיפדהל")) << c.what << "\n" << s.tmux->Capture();
        s.tmux->SendKeys({"Enter"});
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
        EXPECT_TRUE(s.tmux->WaitFor([&](const std::string&) { return ReadFile(job) == want; })) << c.what;
        EXPECT_TRUE(s.tmux->WaitFor([](const std::string& screen) { return screen.find("סיפדמ") == std::string::npos; }))
            << c.what;
        s.tmux->SendKeys({"Escape"});
        EXPECT_EQ(s.ExitCode(), 1) << c.what;
    }
}

TEST(OutsideSession, AltHOnATerminalKeepsTheSwitchAndSaysSoOnce) {
    Session s("golded.msg", DefaultConfigRecord());
    std::ofstream(s.bin + "/HandFont.Bin", std::ios::binary) << std::string(4096, '\x18');
    s.Start();
    ASSERT_TRUE(s.tmux->WaitForText("Hello world"));
    s.tmux->SendKeys({"M-h"});
    ASSERT_TRUE(s.tmux->WaitForText(".ולשמ םינפוג ןעוט וניא הזה ףוסמה")) << s.tmux->Capture();
    s.tmux->SendKeys({"Enter"});
    ASSERT_TRUE(s.tmux->WaitFor([](const std::string& screen) { return screen.find("ףוסמה") == std::string::npos; }));
    EXPECT_EQ(ReadConfigRecord(s.bin + "/QMaster.Cfg").handwritingFont, 1);
    s.tmux->SendKeys({"M-h"});
    s.tmux->SendKeys({"M-h"});
    s.tmux->SendLiteral("x");  // typed: no box is waiting for a key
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
