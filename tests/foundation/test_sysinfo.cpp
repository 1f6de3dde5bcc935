/*
 * Tests the system-information readers by pointing them at fixture directories used as the system
 * root. Covered are OsPrettyName from os-release or issue, ReadMachineModel's class and model, the
 * kernel identity from uname, ReadFirstLine's handling of NULs and line ends, and the desktop and
 * session names from the environment. SysInfoTest sets the root per test with useRoot and resets
 * it in TearDown, so a test must set its root before it calls a reader. The parameterised cases
 * name themselves by their fixture root through PrintTo.
 */
#include "foundation/sysinfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/utsname.h>

namespace {

// SYSINFO_FIXTURES comes from the build; each subdirectory of it is one fake system root with its
// own etc files.
const QString Fixtures = QStringLiteral(SYSINFO_FIXTURES);

class SysInfoTest : public ::testing::Test {
protected:
    // Runs after every test so that a fixture root never stays in force for the next test or for
    // tests that read the real system.
    void TearDown() override { SetSystemRootForTest(QString()); }
    void useRoot(const QString& name) { SetSystemRootForTest(Fixtures + QLatin1Char('/') + name); }
};

struct OsNameCase {
    const char* root;
    const char* expected;
};

// Googletest calls this to print a parameter, so a failing case is shown by its fixture root
// instead of as raw bytes.
void PrintTo(const OsNameCase& c, std::ostream* os)
{
    *os << c.root;
}

class OsPrettyNameTest : public SysInfoTest, public ::testing::WithParamInterface<OsNameCase> {};

TEST_P(OsPrettyNameTest, NameFromTheSystemFiles)
{
    useRoot(QString::fromUtf8(GetParam().root));
    EXPECT_EQ(OsPrettyName(), QString::fromUtf8(GetParam().expected));
}

// The cases cover a quoted value, key case, duplicate entries where the last wins, CRLF line ends,
// an os-release lacking the name key, the issue fallback and a root with neither file, which gives
// only the appended blank.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, OsPrettyNameTest,
    ::testing::Values(OsNameCase{"release-quoted", "Example OS 1"},
                      OsNameCase{"release-lowercase", "x"},
                      OsNameCase{"release-last-wins", "Second OS"},
                      OsNameCase{"release-crlf", "Example OS 1"},
                      // os-release decides even without the key; issue is not read
                      OsNameCase{"release-without-name", ""},
                      // the escapes go, the blanks around them and the appended one stay
                      OsNameCase{"issue-only", "Welcome   "},
                      OsNameCase{"no-such-root", " "}));

// A dangling link must not count as an os-release, so issue decides; the same link aimed at a real
// file makes os-release decide again.
TEST_F(SysInfoTest, OsReleaseLinkCountsOnlyWhenItsTargetExists)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("etc")));
    QFile issue(dir.filePath(QStringLiteral("etc/issue")));
    ASSERT_TRUE(issue.open(QIODevice::WriteOnly));
    issue.write("Fallback OS\n");
    issue.close();
    const QString link = dir.filePath(QStringLiteral("etc/os-release"));
    SetSystemRootForTest(dir.path());

    // A relative target, resolved inside etc, where no such file exists.
    ASSERT_TRUE(QFile::link(QStringLiteral("missing-target"), link));
    // The trailing blank is the one appended to text taken from issue.
    EXPECT_EQ(OsPrettyName(), QStringLiteral("Fallback OS "));

    ASSERT_TRUE(QFile::remove(link));
    // An absolute target into a fixture, so only the link's target decides the result.
    ASSERT_TRUE(QFile::link(Fixtures + QStringLiteral("/release-quoted/etc/os-release"), link));
    EXPECT_EQ(OsPrettyName(), QStringLiteral("Example OS 1"));
}

struct ModelCase {
    const char* root;
    const char* model;
};

void PrintTo(const ModelCase& c, std::ostream* os)
{
    *os << c.root;
}

// The machine of the running system, as the kernel names it.
QString UnameMachine()
{
    struct utsname uts;
    // An empty result here makes the model test fail at its ASSERT_FALSE instead of comparing
    // against nothing.
    if (uname(&uts) != 0)
        return QString();
    return QString::fromLatin1(uts.machine);
}

