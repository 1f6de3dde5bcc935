// The INI file: reading rules, typed values, the bytes that writing
// produces, and saves that fail without harming the old file.
#include "platform/inifile.h"

#include "platform/numtext.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests of IniFile, each run against files the test writes into a temporary folder. Bytes go to
// disk through WriteFileBytes, an IniFile is built from a path or taken from bytes by FromText,
// and it is read back through the typed readers. Changes are made with the Write and Erase
// methods, UpdateFile saves them, and the resulting bytes are compared whole with ReadFileBytes. A
// failed save is checked through ErrorCode, ErrorText and ErrorMessage, and the folder's entries
// are listed before and after, so a save that leaves a temporary file behind also fails.
// IniRightsTest repeats saves with an ordinary user's rights and with a file size limit in scope,
// and only around UpdateFile.
std::string S(const QString& text)
{
    return text.toStdString();
}

// Each test gets a fresh temporary folder, which QTemporaryDir removes with everything in it when
// the fixture is destroyed, so tests can reuse file names.
class IniTest : public ::testing::Test {
protected:
    // Only joins the name under the test folder; nothing is created or checked.
    QString Path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // Whatever a save left in the folder besides the files the test made.
    QStringList FolderEntries(const QString& dir) const
    {
        // Hidden entries are listed so that dot-named temporary files left by a save show up; "."
        // and ".." are left out, so an untouched empty folder lists as empty.
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                   QDir::NoDotAndDotDot);
    }
    QTemporaryDir m_dir;
};

// ---- reading -----------------------------------------------------------

const QByteArray StructureFile =
    "orphan=top\n"
    "; comment=not a key\n"
    "[Device]\n"
    "Address=/dev/ttyUSB0\n"
    "  Port = 9600  \n"
    "# Hidden=1\n"
    "no equals sign\n"
    "=no key\n"
    "Empty=\n"
    "Dup=first\n"
    "Dup=second\n"
    "dUP=third\n"
    "Formula=a=b\n"
    "\n"
    "[device]\n"
    "Extra=only in the second one\n"
    "[ Program ]\n"
    "Wide=1\n"
    "Unit=\xC2\xB5" "A";

// One look-up and its expected outcome, checked against every encoding and every source.
struct LookupCase {
    const char* section;
    const char* key;
    std::optional<const char*> value; // nothing: the key is not found
};

// The cases show the rules: section and key names are matched without regard to case and trimmed
// of spaces; only the first of duplicate keys counts; a second section with an equal name is not
// read; keys before any section, comment lines, lines without '=' and an empty key are not found;
// a value keeps every '=' after the first.
TEST_F(IniTest, StructureRulesHoldForLfCrLfAndByteOrderMark)
{
    const std::vector<LookupCase> cases = {
        {"Device", "Address", "/dev/ttyUSB0"},
        {"DEVICE", "aDDRESS", "/dev/ttyUSB0"},
        {"Device", "Port", "9600"},
        {"Device", "Empty", ""},
        {"Device", "Dup", "first"},
        {"Device", "Formula", "a=b"},
        {"Device", "Extra", std::nullopt},
        {"Device", "orphan", std::nullopt},
        {"", "orphan", std::nullopt},
        {"Device", "# Hidden", std::nullopt},
        {"Device", "Hidden", std::nullopt},
        {"Device", "no equals sign", std::nullopt},
        {"Device", "", std::nullopt},
        {"Program", "Wide", "1"},
        {"program", "unit", "\xC2\xB5" "A"},
        {"Curve", "Duration001", std::nullopt},
    };
    // Every LF becomes CR LF; the last line has no line end in either version.
    QByteArray crlf = StructureFile;
    crlf.replace("\n", "\r\n");
    // The byte-order mark is tried only in front of the CR LF version, at the very first byte.
    const std::vector<std::pair<const char*, QByteArray>> encodings = {
        {"LF", StructureFile}, {"CR LF", crlf}, {"BOM and CR LF", "\xEF\xBB\xBF" + crlf}};
    for (const auto& [name, bytes] : encodings) {
        WriteFileBytes(Path("s.ini"), bytes);
        // The same bytes read from a file and taken as a text.
        const std::pair<const char*, IniFile> sources[] = {
            {"file", IniFile(Path("s.ini"))}, {"text", IniFile::FromText(bytes)}};
        for (const auto& [source, ini] : sources) {
            SCOPED_TRACE(std::string(name) + ", " + source);
            for (const LookupCase& c : cases) {
                SCOPED_TRACE(std::string(c.section) + "/" + c.key);
                const QString found =
                    ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                   QStringLiteral("<none>"));
                EXPECT_EQ(S(found), c.value ? std::string(*c.value) : std::string("<none>"));
            }
            // A section's keys in one pass are the ones the look-ups find.
            std::vector<std::string> values;
            // Asked for as "DEVICE", the pass returns the first [Device] section only: "Extra"
            // from the later [device] is missing, and only the first Dup appears. Empty values are
            // kept.
            for (const IniFile::KeyValue& kv : ini.ReadSectionValues(QStringLiteral("DEVICE")))
                values.push_back(S(kv.key) + "=" + S(kv.value));
            EXPECT_EQ(values, (std::vector<std::string>{"Address=/dev/ttyUSB0", "Port=9600",
                                                        "Empty=", "Dup=first", "Formula=a=b"}));
            // An absent section gives an empty list, not an error.
            EXPECT_TRUE(ini.ReadSectionValues(QStringLiteral("Curve")).isEmpty());
        }
    }
}

