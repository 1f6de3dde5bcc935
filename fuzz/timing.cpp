// The timing-file reader on any file content, and what it read written back
// and read again: every row comes back exactly.
#include "fuzzinput.h"

#include "foundation/qocommon.h"
#include "front/timingfile.h"
#include "platform/inifile.h"

#include <QFile>

#include <vector>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(bytes) == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzzinput::WorkFolder() + QStringLiteral("/Default.time");
    WriteFile(path, QByteArray(reinterpret_cast<const char*>(data), int(size)));

    std::vector<ProgramStep> table(StepTableSize);
    const int last = front::ReadCurveSection(IniFile(path), table.data());
    FUZZ_CHECK(last >= 2 && last <= 999);
    for (int row = last + 1; row <= 999; ++row)
        FUZZ_CHECK(table[size_t(row)].Duration < 0);

    // Saved as the grid holds it (the title row and rows 1 to last).
    {
        IniFile out(path);
        front::WriteCurveSection(out, table.data(), last + 1);
        FUZZ_CHECK_MSG(out.UpdateFile(), out.ErrorMessage());
    }
    std::vector<ProgramStep> again(StepTableSize);
    const int lastAgain = front::ReadCurveSection(IniFile(path), again.data());
    FUZZ_CHECK(lastAgain == last);
    for (int row = 1; row <= last; ++row) {
        const ProgramStep& a = again[size_t(row)];
        const ProgramStep& f = table[size_t(row)];
        FUZZ_CHECK(a.Duration == f.Duration);
        FUZZ_CHECK_MSG(a.Volt == f.Volt, QString::number(f.Volt, 'g', 17));
        FUZZ_CHECK_MSG(a.Ampe == f.Ampe, QString::number(f.Ampe, 'g', 17));
    }
    FUZZ_CHECK(front::WithTimingExtension(path).endsWith(QStringLiteral(".time")));
    return 0;
}
