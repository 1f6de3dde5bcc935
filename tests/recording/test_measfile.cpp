// The texts of the measurement files: folder and file names, header, rows.
#include "recording/measfile.h"

#include "recordingsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using recording::AppendRow;
using recording::FileStamp;
using recording::HeaderLines;
using recording::MeasurementFolder;
using recording::SafeFolderName;

const LocaleTimeFormats Posix{"%m/%d/%y", "%H:%M:%S"};

std::string Row(const LogRecord& record, bool hasDmm)
{
    QByteArray out;
    AppendRow(out, record, hasDmm, Posix);
    return out.toStdString();
}

// The row tests name the multimeter value and unit first.
LogRecord Record(double volt, double amp, qint32 status, double dmm, const char* unit,
                 double time = When)
{
    return MakeRecord(volt, amp, status, time, dmm, unit);
}

TEST(MeasurementFile, FolderNamesFromTheInstrumentStayInsideTheirFolder)
{
    struct Case {
        QString name;
        const char* safe;
    };
    const Case cases[] = {
        {"SPM6103", "SPM6103"},
        {"XP9000 Unsupported", "XP9000 Unsupported"},
        {" Unsupported", " Unsupported"},
        {"", "_"},
        {".", "_"},
        {"..", "_"},
        {"...", "_"},
        {"../../x Unsupported", ".._.._x Unsupported"},
        {"/etc", "_etc"},
        {"a/b", "a_b"},
        {"..x", "..x"},
        {QString::fromUtf8("SN\x01\x1f\x7f" "1"), "SN___1"},
        {QString::fromUtf8("SN\tX\rY"), "SN_X_Y"},
        {QString(QChar(0)) + "x", "_x"},
        {QString::fromUtf8("\xC2\x85" "x"), "_x"}, // NEL, a C1 control
        {QString::fromUtf8("M\xC2\xB5-1"), "M\xC2\xB5-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(SafeFolderName(c.name).toUtf8().toStdString(), c.safe);
    }
}

// A folder name may have 255 bytes. A longer one keeps what fits of its
// beginning, whole characters only, and a hash of the whole name behind a
// "~", so that names alike in their first 246 bytes still differ.
TEST(MeasurementFile, FolderNamesTooLongForAFolderAreCut)
{
    const QString micro = QString::fromUtf8("\xC2\xB5");   // two bytes
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // four bytes
    struct Case {
        const char* name;
        QString text;
        QString kept; // the beginning the folder name keeps
        int bytes;    // of the folder name
    };
    const Case cases[] = {
        {"255 bytes fit", QString(255, 'a'), QString(255, 'a'), 255},
        {"256 bytes", QString(256, 'a'), QString(246, 'a'), 255},
        {"two-byte characters, cut before one", "x" + micro.repeated(150),
         "x" + micro.repeated(122), 254},
        {"four-byte characters", smile.repeated(80), smile.repeated(61), 253},
        {"made safe first", "a/" + QString(300, 'b'), "a_" + QString(244, 'b'), 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString safe = SafeFolderName(c.text);
        const QByteArray bytes = safe.toUtf8();
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_TRUE(safe.startsWith(c.kept)) << bytes.toStdString();
        EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << "a character was cut";
        if (safe != c.text) {
            EXPECT_EQ(safe.size() - c.kept.size(), 9);
            EXPECT_EQ(safe.mid(c.kept.size(), 1), "~");
        }
    }
    // The same name gives the same folder in every run.
    EXPECT_EQ(SafeFolderName(QString(256, 'a')), QString(246, 'a') + "~9c78512a");
    // Names that differ only behind the kept beginning get folders of their own.
    const QString common(300, 'M');
    EXPECT_NE(SafeFolderName(common + "1"), SafeFolderName(common + "2"));
    EXPECT_NE(SafeFolderName(common + "/"), SafeFolderName(common + "_"));
}

TEST(MeasurementFile, FolderPerDeviceOrOneForAll)
{
    const QString data = QStringLiteral("/home/bench/varnell/Quolt-PSU/");
    EXPECT_EQ(MeasurementFolder(data, false, "SPM6103", "SN1"), data + "Measured");
    EXPECT_EQ(MeasurementFolder(data, true, "SPM6103", "SN1"), data + "Measured/SPM6103/SN1");
    EXPECT_EQ(MeasurementFolder(data, true, "../../x Unsupported", ".."),
              data + "Measured/.._.._x Unsupported/_");
    EXPECT_EQ(MeasurementFolder(data, true, "", ""), data + "Measured/_/_");
}

TEST(MeasurementFile, StampOfTheProgramStart)
{
    struct Case {
        double start;
        const char* stamp;
    };
    const Case cases[] = {
        {When + 0.042 / 86400.0, "2026-03-14_14-03-05_042"},
        {46095.0, "2026-03-14_00-00-00_000"},
        {46095.0 + 0.999 / 86400.0 + (23 * 3600 + 59 * 60 + 59) / 86400.0,
         "2026-03-14_23-59-59_999"},
        {36526.0 + (9 * 3600 + 5 * 60 + 7.5) / 86400.0, "2000-01-01_09-05-07_500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        EXPECT_EQ(FileStamp(c.start).toStdString(), c.stamp);
    }
}

TEST(MeasurementFile, HeaderHasFourOrSixColumns)
{
    EXPECT_EQ(HeaderLines("Quolt Controller", "OWON,SPE6103,SN1,FV1", false).toStdString(),
              "# Title: \tQuolt Controller\n"
              "# PSU IDN: \tOWON,SPE6103,SN1,FV1\n"
              "# date time\tVoltage V\tCurrent A\tFlag DEC\n");
    EXPECT_EQ(HeaderLines(QString::fromUtf8("Bench \xC2\xB5"), "OWON,SPM6103,SN2,FV2", true)
                  .toStdString(),
              "# Title: \tBench \xC2\xB5\n"
              "# PSU IDN: \tOWON,SPM6103,SN2,FV2\n"
              "# date time\tVoltage V\tCurrent A\tFlag DEC\tDMM Value\tDMM Unit\n");
    EXPECT_EQ(HeaderLines("", "", false).toStdString(),
              "# Title: \t\n# PSU IDN: \t\n# date time\tVoltage V\tCurrent A\tFlag DEC\n");
    // A title with line breaks stays on its line.
    EXPECT_EQ(HeaderLines("Lab\r\nB", "OWON,\tSP\n", false).toStdString(),
              "# Title: \tLab  B\n# PSU IDN: \tOWON, SP \n"
              "# date time\tVoltage V\tCurrent A\tFlag DEC\n");
}

TEST(MeasurementFile, RowFields)
{
    struct Case {
        LogRecord record;
        bool hasDmm;
        const char* row;
    };
    const Case cases[] = {
        {Record(12.0, 1.5, 65, 1.2345, "V"), false, "03/14/26 14:03:05\t12.000\t1.500\t65\n"},
        {Record(12.0, 1.5, 65, 1.2345, "V"), true,
         "03/14/26 14:03:05\t12.000\t1.500\t65\t1.2345\tV\n"},
        // Three decimals, rounded half away from zero, a leading minus.
        {Record(-0.0015, 2.9995, 0, 0, ""), true, "03/14/26 14:03:05\t-0.002\t3.000\t0\t0\t\n"},
        {Record(123456.7894, -0.4, 0, 0, ""), false, "03/14/26 14:03:05\t123456.789\t-0.400\t0\n"},
        // The status word unsigned: 2^32 plus a negative value.
        {Record(1, 1, -1, 0, ""), false, "03/14/26 14:03:05\t1.000\t1.000\t4294967295\n"},
        {Record(1, 1, qint32(0x80000041), 0, ""), false,
         "03/14/26 14:03:05\t1.000\t1.000\t2147483713\n"},
        // The general number format of the multimeter value.
        {Record(0, 0, 0, 0.000001, "A"), true, "03/14/26 14:03:05\t0.000\t0.000\t0\t1E-6\tA\n"},
        {Record(0, 0, 0, 0.00001, "A"), true, "03/14/26 14:03:05\t0.000\t0.000\t0\t0.00001\tA\n"},
        {Record(0, 0, 0, 1e15, "Ohm"), true, "03/14/26 14:03:05\t0.000\t0.000\t0\t1E15\tOhm\n"},
        {Record(0, 0, 0, -268000000, "mV"), true,
         "03/14/26 14:03:05\t0.000\t0.000\t0\t-268000000\tmV\n"},
        {Record(0, 0, 0, 21.5, "\xC2\xB0" "C"), true,
         "03/14/26 14:03:05\t0.000\t0.000\t0\t21.5\t\xC2\xB0" "C\n"},
        // A unit the instrument sent with a TAB or a line break keeps the row
        // at its six fields.
        {Record(0, 0, 0, 1, "A\tB\n"), true, "03/14/26 14:03:05\t0.000\t0.000\t0\t1\tA B \n"},
        // The first second after midnight shows the date alone.
        {Record(1, 2, 3, 0, "", 46095.0), false, "03/14/26\t1.000\t2.000\t3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(Row(c.record, c.hasDmm), c.row);
    }
}

TEST(MeasurementFile, RecordsNeverFilledGiveNoRow)
{
    for (double time : {0.0, 10.0, -5.0}) {
        SCOPED_TRACE(time);
        EXPECT_EQ(Row(Record(1, 1, 1, 1, "V", time), true), "");
    }
    EXPECT_NE(Row(Record(1, 1, 1, 1, "V", 10.001), true), "");
}

} // namespace
