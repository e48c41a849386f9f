/*
 * Checks how the configuration program finds, creates or upgrades its record at the start, and
 * which codes its UPD command ends with. PrepareConfigFile and RunConfigProgram are called
 * directly first, also with a program directory the user may not write. The last test runs a copy
 * of the built qmconfig as a separate process, so it needs that binary.
 */
#include "config/config_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/config_record.h"
#include "config/config_upgrade.h"
#include "tests/support/as_nobody.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

std::string Bytes(const ConfigRecord& r) {
    ConfigBytes b = EncodeConfigRecord(r);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

TEST(ConfigProgramStart, CreatesUpgradesOrReadsTheFile) {
    test::TempDir dir;
    const std::string program = dir.path() + "/";

    // Missing: created, and the defaults are the record in force.
    EXPECT_EQ(PrepareConfigFile(program, true), DefaultConfigRecord());
    EXPECT_EQ(dir.Read("QMaster.Cfg"), Bytes(DefaultConfigRecord()));

    // Present: read as it is; found without regard to case.
    ConfigRecord mine = DefaultConfigRecord();
    mine.hebrewRightMargin = 70;
    // The file made by the first call has to go, or the exact name would still exist beside the
    // lower-case one.
    std::filesystem::remove(dir / "QMaster.Cfg");
    dir.Write("qmaster.cfg", Bytes(mine));
    EXPECT_EQ(PrepareConfigFile(program, true), mine);
    EXPECT_FALSE(dir.Exists("QMaster.Cfg")) << "no second file beside it";

    // Older layout: upgraded in place, then read.
    dir.Write("qmaster.cfg", Bytes(mine).substr(0, 674));
    EXPECT_EQ(PrepareConfigFile(program, true), mine);
    EXPECT_EQ(dir.Read("qmaster.cfg").size(), 839u);
}

// A program directory the user may not write: the shared record is read as
// it is and upgraded, or created, as the user's own copy.
TEST(ConfigProgramStart, ASharedProgramDirectoryLeavesItsRecordAlone) {
    test::TempDir dir(false);
    const std::string program = dir / "bin/", own = dir / "xdg/quillmaster/QMaster.Cfg";
    std::filesystem::create_directories(program);
    setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
    ConfigRecord shared = DefaultConfigRecord();
    // A value other than the default shows that the user's copy was made from the shared record.
    shared.hebrewRightMargin = 70;
    const std::string old = Bytes(shared).substr(0, 674);
    dir.Write("bin/QMaster.Cfg", old);
    chmod(program.c_str(), 0555);
    test::AsNobody nobody({dir.path(), program, program + "QMaster.Cfg"});
    ASSERT_TRUE(nobody.ok());

    EXPECT_EQ(PrepareConfigFile(program, true), shared);
    EXPECT_EQ(dir.Read("bin/QMaster.Cfg"), old);
    EXPECT_EQ(dir.Read("xdg/quillmaster/QMaster.Cfg"), Bytes(shared));
    EXPECT_EQ(ConfigFilePath(program), own);

    // With the user's copy gone, UPD has to start from the shared record again.
    std::filesystem::remove(own);
    EXPECT_EQ(RunConfigProgram({"UPD"}, program), 1);
    EXPECT_EQ(dir.Read("xdg/quillmaster/QMaster.Cfg"), Bytes(shared));
    EXPECT_EQ(dir.Read("bin/QMaster.Cfg"), old);
}

TEST(ConfigProgramStart, UpdateEndsWithOneAndErrorsWithTheirNumber) {
    test::TempDir dir;
    // A finished update ends with 1. Below, a program directory that does not exist gives 2, and a
    // directory standing where the record belongs gives 5.
    EXPECT_EQ(RunConfigProgram({"UPD"}, dir.path() + "/"), 1);
    EXPECT_EQ(dir.Read("QMaster.Cfg"), Bytes(DefaultConfigRecord()));
    EXPECT_EQ(RunConfigProgram({"UPD"}, dir.path() + "/missing/"), 2);
    mkdir((dir / "sub").c_str(), 0755);
    mkdir((dir / "sub/QMaster.Cfg").c_str(), 0755);
    EXPECT_EQ(RunConfigProgram({"UPD"}, dir.path() + "/sub/"), 5);
}

// Runs a copy of qmconfig installed in `programDir` from `cwd`, detached
// from any terminal; returns its exit code.
int RunInstalled(const std::string& programDir, const std::string& cwd, const char* arg) {
    std::string exe = programDir + "/qmconfig";
    pid_t pid = fork();
    if (pid == 0) {
        // A forked child is no process group leader, so setsid can give it a new session without a
        // controlling terminal.
        setsid();
        // The directory changes before execl, so a relative programDir would be looked up under
        // cwd.
        if (chdir(cwd.c_str()) != 0) _exit(127);
        execl(exe.c_str(), exe.c_str(), arg, static_cast<char*>(nullptr));
        // _exit skips the exit handlers and buffered output inherited from the test; 127 marks a
        // start that failed.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ConfigProgramProcess, UpdateWorksOnTheProgramDirectory) {
    const std::string built = QM_BIN_DIR "/qmconfig";
    ASSERT_TRUE(std::filesystem::exists(built)) << "build the qmconfig target before this test";
    test::TempDir install(false), work(false);
    std::filesystem::copy_file(built, install / "qmconfig");

    std::string old32 = {60, 5, 2, 70, 'Q', char(0xFF), 0};
    old32.resize(32, '\0');
    std::string upgraded32;
    {
        test::TempDir scratch(false);
        scratch.Write("QMaster.Cfg", old32);
        // The expected bytes come from the same conversion, so the process run checks where and
        // when it is applied, not its values.
        UpgradeConfig(scratch / "QMaster.Cfg");
        upgraded32 = scratch.Read("QMaster.Cfg");
    }
    const std::string present(839, char(0xEE));

    struct Case {
        const char* what;
        bool exists;
        std::string before, after;
    } cases[] = {
        {"missing", false, "", Bytes(DefaultConfigRecord())},
        {"older layout", true, old32, upgraded32},
        {"unknown size", true, "x", Bytes(DefaultConfigRecord())},
        {"present layout", true, present, present},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left; remove does not throw when there is no such file.
        std::filesystem::remove(install / "QMaster.Cfg");
        if (c.exists) install.Write("QMaster.Cfg", c.before);
        EXPECT_EQ(RunInstalled(install.path(), work.path(), "UPD"), 1);
        EXPECT_EQ(install.Read("QMaster.Cfg"), c.after);
    }
    EXPECT_TRUE(std::filesystem::is_empty(work.path())) << "nothing written to the current directory";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(install.path()), {}), 2)
        << "only the program and its record";
}

}  // namespace
}  // namespace qm
