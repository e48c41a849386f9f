/*
 * Checks where the program's files are looked for and where the user's own go, with the program
 * directory first writable and then closed by mode 0555. The closed state is tested under an
 * ordinary user, since root could still write there. Directories are compared as plain strings, so
 * their trailing slashes count.
 */
#include "common/program_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/as_nobody.h"
#include "tests/support/temp_dir.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// The writable and the missing directory come first, while nothing has been created for the user;
// the chmod then turns the choice to the user's directory.
TEST(ProgramFiles, DataDirectoryIsTheProgramDirectoryUnlessItRefusesTheUser) {
    test::TempDir dir(false);
    const std::string program = dir / "bin/", config = dir / "xdg", home = dir / "home";
    fs::create_directories(program);
    fs::create_directories(home);

    // Writable: the DOS layout, nothing created elsewhere.
    EXPECT_EQ(ProgramDataDirectory(program, config.c_str(), home.c_str()), program);
    EXPECT_FALSE(fs::exists(config));
    // A directory that is not there keeps the layout (its errors stay).
    EXPECT_EQ(ProgramDataDirectory(dir / "none/", config.c_str(), home.c_str()), dir / "none/");

    const std::string slashed = config + "/";
    chmod(program.c_str(), 0555);
    // The configuration directory is not on the list because it does not exist until the first row
    // has it created.
    test::AsNobody nobody({dir.path(), program, home});
    ASSERT_TRUE(nobody.ok());
    struct Case {
        const char* what;
        const char* xdg;
        std::string expected;
    } cases[] = {
        {"XDG_CONFIG_HOME", config.c_str(), config + "/quillmaster/"},
        {"XDG_CONFIG_HOME with a slash", slashed.c_str(), config + "/quillmaster/"},
        {"no XDG_CONFIG_HOME", nullptr, home + "/.config/quillmaster/"},
        {"empty XDG_CONFIG_HOME", "", home + "/.config/quillmaster/"},
        {"relative XDG_CONFIG_HOME is ignored", "rel", home + "/.config/quillmaster/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A string cannot be built from a null pointer, hence the check; the call below passes the
        // null on, so that an unset variable stays distinct from an empty one.
        const std::string xdg = c.xdg ? c.xdg : "";
        EXPECT_EQ(ProgramDataDirectory(program, c.xdg ? xdg.c_str() : nullptr, home.c_str()), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected)) << "created on first use";
    }
}

TEST(ProgramFiles, TheUsersOwnCopyComesBeforeTheSharedDefault) {
    test::TempDir dir(false);
    const std::string program = dir / "bin/", config = dir / "xdg";
    fs::create_directories(program);
    fs::create_directories(config + "/quillmaster");
    // FindProgramFile and UserProgramFile get no configuration path as an argument, so the test
    // names it through the environment.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    dir.Write("bin/qmaster.tpl", "shared");
    chmod(program.c_str(), 0555);
    test::AsNobody nobody({dir.path(), program, config, config + "/quillmaster"});
    ASSERT_TRUE(nobody.ok());

    const std::string own = config + "/quillmaster/QMaster.Tpl";
    // A file that exists comes back as it is spelled on disk, one that does not as it was asked
    // for.
    EXPECT_EQ(FindProgramFile(program, "QMaster.Tpl"), program + "qmaster.tpl") << "the shared default, any case";
    EXPECT_EQ(FindProgramFile(program, "QMaster.Cfg"), config + "/quillmaster/QMaster.Cfg") << "neither: where it goes";
    // The user's path is given although only the shared file exists, so a save never aims at the
    // shared one.
    EXPECT_EQ(UserProgramFile(program, "QMaster.Tpl"), own);
    // Written only now, because from here on the user's copy hides the shared one.
    dir.Write("xdg/quillmaster/QMASTER.TPL", "mine");
    EXPECT_EQ(FindProgramFile(program, "QMaster.Tpl"), config + "/quillmaster/QMASTER.TPL");
}

}  // namespace
}  // namespace qm
