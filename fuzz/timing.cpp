// The timing-file reader on any file content, and the save of what it read
// into that content, made in memory as the save makes the file. The reader
// finds what a look-up of each key finds; the saved text reads back as the
// same program and nothing more, ends in the one Curve section, and keeps
// every other key of the file.
#include "fuzzinput.h"

#include "foundation/qocommon.h"
#include "front/timingfile.h"
#include "platform/inifile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool SameStep(const ProgramStep& a, const ProgramStep& b)
{
    return a.Duration == b.Duration && a.Volt == b.Volt && a.Ampe == b.Ampe;
}

QString Shown(const ProgramStep& step)
{
    return QStringLiteral("%1 s, %2 V, %3 A")
        .arg(step.Duration)
        .arg(QString::number(step.Volt, 'g', 17), QString::number(step.Ampe, 'g', 17));
}

QString Folded(const QString& name) { return name.toCaseFolded(); }

constexpr int SavedRows = 50;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), int(size));
    const IniFile file = IniFile::FromText(content);

    std::vector<ProgramStep> table(StepTableSize);
    const int last = front::ReadCurveSection(file, table.data());
    FUZZ_CHECK(last >= 2 && last <= 999);
    FUZZ_CHECK(last == 2 || table[size_t(last)].Duration >= 0);
    for (int row = last + 1; row <= 999; ++row)
        FUZZ_CHECK(table[size_t(row)].Duration < 0);
    // Each row holds what a look-up of its keys finds: checked for the rows
    // read as present and the rows that a key of the file may name.
    const QString curve = Folded(front::CurveSection);
    const std::vector<fuzzinput::IniPlace> places = fuzzinput::IniPlaces(content, 256);
    std::vector<bool> named(StepTableSize);
    for (const fuzzinput::IniPlace& p : places) {
        const int row = p.key.right(3).toInt();
        if (Folded(p.section) == curve && row >= 1 && row <= 999)
            named[size_t(row)] = true;
    }
    const ProgramStep missing{-0.001, -0.001, -1, 0};
    for (int row = 1; row <= 999; ++row) {
        const ProgramStep& step = table[size_t(row)];
        if (!named[size_t(row)] && SameStep(step, missing))
            continue;
        const QString digits = QString::number(row).rightJustified(3, QLatin1Char('0'));
        const ProgramStep found{
            0.001 * file.ReadInteger(front::CurveSection, QStringLiteral("Volt") + digits, -1),
            0.001 * file.ReadInteger(front::CurveSection, QStringLiteral("Ampe") + digits, -1),
            file.ReadInteger(front::CurveSection, QStringLiteral("Duration") + digits, -1), 0};
        FUZZ_CHECK_MSG(SameStep(step, found), QStringLiteral("row %1: %2, looked up %3")
                                                  .arg(row)
                                                  .arg(Shown(step), Shown(found)));
    }
    // Volts and amperes are whole thousandths, so that a save keeps them.
    for (int row = 1; row <= 999; ++row) {
        const ProgramStep& step = table[size_t(row)];
        FUZZ_CHECK_MSG(0.001 * front::NearestThousandths(step.Volt) == step.Volt, Shown(step));
        FUZZ_CHECK_MSG(0.001 * front::NearestThousandths(step.Ampe) == step.Ampe, Shown(step));
    }

    // Saved into the same content as the grid holds it after the load (the
    // title row and rows 1 to last), but with at most SavedRows step rows: a
    // longer program is saved as a grid whose later rows were removed. Every
    // row costs the same work, and a save and read-back of all 999 took as
    // long as a hundred short inputs.
    const int rows = std::min(last, SavedRows);
    IniFile saved = file;
    front::WriteCurveSection(saved, table.data(), rows + 1);
    const QByteArray text = saved.Text();

    // The rows of the grid and no others: rows of the old section beyond the
    // grid are gone.
    int lastUsed = 2;
    for (int row = 1; row <= rows; ++row) {
        if (table[size_t(row)].Duration >= 0)
            lastUsed = std::max(lastUsed, row);
    }
    std::vector<ProgramStep> again(StepTableSize);
    const IniFile back = IniFile::FromText(text);
    FUZZ_CHECK(front::ReadCurveSection(back, again.data()) == lastUsed);
    for (int row = 1; row <= 999; ++row) {
        const ProgramStep& expected = row <= rows ? table[size_t(row)] : missing;
        FUZZ_CHECK_MSG(SameStep(again[size_t(row)], expected),
                       QStringLiteral("row %1: %2, read back %3")
                           .arg(row)
                           .arg(Shown(expected), Shown(again[size_t(row)])));
    }

    // The section ends the file: its header, then three keys a row in their
    // order; no key before it stands in a section of that name.
    int end = text.size();
    for (int k = 3 * rows - 1; k >= -1; --k) {
        FUZZ_CHECK(end > 0 && text[end - 1] == '\n');
        const int start = text.lastIndexOf('\n', end - 2) + 1;
        const QByteArray line = QByteArray::fromRawData(text.constData() + start, end - 1 - start);
        char expected[16] = "[Curve]";
        if (k >= 0) {
            const char* const names[] = {"Duration", "Volt", "Ampe"};
            std::snprintf(expected, sizeof expected, "%s%03d=", names[k % 3], k / 3 + 1);
        }
        FUZZ_CHECK_MSG(k >= 0 ? line.startsWith(expected) : line == expected,
                       QString::fromUtf8(line) + QStringLiteral(" for ") + QLatin1String(expected));
        end = start;
    }
    for (const fuzzinput::IniPlace& p : fuzzinput::IniPlaces(text.left(end), size_t(-1)))
        FUZZ_CHECK_MSG(Folded(p.section) != curve, p.section + QLatin1Char('/') + p.key);

    // Every other key of the file reads as it did.
    const QString none = QStringLiteral("\x01none");
    for (const fuzzinput::IniPlace& p : places) {
        if (Folded(p.section) == curve)
            continue;
        const QString before = file.ReadString(p.section, p.key, none);
        const QString after = back.ReadString(p.section, p.key, none);
        FUZZ_CHECK_MSG(after == before, p.section + QLatin1Char('/') + p.key + QStringLiteral(": ")
                                            + before + QStringLiteral(" -> ") + after);
    }
    return 0;
}
