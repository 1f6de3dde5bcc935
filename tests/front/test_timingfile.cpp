// The timed program's section without a window: thousandths, the bytes of a
// save, a load and save that change nothing, what a load makes of missing
// rows, and the extension of a save-as.
#include "front/timingfile.h"

#include "platform/inifile.h"
#include "support/testhelpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace front;

namespace {

// value x 1000 in double arithmetic, truncated toward zero (DefaultWatt is
// written so) and to the nearest whole number (a program's volts and
// amperes).
TEST(Thousandths, TruncatedAndNearest)
{
    // Values past the 32-bit range clamp to these ends, as the 1e12 cases show, and NaN gives 0.
    constexpr qint32 Max = std::numeric_limits<qint32>::max();
    constexpr qint32 Min = std::numeric_limits<qint32>::min();
    struct Case {
        double value;
        qint32 truncated;
        qint32 nearest;
    };
    // In double arithmetic, 1.001 times 1000 is just under 1001, so truncation gives 1000 and
    // rounding gives 1001. Halves round away from zero: 0.0005 gives 1 and -0.0005 gives -1.
    const Case cases[] = {
        {1.001, 1000, 1001}, // 1000.9999999999999
        {4.007, 4006, 4007},
        {12.3456, 12345, 12346},
        {12.3454, 12345, 12345},
        {-12.3456, -12345, -12346},
        {5.0, 5000, 5000},
        {0.01, 10, 10},
        {-1.5, -1500, -1500},
        {0.0005, 0, 1},
        {-0.0005, 0, -1},
        {0.0004999, 0, 0},
        {-0.001, -1, -1},
        {1e12, Max, Max},
        {-1e12, Min, Min},
        {std::nan(""), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Thousandths(c.value), c.truncated);
        EXPECT_EQ(NearestThousandths(c.value), c.nearest);
    }
}

// The table is indexed by grid row, with row 0 the title row. Path is the file in a fresh
// temporary folder for each test.
class CurveTest : public ::testing::Test {
protected:
    QString Path() const { return m_dir.path() + QStringLiteral("/prog.time"); }
    QTemporaryDir m_dir;
    ProgramStep table[StepTableSize];
};

// A save removes the old section first, so rows beyond the grid are gone,
// while other sections of the file stay.
TEST_F(CurveTest, SixStepRowsGiveKeys001To006Only)
{
    // The file starts with an old row 7 and a Notes section, both of which the save has to deal
    // with.
    WriteFileBytes(Path(), "[Curve]\nDuration007=9\nVolt007=1\nAmpe007=1\n\n[Notes]\nby=hand\n");
    const ProgramStep steps[] = {{5, 0.01, 5, 0},          {1.001, -0.0005, 0, 0},
                                 {12.3456, 1.5, 3600, 0},  {0, 0, -1, 0},
                                 {-0.001, -0.001, -3, 0}, {30, 3, 2147483647, 0}};
    // Steps go into rows 1 to 6. The initializer order is volts, amperes, duration.
    for (int i = 0; i < 6; ++i)
        table[i + 1] = steps[i];
    // The count of 7 passed below is the title row plus six steps, so row 7 is left out.
    table[7] = {9, 9, 9, 0}; // beyond the grid's rows: not written
    IniFile ini(Path());
    WriteCurveSection(ini, table, 7);
    // UpdateFile puts the changes on disk, and its error text explains a failure.
    ASSERT_TRUE(ini.UpdateFile()) << ini.ErrorMessage().toStdString();
    // The old Curve section, with its row 7, is gone, and the new one is appended after Notes.
    // Durations are written as stored, including -1, -3 and the 32-bit maximum, while volts and
    // amperes are rounded to thousandths.
    EXPECT_EQ(ReadFileBytes(Path()).toStdString(), "[Notes]\n"
                                               "by=hand\n"
                                               "\n"
                                               "[Curve]\n"
                                               "Duration001=5\n"
                                               "Volt001=5000\n"
                                               "Ampe001=10\n"
                                               "Duration002=0\n"
                                               "Volt002=1001\n"
                                               "Ampe002=-1\n"
                                               "Duration003=3600\n"
                                               "Volt003=12346\n"
                                               "Ampe003=1500\n"
                                               "Duration004=-1\n"
                                               "Volt004=0\n"
                                               "Ampe004=0\n"
                                               "Duration005=-3\n"
                                               "Volt005=-1\n"
                                               "Ampe005=-1\n"
                                               "Duration006=2147483647\n"
                                               "Volt006=30000\n"
                                               "Ampe006=3000\n");
}

// What a load reads, a save writes again unchanged: every value of a file
// written by a save, here 0 to +-99999 and the ends of the 32-bit range.
TEST_F(CurveTest, ALoadAndASaveWriteTheSameBytes)
{
    // These are the two ends of the 32-bit range with their neighbours, and every value from
    // -99999 to 99999.
    std::vector<qint32> values = {std::numeric_limits<qint32>::min(),
                                  std::numeric_limits<qint32>::min() + 1,
                                  std::numeric_limits<qint32>::max() - 1,
                                  std::numeric_limits<qint32>::max()};
    for (qint32 n = -99999; n <= 99999; ++n)
        values.push_back(n);
    const QString saved = m_dir.path() + QStringLiteral("/saved.time");
    // Each file carries 1998 values. The duration repeats the volt value, so durations are checked
    // over the same range.
    const size_t perFile = 2 * 999; // Volt and Ampe of each row
    for (size_t first = 0; first < values.size(); first += perFile) {
        QByteArray file = "[Curve]\n";
        for (int row = 1; row <= 999; ++row) {
            // The clamp makes the last file reuse the final pair for its remaining rows, so every
            // file still has all 999 rows.
            const size_t i = std::min(first + 2 * (row - 1), values.size() - 2);
            const QByteArray key = QByteArray::number(row).rightJustified(3, '0');
            file += "Duration" + key + "=" + QByteArray::number(values[i]) + "\n";
            file += "Volt" + key + "=" + QByteArray::number(values[i]) + "\n";
            file += "Ampe" + key + "=" + QByteArray::number(values[i + 1]) + "\n";
        }
        WriteFileBytes(Path(), file);
        // The file is read into the table and written back with 1000 grid rows, which covers rows
        // 1 to 999.
        ReadCurveSection(IniFile(Path()), table);
        // Removing the previous output means each round compares a file that holds only this
        // write.
        QFile::remove(saved);
        IniFile ini(saved);
        WriteCurveSection(ini, table, 1000);
        ASSERT_TRUE(ini.UpdateFile()) << ini.ErrorMessage().toStdString();
        ASSERT_EQ(ReadFileBytes(saved).toStdString(), file.toStdString())
            << "from value " << values[first];
    }
}

TEST_F(CurveTest, AGridWithOnlyTheTitleRowLeavesNoSection)
{
    WriteFileBytes(Path(), "[Curve]\nDuration001=5\n");
    IniFile ini(Path());
    // A count of 1 is the title row alone, so the existing section is removed and the file ends up
    // empty.
    WriteCurveSection(ini, table, 1);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadFileBytes(Path()), QByteArray());
}