// One value under [S] K, or no key at all when text is null.
IniFile FileWithValue(const QString& path, const char* text)
{
    // The file is rewritten on each call, so the cases can share one path.
    QByteArray bytes = "[S]\n";
    if (text)
        bytes += QByteArray("K=") + text + "\n";
    WriteFileBytes(path, bytes);
    return IniFile(path);
}

// 32-bit decimal only, with an optional sign and surrounding spaces: 2147483647 is read, but
// 2147483648 overflows and gives the default, as do hex, exponents, fractions and trailing
// letters.
TEST_F(IniTest, IntegersOfTheWrongKindReadAsTheDefault)
{
    struct Case {
        const char* text;
        int expected;
    };
    const int def = -77;
    const std::vector<Case> cases = {
        {"42", 42},
        {"-7", -7},
        {"+3", 3},
        {" 12 ", 12},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", def},
        {"12a", def},
        {"1.5", def},
        {"1E3", def},
        {"0x10", def},
        {"", def},
        {nullptr, def},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        // The file holds [S] K; asking for "s" and "k" also checks the case-blind look-up.
        EXPECT_EQ(FileWithValue(Path("i.ini"), c.text).ReadInteger("s", "k", def), c.expected);
    }
}

// Only a first non-blank '1' reads as true, so "1abc" is true while "true", "yes" and "-1" are
// false. An empty or missing value gives the default.
TEST_F(IniTest, BooleansAreReadByTheirFirstCharacter)
{
    struct Case {
        const char* text;
        bool def;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"1", false, true},   {"0", true, false},  {"1abc", false, true},
        {"true", true, false}, {"yes", true, false}, {"-1", true, false},
        {" 1 ", false, true}, {"", true, true},     {"", false, false},
        {nullptr, true, true}, {nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        EXPECT_EQ(FileWithValue(Path("b.ini"), c.text).ReadBool("S", "K", c.def), c.expected);
    }
}

// "1E-400" underflows to 0 and is accepted, while "1E400" overflows and gives the default. A comma
// is no decimal point, and a trailing unit such as "0.5V" refuses the whole value.
TEST_F(IniTest, DoublesThatAreNoNumberReadAsTheDefault)
{
    struct Case {
        const char* text;
        double expected;
    };
    const double def = 42.5;
    // The texts of not-a-number and the infinities, in any case, are no value
    // to compute with either.
    const std::vector<Case> cases = {
        {"0.5", 0.5},     {"-2.5E-7", -2.5e-7}, {" 3.25 ", 3.25}, {"7", 7.0},
        {"1E-400", 0.0},  {"1E400", def},       {"-1E400", def},  {"1,5", def},
        {"abc", def},     {"0.5V", def},        {"", def},        {nullptr, def},
        {"NAN", def},     {"nan", def},         {"-NAN", def},    {"INF", def},
        {"-inf", def},    {"+Inf", def},        {"Infinity", def},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(missing)");
        EXPECT_EQ(FileWithValue(Path("f.ini"), c.text).ReadFloat("S", "K", def), c.expected);
    }
}

