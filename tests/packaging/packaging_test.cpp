// The manual pages and the Debian package, checked as a user meets them:
// the pages render without a warning and name every switch the usage text
// names; the package holds the programs and pages, its programs run, and
// lintian finds no error in it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>

#include "tests/support/read_file.h"
#include "tests/support/temp_dir.h"

namespace qm::test {
namespace {

// The code stays -1 when the command could not be started or did not end by a normal exit, so
// comparing it with 0 covers those cases too.
struct Output {
    int code = -1;
    std::string out;  // standard output and error together
};

Output Shell(const std::string& command) {
    Output r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // The pipe is read to its end first, so a command with much output cannot block on a full pipe
    // while pclose waits for it.
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// "command -v" is part of the shell itself and exits with 0 only when the tool is found.
bool Have(const std::string& tool) { return Shell("command -v " + tool).code == 0; }

// The build directory holds the programs, their pages under man/ and the setup cpack reads. It
// goes unquoted into shell commands, so it must be free of blanks and shell characters.
const std::string kBin = QM_BIN_DIR;
// Each name serves as program, page and package entry, so one added here is covered by all the
// tests below.
const char* const kPrograms[] = {"qmaster", "qmconfig", "qmkeys"};

// The page as text with its escapes taken out, for finding option names.
std::string PagePlain(const std::string& program) {
    std::string s = ReadWholeFile(kBin + "/man/" + program + ".1");
    // Font changes and zero-width marks go, and the escaped hyphen becomes a plain one:
    // "\fB\-\-help\fR" ends as "--help", the form the usage text has.
    s = std::regex_replace(s, std::regex(R"(\\f[BIRP])"), "");
    s = std::regex_replace(s, std::regex(R"(\\&)"), "");
    s = std::regex_replace(s, std::regex(R"(\\-)"), "-");
    return s;
}

// The switches a usage text names: the words at the start of its lines
// that begin with "/", "-" or "+".
std::set<std::string> UsageSwitches(const std::string& usage) {
    std::set<std::string> found;
    // A switch must follow a blank, a line break, "[", "|" or a comma, so the slash in "and/or" is
    // not taken. "[--file=NAME]" yields "--file=NAME".
    std::regex word(R"((?:^|[\s\[|,])((?:--?|/|\+)[A-Za-z?][A-Za-z0-9?=-]*))");
    // The whole match includes the separator, so only group 1 is kept; the set drops repeats.
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), word); it != std::sregex_iterator(); ++it)
        found.insert((*it)[1]);
    return found;
}

TEST(ManualPages, RenderWithoutAWarning) {
    if (!Have("groff")) GTEST_SKIP() << "groff is not installed";
    for (const char* p : kPrograms) {
        std::string page = kBin + "/man/" + p + ".1";
        // An empty page would pass the groff checks, as it holds nothing to warn about.
        ASSERT_FALSE(ReadWholeFile(page).empty()) << page;
        // With -z groff prints no formatted page, only its messages, so any output at all is a
        // warning or an error.
        Output r = Shell("groff -man -ww -z " + page);
        EXPECT_EQ(r.code, 0) << p;
        EXPECT_EQ(r.out, "") << p;
        // A version mark left unfilled is plain text to groff and would raise no warning.
        EXPECT_EQ(ReadWholeFile(page).find("@QM_VERSION@"), std::string::npos) << p;
    }
}

TEST(ManualPages, NameEverySwitchOfTheUsageText) {
    for (const char* p : kPrograms) {
        // Empty input keeps a program that reads its standard input from waiting for the terminal.
        Output usage = Shell(kBin + "/" + p + " --help </dev/null");
        std::set<std::string> switches = UsageSwitches(usage.out);
        // With no switches found the loop below would check nothing and pass.
        ASSERT_FALSE(switches.empty()) << p << ": " << usage.out;
        std::string page = PagePlain(p);
        for (const std::string& s : switches) {
            // A value's placeholder may differ in the page, so "--file=NAME" is looked up as
            // "--file=".
            std::string name = s.substr(0, s.find('=') == std::string::npos ? s.size() : s.find('=') + 1);
            EXPECT_NE(page.find(name), std::string::npos) << p << "(1) lacks " << name;
        }
    }
}

TEST(DebianPackage, HoldsRunnableProgramsAndPassesLintian) {
    if (!Have("cpack") || !Have("dpkg-deb")) GTEST_SKIP() << "cpack or dpkg-deb is not installed";
    TempDir dir(false);
    // cpack looks for its configuration in the current directory, hence the cd; -B puts the
    // package in the temporary directory.
    Output built = Shell("cd " + kBin + " && cpack -G DEB -B " + dir.path());
    ASSERT_EQ(built.code, 0) << built.out;
    Output found = Shell("ls " + dir.path() + "/quillmaster_*.deb");
    ASSERT_EQ(found.code, 0) << found.out;
    std::string deb = found.out.substr(0, found.out.find('\n'));

    Output contents = Shell("dpkg-deb --contents " + deb);
    for (const char* p : kPrograms) {
        // The line break after the name keeps a longer program name from matching.
        EXPECT_NE(contents.out.find("./usr/bin/" + std::string(p) + "\n"), std::string::npos) << p;
        EXPECT_NE(contents.out.find("./usr/share/man/man1/" + std::string(p) + ".1.gz"), std::string::npos) << p;
    }
    EXPECT_NE(contents.out.find("./usr/share/doc/quillmaster/copyright"), std::string::npos);

    Output depends = Shell("dpkg-deb --field " + deb + " Depends");
    EXPECT_NE(depends.out.find("libc6"), std::string::npos) << depends.out;
    std::string version = Shell("dpkg-deb --field " + deb + " Version").out;
    // The line break is cut off because the version is searched for inside the programs' output;
    // an empty version would be found in any text.
    version = version.substr(0, version.find('\n'));
    ASSERT_FALSE(version.empty());

    std::string root = dir.path() + "/root";
    // Unpacking needs no installation, and the programs run below are the packaged copies, not
    // those in the build directory.
    ASSERT_EQ(Shell("dpkg-deb -x " + deb + " " + root).code, 0);
    for (const char* p : kPrograms) {
        Output v = Shell(root + "/usr/bin/" + p + " --version </dev/null");
        EXPECT_EQ(v.code, 0) << p << ": " << v.out;
        EXPECT_NE(v.out.find(version), std::string::npos) << p << " is not " << version << ": " << v.out;
    }

    // The skip leaves the test at once, so it stands after the checks that do not need lintian.
    if (!Have("lintian")) GTEST_SKIP() << "lintian is not installed";
    Output lint = Shell("lintian --allow-root " + deb);
    // Only lintian's error lines start with "E: "; its warnings do not fail the test.
    EXPECT_EQ(lint.out.find("E: "), std::string::npos) << lint.out;
}

}  // namespace
}  // namespace qm::test