TEST_F(CurveTest, MissingRowsReadAsUnusedAndTheLastUsedRowCounts)
{
    struct Case {
        const char* name;
        QByteArray file;
        int last;
    };
    const Case cases[] = {
        {"rows 1, 2 and 5", "[curve]\nDuration001=1\nVolt001=12345\nAmpe001=100\n"
                            "Duration002=0\nVolt002=1\nAmpe002=2\n"
                            "Duration005=10\nVolt005=3000\nAmpe005=500\n", 5},
        {"row 999", "[Curve]\nDuration999=7\nVolt999=1000\nAmpe999=1000\n", 999},
        {"row 1 only", "[Curve]\nDuration001=7\n", 2},
        {"no section", "[Program]\nDuration001=7\n", 2},
        {"no INI file", QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11), 2},
        {"negative durations", "[Curve]\nDuration003=-1\nDuration004=-3\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(Path(), c.file);
        EXPECT_EQ(ReadCurveSection(IniFile(Path()), table), c.last);
    }

    WriteFileBytes(Path(), cases[0].file);
    ASSERT_EQ(ReadCurveSection(IniFile(Path()), table), 5);
    EXPECT_EQ(table[1].Duration, 1);
    // A file value of 12345 reads as 12.345 V; 12.3456 V would have been saved as this value.
    EXPECT_DOUBLE_EQ(table[1].Volt, 12.345); // 12.3456 V as stored
    EXPECT_DOUBLE_EQ(table[1].Ampe, 0.1);
    for (int row : {3, 4}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(table[row].Duration, -1);
        EXPECT_DOUBLE_EQ(table[row].Volt, -0.001);
        EXPECT_DOUBLE_EQ(table[row].Ampe, -0.001);
    }
    EXPECT_EQ(table[5].Duration, 10);
    // Row 999 is also reset to unused, so nothing from the earlier cases survives in the table.
    EXPECT_EQ(table[999].Duration, -1);
}