TEST_F(IniTest, MissingOrUnreadableFilesReadAsEmpty)
{
    ASSERT_TRUE(QDir().mkpath(Path("folder.ini")));
    // A header plus MaxFileSize bytes is just over the limit, so the read stops with EFBIG.
    WriteFileBytes(Path("huge.ini"), "[S]\nK=1\n" + QByteArray(IniFile::MaxFileSize, 'x'));
    // "plain" has no .ini extension and is still an ordinary file to read; it also serves as a
    // folder that is a plain file.
    WriteFileBytes(Path("plain"), "[S]\nK=1\n");
    // A missing file is no error; one that is there but cannot be read is.
    const std::pair<const char*, int> cases[] = {
        {"missing.ini", 0}, {"no/such/folder.ini", 0}, {"plain/below.ini", 0},
        {"folder.ini", EISDIR}, {"huge.ini", EFBIG}};
    for (const auto& [name, error] : cases) {
        SCOPED_TRACE(name);
        const IniFile ini(Path(QString::fromUtf8(name)));
        EXPECT_EQ(ini.ReadInteger("S", "K", 5), 5);
        EXPECT_EQ(S(ini.ReadString("S", "K", "none")), "none");
        EXPECT_FALSE(ini.FileRead());
        EXPECT_EQ(ini.ReadErrorCode(), error);
        if (error != 0) {
            // The message names both the file and the system's text for the code.
            EXPECT_TRUE(ini.ReadErrorMessage().contains(ini.FileName()));
            EXPECT_TRUE(ini.ReadErrorMessage().contains(QString::fromUtf8(std::strerror(error))));
        } else {
            EXPECT_EQ(ini.ReadErrorMessage(), QString());
        }
    }
    const IniFile read(Path("plain"));
    EXPECT_TRUE(read.FileRead());
    EXPECT_EQ(read.ReadErrorCode(), 0);
    EXPECT_EQ(read.ReadInteger("S", "K", 5), 1);
}

// ---- writing -----------------------------------------------------------

TEST_F(IniTest, NewFileHasTheBytesOfTheRules)
{
    // The folders "new/config" do not exist yet; the save has to create them.
    const QString path = Path("new/config/Quolt-PSU.ini");
    IniFile ini(path);
    ini.WriteString("Device", "Address", "/dev/ttyUSB0");
    ini.WriteString("Device", "Port", "115200");
    ini.WriteBool("Device", "LinuxLockPort", false);
    ini.WriteBool("Device", "ResetOnConnect", true);
    ini.WriteInteger("Device", "SaveMeasEvery", 10);
    ini.WriteBool("Program", "TaskbarVAW", true);
    ini.WriteString("Program", "MonospaceFont", "DejaVu Sans Mono");
    ini.WriteInteger("Program", "DefaultWatt", -1000);
    ini.WriteFloat("Program", "ThermCoefA", 0.001125308852122);
    ini.WriteFloat("Program", "ThermCoefC", 8.5663516e-8);
    ini.WriteString("Device", "InitString0", "*rst");
    ini.WriteString("Device", "InitString1", "");
    // Erasing an absent section changes nothing; the later writes build [Curve] anew.
    ini.EraseSection("Curve");
    ini.WriteInteger("Curve", "Duration001", 5);
    ini.WriteInteger("Curve", "Volt001", 5000);
    ini.WriteInteger("Curve", "Ampe001", 10);
    ASSERT_TRUE(ini.UpdateFile()) << S(ini.ErrorMessage());
    EXPECT_EQ(ini.ErrorCode(), 0);

    // Sections appear in the order they were first written, and InitString0/1, though written
    // after [Program], go into [Device]. Booleans are 0 or 1, the exponent is a capital E, a blank
    // line separates sections, and the file ends with a single LF.
    const QByteArray expected = "[Device]\n"
                                "Address=/dev/ttyUSB0\n"
                                "Port=115200\n"
                                "LinuxLockPort=0\n"
                                "ResetOnConnect=1\n"
                                "SaveMeasEvery=10\n"
                                "InitString0=*rst\n"
                                "InitString1=\n"
                                "\n"
                                "[Program]\n"
                                "TaskbarVAW=1\n"
                                "MonospaceFont=DejaVu Sans Mono\n"
                                "DefaultWatt=-1000\n"
                                "ThermCoefA=0.001125308852122\n"
                                "ThermCoefC=8.5663516E-8\n"
                                "\n"
                                "[Curve]\n"
                                "Duration001=5\n"
                                "Volt001=5000\n"
                                "Ampe001=10\n";
    EXPECT_EQ(ReadFileBytes(path).toStdString(), expected.toStdString());

    // What was written reads back, and a save without changes keeps the bytes.
    IniFile again(path);
    EXPECT_EQ(S(again.ReadString("device", "address", "")), "/dev/ttyUSB0");
    EXPECT_FALSE(again.ReadBool("Device", "LinuxLockPort", true));
    EXPECT_TRUE(again.ReadBool("Device", "ResetOnConnect", false));
    EXPECT_EQ(again.ReadInteger("Program", "DefaultWatt", 0), -1000);
    EXPECT_EQ(again.ReadFloat("Program", "ThermCoefA", 0), 0.001125308852122);
    EXPECT_EQ(again.ReadFloat("Program", "ThermCoefC", 0), 8.5663516e-8);
    EXPECT_EQ(S(again.ReadString("Device", "InitString1", "x")), "");
    // A save after only reading rewrites the same bytes.
    ASSERT_TRUE(again.UpdateFile());
    EXPECT_EQ(ReadFileBytes(path).toStdString(), expected.toStdString());
    // Only the INI file is left in the new folder, with no temporary file.
    EXPECT_EQ(FolderEntries(Path("new/config")), QStringList{"Quolt-PSU.ini"});
}