class MachineModelTest : public SysInfoTest, public ::testing::WithParamInterface<ModelCase> {};

// The class is the running system's architecture whatever the device tree says.
TEST_P(MachineModelTest, ClassFromTheKernelModelFromTheDeviceTree)
{
    useRoot(QString::fromUtf8(GetParam().root));
    // The reader fills the globals MachineClass and MachineModel instead of returning them, so it
    // must run after useRoot and before they are checked.
    ReadMachineModel();
    ASSERT_FALSE(UnameMachine().isEmpty());
    // The class is the kernel's machine name cut to its first 12 characters, whatever the
    // fixture's device tree holds.
    EXPECT_EQ(MachineClass, UnameMachine().left(12));
    EXPECT_EQ(MachineModel, QString::fromUtf8(GetParam().model));
}

// long-board checks that a model longer than the class limit is kept whole; a missing root gives
// an empty model.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, MachineModelTest,
    ::testing::Values(ModelCase{"board", "Example Board Rev 1.2"},
                      ModelCase{"long-board", "Example Single Board Computer Model B Plus Rev 1"},
                      ModelCase{"no-such-root", ""}));

// Uses no fixture root: the values come from the running kernel, whose release must be 1 to 64
// characters long.
TEST(KernelIdentityTest, TextsAreThoseOfTheRunningSystem)
{
    const KernelIdentity kernel = ReadKernelIdentity();
    EXPECT_EQ(kernel.name, "Linux");
    EXPECT_FALSE(kernel.release.isEmpty());
    EXPECT_LE(kernel.release.size(), 64);
    EXPECT_EQ(kernel.machine, UnameMachine());
}

TEST_F(SysInfoTest, ReadFirstLineDropsNulsAndStopsAtTheLineEnd)
{
    // Only the first line is returned, with issue's escapes still in it as literal text; a missing
    // file gives an empty string.
    EXPECT_EQ(ReadFirstLine(Fixtures + QStringLiteral("/issue-only/etc/issue")),
              QStringLiteral("Welcome \\n \\l"));
    EXPECT_EQ(ReadFirstLine(Fixtures + QStringLiteral("/no-such-file")), QString());
}

// A device tree keeps its strings NUL-separated: every NUL goes, wherever it
// stands in the line, and nothing after one is lost.
TEST_F(SysInfoTest, ReadFirstLineKeepsWhatFollowsANul)
{
    // Each byte array is given its length because the literals hold NULs, at which a plain
    // C-string constructor would stop.
    const struct {
        QByteArray bytes;
        const char* line;
    } cases[] = {
        {QByteArray("Board\0Rev 1.2\0", 14), "BoardRev 1.2"},
        {QByteArray("\0\0Board\0\nsecond\0line\n", 21), "Board"},
        {QByteArray("A\0B\r\nC", 6), "AB"},
        {QByteArray("\0", 1), ""},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("model"));
    for (const auto& c : cases) {
        // Labels any failure inside the loop with the expected line of its case.
        SCOPED_TRACE(c.line);
        QFile file(path);
        // Truncate makes a short case replace, not overlay, the bytes of the longer case written
        // before it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(ReadFirstLine(path), QString::fromUtf8(c.line));
    }
}

// qgetenv returns a null array for an unset variable, which lets the end of the test restore only
// the variables that were set before; unset variables must give empty names.
TEST(SysInfoEnvironment, DesktopAndSessionFromTheEnvironment)
{
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    qputenv("XDG_SESSION_TYPE", "wayland");
    EXPECT_EQ(DesktopName(), QStringLiteral("KDE"));
    EXPECT_EQ(SessionTypeName(), QStringLiteral("wayland"));
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("XDG_SESSION_TYPE");
    EXPECT_EQ(DesktopName(), QString());
    EXPECT_EQ(SessionTypeName(), QString());
    if (!desktop.isNull())
        qputenv("XDG_CURRENT_DESKTOP", desktop);
    if (!session.isNull())
        qputenv("XDG_SESSION_TYPE", session);
}

} // namespace