// The section's keys are found as every key of the file is: in the first
// section of the name, regardless of case, the first of each name, blanks
// around the value ignored; other spellings of a row's number name no row.
TEST_F(CurveTest, KeysAreFoundAsAnyKeyOfTheFileIs)
{
    // Of the three curve-like sections, only the first [CURVE] is used: the [Program] row 3 and
    // the later [Curve] row 6 are ignored. "duration001 = 7" wins over the later 8, blanks around
    // 12345 and before Ampe004 are ignored, and "abc" reads as unused. Duration02, 0003, 000, 1000
    // and Durations003 name no row, and "+1" is one thousandth.
    WriteFileBytes(Path(), "[Program]\nDuration003=99\n"
                           "[CURVE]\n"
                           "duration001 = 7\nDURATION001=8\nvOLT001=  12345 \nAmpe001=abc\n"
                           "Duration02=5\nDuration0003=5\nDuration000=5\nDuration1000=5\n"
                           "Durations003=5\n Ampe004=250\nVolt004=+1\n"
                           "Duration005=-1\nVolt005=2147483647\nAmpe005=-2147483648\n"
                           "[Curve]\nDuration006=6\n");
    struct Case {
        int row;
        ProgramStep step; // Volt, Ampe, Duration
    };
    const Case cases[] = {
        {1, {12.345, -0.001, 7, 0}},
        {2, {-0.001, -0.001, -1, 0}},
        {3, {-0.001, -0.001, -1, 0}},
        {4, {0.001, 0.25, -1, 0}},
        {5, {2147483.647, -2147483.648, -1, 0}},
        {6, {-0.001, -0.001, -1, 0}},
        {999, {-0.001, -0.001, -1, 0}},
    };
    // Rows 4 and 5 carry volts and amperes but no duration, and the count stays 2, so they do not
    // raise it.
    ASSERT_EQ(ReadCurveSection(IniFile(Path()), table), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(table[c.row].Duration, c.step.Duration);
        EXPECT_EQ(table[c.row].Volt, c.step.Volt);
        EXPECT_EQ(table[c.row].Ampe, c.step.Ampe);
    }
}

TEST(TimingExtension, AppendedUnlessTheNameEndsInTimeInAnyCase)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/d/prog", "/d/prog.time"},
        {"/d/prog.txt", "/d/prog.txt.time"},
        {"/d/prog.Time", "/d/prog.Time"},
        {"/d/prog.TIME", "/d/prog.TIME"},
        {"/d/prog.time", "/d/prog.time"},
        {"/d/prog.times", "/d/prog.times.time"},
        {"/d.time/prog", "/d.time/prog.time"},
        {"/d/progtime", "/d/progtime.time"},
    };
    // ".time" is kept in any case, but only as the name's own ending. ".times", a folder called
    // d.time and "progtime" without the dot all still get ".time".
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(WithTimingExtension(QString::fromUtf8(path)), QString::fromUtf8(expected));
}

} // namespace