// A file with CR LF endings, foreign keys, a comment line, duplicate keys and two [Curve]
// sections.
TEST_F(IniTest, SavingAgainKeepsForeignLinesAndValuesInPlace)
{
    const QString path = Path("shared.ini");
    WriteFileBytes(path, "; settings of two programs\r\n"
                     "[Other]\r\n"
                     "Colour = blue \r\n"
                     "\tIndented=\t kept\r\n"
                     "\r\n"
                     "\r\n"
                     "[Curve]\r\n"
                     "Duration001=1\r\n"
                     "Duration007=9\r\n"
                     "[device]\r\n"
                     "port = 9600\r\n"
                     "Foreign=kept\r\n"
                     "PORT=second\r\n"
                     "# note\r\n"
                     "[Curve]\r\n"
                     "Volt001=1\r\n"
                     "[Tail]\r\n"
                     "Last=1");
    // Port matches "port" in the first [device], ignoring case. ResetOnConnect is new and so is
    // added to that section. [Program] is new, and erasing "CURVE" removes both [Curve] copies
    // before Duration001 is written again.
    const auto change = [](IniFile& ini) {
        ini.WriteString("Device", "Port", "115200");
        ini.WriteBool("Device", "ResetOnConnect", true);
        ini.WriteString("Program", "MonospaceFont", "Noto Mono");
        ini.EraseSection("CURVE");
        ini.WriteInteger("Curve", "Duration001", 5);
    };
    // The same changes to the same bytes taken as a text give what the save
    // wrote, without a file.
    IniFile text = IniFile::FromText(ReadFileBytes(path));
    change(text);
    IniFile ini(path);
    // Read before any change: tabs and spaces around both key and value are trimmed.
    EXPECT_EQ(S(ini.ReadString("Other", "Indented", "")), "kept");
    change(ini);
    ASSERT_TRUE(ini.UpdateFile()) << S(ini.ErrorMessage());
    EXPECT_EQ(ini.Text(), ReadFileBytes(path));
    EXPECT_EQ(text.Text(), ReadFileBytes(path));

    // In the expected result, CR LF has become LF and the two blank lines before [Curve] have
    // become one. Untouched lines such as "Colour = blue " keep their spacing. The rewritten line
    // keeps the file's spelling "port" but loses its spaces, and "PORT=second" stays. The new key
    // follows "# note", new sections are appended after [Tail] in the order they were written, and
    // the last line gains its LF.
    EXPECT_EQ(ReadFileBytes(path).toStdString(), "; settings of two programs\n"
                                             "[Other]\n"
                                             "Colour = blue \n"
                                             "\tIndented=\t kept\n"
                                             "\n"
                                             "[device]\n"
                                             "port=115200\n"
                                             "Foreign=kept\n"
                                             "PORT=second\n"
                                             "# note\n"
                                             "ResetOnConnect=1\n"
                                             "\n"
                                             "[Tail]\n"
                                             "Last=1\n"
                                             "\n"
                                             "[Program]\n"
                                             "MonospaceFont=Noto Mono\n"
                                             "\n"
                                             "[Curve]\n"
                                             "Duration001=5\n");
}

