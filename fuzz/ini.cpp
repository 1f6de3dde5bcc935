// The INI file: any file content is read, the program's keys are written
// with any values, and after the write to disk every written value reads back
// as written and every other key of the file as it was.
#include "fuzzinput.h"

#include "platform/inifile.h"
#include "platform/numtext.h"

#include <QFile>
#include <QHash>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// The sections and keys the program writes.
const char* const Sections[] = {"Device", "Program", "Curve"};
// Keys in mixed case, such as "ampe010", still meet the others on one place, because every place
// is built from case-folded names.
const char* const Keys[] = {"Address", "Port", "InitString0", "ResetOnConnect", "SaveMeasEvery",
                            "ThermCoefA", "MonospaceFont", "Duration001", "Volt999", "ampe010"};

// The place key "section\nkey" is built from this folded form, so names that differ only in case
// share one entry in written, erased and typed.
QString Name(const QString& text) { return text.toCaseFolded(); }

// What a written value reads back as: line breaks became blanks, and blanks
// around it are not kept.
QString AsRead(const QString& value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    return QString::fromUtf8(bytes.trimmed());
}

// This is the default for every ReadString. Reading it back means the key was not found, and a
// written entry whose optional was reset expects exactly that.
const QString Missing = QStringLiteral("\x01missing");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DecimalSeparator = '.';
    fuzzinput::Input in(data, size);
    const QByteArray content = in.Bytes(255) + in.Bytes(255);
    // The file is rewritten at the same path on every run, and WorkFolder creates its folder only
    // once per process. Two length-prefixed chunks let the content reach 510 bytes, although one
    // length byte stops at 255.
    const QString path = fuzzinput::WorkFolder() + QStringLiteral("/Quolt-PSU.ini");
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

    IniFile ini(path);
    // Up to 64 key lines are taken as the raw text shows them. before[i] holds what the reader
    // gives for places[i] before any change.
    const std::vector<fuzzinput::IniPlace> places = fuzzinput::IniPlaces(content, 64);
    std::vector<QString> before;
    for (const fuzzinput::IniPlace& p : places)
        before.push_back(ini.ReadString(p.section, p.key, Missing));

    // Writes and erases; what each place must read afterwards.
    QHash<QString, std::optional<QString>> written; // folded "section\nkey"
    QHash<QString, bool> erased;                     // folded section
    struct Typed {
        QString section, key;
        int kind;
        qint64 integer;
        double real;
    };
    // Only the last write to a place counts. A string write removes the typed entry, so the typed
    // checks cover only places whose last write was typed.
    QHash<QString, Typed> typed; // the last write of a place, when it was typed
    const int operations = in.Byte() % 8;
    for (int i = 0; i < operations; ++i) {
        const std::uint8_t op = in.Byte();
        // One byte picks both the section and the operation. For example, op 13 gives 13 % 5 = 3,
        // a float write, and 13 >> 3 = 1, which is "Program".
        const QString section = QLatin1String(Sections[(op >> 3) % 3]);
        const QString key = QLatin1String(Keys[in.Byte() % 10]);
        const QString place = Name(section) + QLatin1Char('\n') + Name(key);
        switch (op % 5) {
        case 0: {
            const QString value = in.Text(40);
            ini.WriteString(section, key, value);
            written[place] = AsRead(value);
            typed.remove(place);
            break;
        }
        case 1: {
            const int value = in.Raw<int>();
            ini.WriteInteger(section, key, value);
            written[place] = QString::number(value);
            // kind 1 is an integer, 2 a bool and 3 a float. The integer field holds the bool as 0
            // or 1.
            typed[place] = {section, key, 1, value, 0};
            break;
        }
        case 2: {
            const bool value = in.Bool();
            ini.WriteBool(section, key, value);
            written[place] = value ? QStringLiteral("1") : QStringLiteral("0");
            typed[place] = {section, key, 2, value, 0};
            break;
        }
        case 3: {
            const double value = in.Double();
            ini.WriteFloat(section, key, value);
            written[place] = FloatToStrGeneral(value);
            typed[place] = {section, key, 3, 0, value};
            break;
        }
        default:
            ini.EraseSection(section);
            // Earlier writes in this section now expect absence. A later write to the same place
            // assigns written again and brings it back.
            erased[Name(section)] = true;
            for (auto it = written.begin(); it != written.end(); ++it) {
                if (it.key().startsWith(Name(section) + QLatin1Char('\n')))
                    it.value().reset();
            }
            for (auto it = typed.begin(); it != typed.end();) {
                if (Name(it->section) == Name(section))
                    it = typed.erase(it);
                else
                    ++it;
            }
            break;
        }
    }
    // The writes reach disk only here. A fresh IniFile on the same path then checks the file
    // itself, not the in-memory state.
    FUZZ_CHECK_MSG(ini.UpdateFile(), ini.ErrorMessage());

    const IniFile back(path);
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        const int nl = it.key().indexOf(QLatin1Char('\n'));
        const QString read = back.ReadString(it.key().left(nl), it.key().mid(nl + 1), Missing);
        FUZZ_CHECK_MSG(read == it.value().value_or(Missing), it.key() + QStringLiteral(" = ") + read);
    }
    for (const Typed& t : typed) {
        if (t.kind == 1)
            FUZZ_CHECK(back.ReadInteger(t.section, t.key, 0) == t.integer);
        if (t.kind == 2)
            FUZZ_CHECK(back.ReadBool(t.section, t.key, !t.integer) == bool(t.integer));
        if (t.kind == 3) {
            // Not-a-number and the infinities read as the default.
            const double read = back.ReadFloat(t.section, t.key, 0);
            // The expected value is the written text parsed back, not the raw double, because the
            // general format keeps only 15 significant digits.
            const double expected =
                std::isfinite(t.real) ? StrToFloatDef(FloatToStrGeneral(t.real), 0) : 0;
            FUZZ_CHECK(read == expected);
        }
    }
    for (size_t i = 0; i < places.size(); ++i) {
        const fuzzinput::IniPlace& p = places[i];
        const QString place = Name(p.section) + QLatin1Char('\n') + Name(p.key);
        // Places that were written, or whose section was ever erased, are skipped. Every other key
        // line of the original content must read as it did before.
        if (written.contains(place) || erased.contains(Name(p.section)))
            continue;
        const QString read = back.ReadString(p.section, p.key, Missing);
        FUZZ_CHECK_MSG(read == before[i], p.section + QLatin1Char('/') + p.key + QStringLiteral(": ")
                                              + before[i] + QStringLiteral(" -> ") + read);
    }
    return 0;
}