TEST_F(IniTest, ErasingRemovesTheWholeSection)
{
    struct Case {
        const char* name;
        QByteArray before;
        const char* erased;
        QByteArray after;
    };
    // "middle" removes B's comment and blank line with it. "every copy" shows that the erase
    // ignores case. "absent" shows that a save collapses runs of blank lines even when nothing
    // else changed, and "first" that it adds none between sections that had none.
    const std::vector<Case> cases = {
        {"middle", "[A]\nx=1\n\n[B]\ny=2\n; b's note\n\n[C]\nz=3\n", "b", "[A]\nx=1\n\n[C]\nz=3\n"},
        {"last", "[A]\nx=1\n\n[B]\ny=2\n", "B", "[A]\nx=1\n"},
        {"first", "top=1\n[A]\nx=1\n[B]\ny=2\n", "A", "top=1\n[B]\ny=2\n"},
        {"every copy", "[A]\nx=1\n[B]\n[a]\nx=2\n", "A", "[B]\n"},
        {"the only one", "[A]\nx=1\n", "A", ""},
        {"absent", "[A]\nx=1\n\n\n[B]\n", "C", "[A]\nx=1\n\n[B]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(Path("e.ini"), c.before);
        IniFile ini(Path("e.ini"));
        ini.EraseSection(QString::fromUtf8(c.erased));
        ASSERT_TRUE(ini.UpdateFile()) << S(ini.ErrorMessage());
        EXPECT_EQ(ReadFileBytes(Path("e.ini")).toStdString(), c.after.toStdString());
    }
}

TEST_F(IniTest, WrittenTextsStayOnTheirLine)
{
    IniFile ini(Path("t.ini"));
    // The value contains LF and CR LF, which would put "[Evil]" on a line of its own.
    ini.WriteString("S", "Cmd", "syst:beep\n[Evil]\r\nK=1");
    ini.WriteString("S", "Formula", "a=b");
    ini.WriteString("S", "Unit", QString::fromUtf8("\xC2\xB5" "A"));
    ASSERT_TRUE(ini.UpdateFile());
    // Each line-break byte is written as a space: LF gives one space and CR LF gives two. '=' and
    // UTF-8 bytes are written as given.
    EXPECT_EQ(ReadFileBytes(Path("t.ini")).toStdString(),
              "[S]\nCmd=syst:beep [Evil]  K=1\nFormula=a=b\nUnit=\xC2\xB5" "A\n");
    const IniFile back(Path("t.ini"));
    // No section [Evil] was made by the written value.
    EXPECT_EQ(back.ReadString("Evil", "K", "none"), "none");
    EXPECT_EQ(S(back.ReadString("S", "Formula", "")), "a=b");
    EXPECT_EQ(back.ReadString("S", "Unit", ""), QString::fromUtf8("\xC2\xB5" "A"));
}

TEST_F(IniTest, ForeignBinaryBytesSurviveASave)
{
    QByteArray blob;
    // Every byte value except the two line ends, which would split the line.
    for (int b = 0; b < 256; ++b) {
        if (b != '\n' && b != '\r')
            blob += static_cast<char>(b);
    }
    const QByteArray before = "[Bin]\n" + blob + "\nK=" + blob + "\n";
    WriteFileBytes(Path("bin.ini"), before);
    IniFile ini(Path("bin.ini"));
    ini.WriteInteger("New", "K", 1);
    ASSERT_TRUE(ini.UpdateFile());
    // Both foreign lines keep every byte; only the new section is appended, after one blank line.
    EXPECT_EQ(ReadFileBytes(Path("bin.ini")), before + "\n[New]\nK=1\n");
}

// A byte-order mark is only one at the very start. A line that begins with
// one behind blank lines means nothing, and a save, which drops blank lines,
// must not move it to the start, where it would become a section.
TEST_F(IniTest, AByteOrderMarkBehindBlankLinesStaysWhatItWas)
{
    WriteFileBytes(Path("bom.ini"), "\n\xEF\xBB\xBF[A]\nK=1\n[B]\nK=2\n");
    IniFile ini(Path("bom.ini"));
    // The mark behind the blank line makes "[A]" no section, so its key is not found.
    ASSERT_EQ(ini.ReadString("A", "K", "none"), "none");
    ini.WriteInteger("B", "N", 3);
    ASSERT_TRUE(ini.UpdateFile());
    const IniFile back(Path("bom.ini"));
    // After the save drops the blank line, [A] must still not be read as a section.
    EXPECT_EQ(back.ReadString("A", "K", "none"), "none");
    EXPECT_EQ(back.ReadString("B", "K", "none"), "2");
    EXPECT_EQ(back.ReadString("B", "N", "none"), "3");
}

TEST_F(IniTest, DoublesReadBackAsWritten)
{
    const double max = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        const char* text;
        bool exact; // the value has at most 15 significant digits
    };
    // At most 15 significant digits are written, in the shortest form: 1E15 and tiny values use a
    // capital E, while 0.00001 stays plain. -0.0 becomes "0". Infinities and NaN get texts that
    // read back as no number.
    const std::vector<Case> cases = {
        {0.001125308852122, "0.001125308852122", true},
        {0.000234711863267, "0.000234711863267", true},
        {8.5663516e-8, "8.5663516E-8", true},
        {0.1, "0.1", true},
        {-12.5, "-12.5", true},
        {123456789012345.0, "123456789012345", true},
        {1e15, "1E15", true},
        {0.00001, "0.00001", true},
        {0.0, "0", true},
        {-0.0, "0", true},
        {1.0 / 3.0, "0.333333333333333", false},
        {max, "1.79769313486231E308", false},
        {-max, "-1.79769313486231E308", false},
        {std::numeric_limits<double>::min(), "2.2250738585072E-308", false},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324", false},
        {inf, "INF", true},
        {-inf, "-INF", true},
        {std::numeric_limits<double>::quiet_NaN(), "NAN", false},
    };
    IniFile ini(Path("d.ini"));
    for (std::size_t i = 0; i < cases.size(); ++i)
        ini.WriteFloat("D", QString::number(i), cases[i].value);
    ASSERT_TRUE(ini.UpdateFile());
    const IniFile back(Path("d.ini"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(S(back.ReadString("D", QString::number(i), "")), c.text);
        // 99 is no value in the list, so getting it means the text was refused.
        const double read = back.ReadFloat("D", QString::number(i), 99);
        if (!std::isfinite(c.value)) {
            // The texts written for them read as no number.
            EXPECT_EQ(read, 99);
            continue;
        }
        // Formatting the value read gives the written text again, even where rounding to 15 digits
        // changed the value.
        EXPECT_EQ(S(FloatToStrGeneral(read)), c.text);
        if (c.exact) {
            EXPECT_EQ(read, c.value);
        }
    }
}

// The save goes through a symbolic link to a file with mode 0640.
TEST_F(IniTest, SaveKeepsPermissionsAndSymbolicLinks)
{
    WriteFileBytes(Path("real.ini"), "[S]\nK=1\n");
    ASSERT_EQ(::chmod(QFile::encodeName(Path("real.ini")).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(Path("real.ini"), Path("link.ini")));
    IniFile ini(Path("link.ini"));
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 1);
    ini.WriteInteger("S", "K", 2);
    ASSERT_TRUE(ini.UpdateFile()) << S(ini.ErrorMessage());

    // The link is still a link, so the target was rewritten rather than the link replaced by a
    // file.
    EXPECT_TRUE(QFileInfo(Path("link.ini")).isSymLink());
    EXPECT_EQ(ReadFileBytes(Path("real.ini")).toStdString(), "[S]\nK=2\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("real.ini")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Nothing besides the link and its target is left in the folder.
    EXPECT_EQ(FolderEntries(m_dir.path()), (QStringList{"link.ini", "real.ini"}));
}

// ---- failed saves ------------------------------------------------------

// A text has no file: its save is refused, and leaves nothing in the working
// folder either.
TEST_F(IniTest, ContentFromATextIsNeverSaved)
{
    // The working folder is changed so that any file the save made from a relative or empty name
    // would show in the test folder; it is set back at the end.
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    IniFile ini = IniFile::FromText("[S]\nK=1\n");
    ini.WriteString("S", "K", "2");
    EXPECT_FALSE(ini.UpdateFile());
    // With no file, the save fails as for a missing file.
    EXPECT_EQ(ini.ErrorCode(), ENOENT);
    EXPECT_EQ(S(ini.ErrorText()), std::strerror(ENOENT));
    EXPECT_EQ(FolderEntries(m_dir.path()), QStringList());
    // The failed save keeps the change in memory.
    EXPECT_EQ(ini.Text(), QByteArray("[S]\nK=2\n"));
    QDir::setCurrent(working);
}

struct FailureCase {
    const char* name;
    const char* file;   // the path saved, below the test folder
    int error;          // the errno expected
    const char* locked; // below the test folder: made unwritable or unreadable
    mode_t lockedMode;
    // Builds the scene below the case's own root folder before the save.
    std::function<void(const QString& root)> prepare;
};

TEST_F(IniTest, FailedSaveLeavesTheOldFileAndTellsPathAndReason)
{
    const QByteArray old = "[S]\nK=old\n";
    // Each case expects the save to fail with this errno, and expects the folder listings and the
    // old bytes to be unchanged afterwards.
    const std::vector<FailureCase> cases = {
        {"folder under a plain file", "plain/sub/x.ini", ENOTDIR, nullptr, 0,
         [&](const QString& root) { WriteFileBytes(root + "/plain", old); }},
        {"path is a folder", "x.ini", EISDIR, nullptr, 0,
         [&](const QString& root) {
             QDir().mkpath(root + "/x.ini");
             WriteFileBytes(root + "/x.ini/inside", old);
         }},
        {"file too large to read", "x.ini", EFBIG, nullptr, 0,
         [&](const QString& root) {
             WriteFileBytes(root + "/x.ini", old + QByteArray(IniFile::MaxFileSize, 'x'));
         }},
        {"new file in a folder not writable", "ro/x.ini", EACCES, "ro", 0555,
         [&](const QString& root) { QDir().mkpath(root + "/ro"); }},
        {"file not readable", "x.ini", EACCES, "x.ini", 0200,
         [&](const QString& root) { WriteFileBytes(root + "/x.ini", old); }},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Permissions do not stop root.
        if (c.locked && ::geteuid() == 0)
            continue;
        // A separate folder per case keeps one case's leftovers out of the next one's listings.
        QTemporaryDir dir;
        c.prepare(dir.path());
        const QString path = dir.path() + QLatin1Char('/') + QString::fromUtf8(c.file);
        const QString folder = QFileInfo(path).path();
        // When the path is a folder, the file inside it stands for the bytes that must survive.
        const QString kept = QFileInfo(path).isDir() ? path + "/inside" : path;
        const QStringList rootBefore = FolderEntries(dir.path());
        const QStringList folderBefore = FolderEntries(folder);
        const QByteArray bytesBefore = ReadFileBytes(kept);
        const QByteArray locked =
            c.locked ? QFile::encodeName(dir.path() + QLatin1Char('/') + c.locked) : QByteArray();
        struct stat lockedStat {};
        if (c.locked) {
            // The old mode is recorded so that it can be put back after the save.
            ASSERT_EQ(::stat(locked.constData(), &lockedStat), 0);
            ASSERT_EQ(::chmod(locked.constData(), c.lockedMode), 0);
        }

        IniFile ini(path);
        ini.WriteString("S", "K", "new");
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_EQ(ini.ErrorCode(), c.error);
        EXPECT_EQ(S(ini.ErrorText()), std::strerror(c.error));
        EXPECT_TRUE(ini.ErrorMessage().contains(path));
        EXPECT_TRUE(ini.ErrorMessage().contains(ini.ErrorText()));

        // The mode is restored before the checks, so that the locked folder or file can be listed
        // and read, and later removed with the temporary folder.
        if (c.locked)
            ::chmod(locked.constData(), lockedStat.st_mode & 07777);
        EXPECT_EQ(FolderEntries(dir.path()), rootBefore);
        EXPECT_EQ(FolderEntries(folder), folderBefore);
        EXPECT_EQ(ReadFileBytes(kept), bytesBefore);
    }
}

// ---- files a user made read-only, folders that take no new file ---------

// As an ordinary user in a folder of its own, which that user may enter.
class IniRightsTest : public ::testing::Test {
protected:
    // The temporary folder is opened to others so that the ordinary user can reach the "cfg"
    // folder below it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ::chmod(QFile::encodeName(m_dir.path()), 0755);
        m_folder = m_dir.path() + QStringLiteral("/cfg");
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }
    // A read-only "cfg" would stop QTemporaryDir from removing the file inside it.
    void TearDown() override { ::chmod(QFile::encodeName(m_folder), 0755); }

    // The file and its folder owned by the ordinary user, with these modes.
    void Arrange(const QByteArray& bytes, mode_t fileMode, mode_t folderMode)
    {
        ::chmod(QFile::encodeName(m_folder), 0755);
        QFile::remove(File());
        WriteFileBytes(File(), bytes);
        for (const QString& path : {File(), m_folder}) {
            // As root, the file and the folder are both given to user and group 65534, so that the
            // save, made with ordinary rights, owns them.
            if (::geteuid() == 0) {
                ASSERT_EQ(::chown(QFile::encodeName(path), 65534, 65534), 0);
            }
        }
        ASSERT_EQ(::chmod(QFile::encodeName(File()), fileMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(m_folder), folderMode), 0);
    }
    QString File() const { return m_folder + QStringLiteral("/x.ini"); }
    // Only the permission bits; the result of stat is not checked.
    mode_t Mode() const
    {
        struct stat st {};
        ::stat(QFile::encodeName(File()), &st);
        return st.st_mode & 07777;
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

TEST_F(IniRightsTest, ReadOnlyFileIsRefusedAndOneInAReadOnlyFolderWrittenInPlace)
{
    const QByteArray old = "[S]\nK=old\n";
    struct Case {
        const char* name;
        mode_t fileMode;
        mode_t folderMode;
        long long sizeLimit; // 0: none
        int error;
        QByteArray after;
    };
    // A read-only file is refused even in a writable folder. A writable file in a read-only folder
    // cannot have a temporary file beside it and is rewritten in place. With a 20-byte limit, the
    // new text of more than 40 bytes fails with EFBIG and the old bytes come back.
    const Case cases[] = {
        {"read-only file", 0444, 0755, 0, EACCES, old},
        {"read-only file in a read-only folder", 0444, 0555, 0, EACCES, old},
        {"writable file in a read-only folder", 0644, 0555, 0, 0,
         "[S]\nK=" + QByteArray(40, 'n') + "\n"},
        // Rewritten in place, the text does not fit: the old one goes back.
        {"no room in place", 0644, 0555, 20, EFBIG, old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange(old, c.fileMode, c.folderMode);
        IniFile ini(File());
        ini.WriteString("S", "K", QString(40, QLatin1Char('n')));
        bool saved = false;
        {
            // Both guards end at the closing brace, so they cover only UpdateFile and not the
            // checks that follow.
            OrdinaryFileRights rights;
            std::optional<FileSizeLimit> limit;
            // A limit of 0 means no limit guard is made at all.
            if (c.sizeLimit)
                limit.emplace(c.sizeLimit);
            saved = ini.UpdateFile();
        }
        EXPECT_EQ(saved, c.error == 0);
        EXPECT_EQ(ini.ErrorCode(), c.error);
        if (c.error) {
            // The message has the exact form: Cannot save "<path>": <reason>.
            EXPECT_EQ(ini.ErrorMessage(), "Cannot save \"" + File()
                                              + "\": " + QString::fromUtf8(std::strerror(c.error)));
        }
        EXPECT_EQ(ReadFileBytes(File()), c.after);
        // The file keeps its mode whether it was saved, refused or restored.
        EXPECT_EQ(Mode(), c.fileMode);
        // No temporary file is left, even after the rewrite in place that failed.
        EXPECT_EQ(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"x.ini"});
    }
}

// ---- temporary files that a killed save left behind ---------------------

TEST_F(IniTest, NextSaveRemovesOnlyItsOwnStaleTemporaryFiles)
{
    WriteFileBytes(Path("Quolt-PSU.ini"), "[S]\nK=1\n");
    // As these names show, a stale file is a dot, the exact file name, ".tmp", then one to eight
    // lower-case hex digits.
    const QStringList stale = {".Quolt-PSU.ini.tmp0", ".Quolt-PSU.ini.tmp9f3a0c1d"};
    // Other programs' files, other files' temporary files, and names that only
    // look like the writer's.
    const QStringList foreign = {
        ".Quolt-PSU.ini.tmp",      ".Quolt-PSU.ini.tmp9f3a0c1d0", ".Quolt-PSU.ini.tmpABC",
        ".Quolt-PSU.ini.tmp12~",   ".Quolt-PSU.ini.tmp1.swp",     "Quolt-PSU.ini.tmp1",
        ".quolt-psu.ini.tmp1",     ".Other.ini.tmp1",             ".Quolt-PSU.ini.swp",
        "Quolt-PSU.ini~",
    };
    for (const QString& name : stale + foreign)
        WriteFileBytes(Path(name), "left behind");
    // Only regular files: a folder and a link of the pattern stay.
    ASSERT_TRUE(QDir().mkpath(Path(".Quolt-PSU.ini.tmp2")));
    WriteFileBytes(Path("target"), "not ours to remove");
    // A link with the pattern's name stays, and its target is untouched.
    ASSERT_TRUE(QFile::link(Path("target"), Path(".Quolt-PSU.ini.tmp3")));
    // A save that runs meanwhile holds its file.
    WriteFileBytes(Path(".Quolt-PSU.ini.tmp4"), "being written");
    // An exclusive flock on tmp4 stands for a save in progress; the save must leave that file
    // alone.
    const int held = ::open(QFile::encodeName(Path(".Quolt-PSU.ini.tmp4")), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    IniFile ini(Path("Quolt-PSU.ini"));
    ini.WriteInteger("S", "K", 2);
    ASSERT_TRUE(ini.UpdateFile()) << S(ini.ErrorMessage());
    ::close(held);

    // Only the two stale names are gone, and the save left no temporary file of its own.
    QStringList expected = foreign;
    expected << "Quolt-PSU.ini" << ".Quolt-PSU.ini.tmp2" << "target" << ".Quolt-PSU.ini.tmp3"
             << ".Quolt-PSU.ini.tmp4";
    expected.sort();
    QStringList entries = FolderEntries(m_dir.path());
    entries.sort();
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(ReadFileBytes(Path("Quolt-PSU.ini")), "[S]\nK=2\n");
    for (const QString& name : foreign)
        EXPECT_EQ(ReadFileBytes(Path(name)), "left behind") << S(name);
    EXPECT_EQ(ReadFileBytes(Path("target")), "not ours to remove");
}

} // namespace
