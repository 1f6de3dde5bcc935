/*
 * Supplies the about-box texts: numbers and strings from the program's embedded version block, and
 * texts fixed by the compiler at build time. The block is loaded lazily into one shared
 * TVersionInfo by EnsureVersionInfo, from the Qt resource system or from a test block, and parsed
 * with ParseVersionBlock. String lookups merge all string tables into one hash and answer a key
 * from it; the texts pass through a 255-character bound. The test hooks drop the shared object so
 * the next request loads again, and LoadCount counts each load.
 */
#include "foundation/versioninfo.h"

#include "foundation/boundedtext.h"
#include "foundation/versionblock.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>

// The resource file lives in ampdesk_core, a static library: referencing its
// initialiser keeps the linker from dropping it.
static void initResources()
{
    Q_INIT_RESOURCE(ampdesk);
}

namespace {

// The leading colon makes QFile read from the compiled-in Qt resources, not from the file system.
const QString VersionResourcePath = QStringLiteral(":/RT_VERSION/1");

class TVersionInfo {
public:
    bool Available = false;
    VersionBlock Resource;
};

// Null means not yet loaded; the test hooks reset it to force a reload.
std::unique_ptr<TVersionInfo> VersionInfoObject;
// When set, its bytes replace the resource, even an empty one, which reads as no block.
std::optional<QByteArray> TestBlock;
int LoadCount = 0;

QString cut255(const QString& text)
{
    return BoundedText<255>(text).text();
}

void LoadVersionResource(TVersionInfo& info)
{
    ++LoadCount;
    // Cleared first so that every early return leaves the block unavailable.
    info.Available = false;
    QByteArray data;
    if (TestBlock) {
        data = *TestBlock;
    } else {
        initResources();
        QFile file(VersionResourcePath);
        if (!file.open(QIODevice::ReadOnly))
            return;
        data = file.readAll();
    }
    if (data.isEmpty())
        return;
    // A block that does not parse reads as no block at all.
    info.Available = ParseVersionBlock(data, info.Resource);
}

// Reads the block on the first request only; later requests never retry.
TVersionInfo& EnsureVersionInfo()
{
    if (!VersionInfoObject) {
        VersionInfoObject = std::make_unique<TVersionInfo>();
        LoadVersionResource(*VersionInfoObject);
    }
    return *VersionInfoObject;
}

// Pascal's Trim: blanks and control characters at both ends.
bool isBlank(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0x20)
            return false;
    // An empty text also counts as blank.
    return true;
}

bool CollectVersionStrings(QHash<QString, QString>& list)
{
    const TVersionInfo& info = EnsureVersionInfo();
    list.clear();
    if (!info.Available)
        return false;
    // Tables are merged in order and QHash::insert replaces, so a later table's value wins for a
    // repeated key; blank values are skipped and never hide an earlier one.
    for (const VersionStringTable& table : info.Resource.VersionStringTables)
        for (const VersionString& entry : table.Strings)
            if (!isBlank(entry.Value))
                list.insert(entry.Key, entry.Value);
    return true;
}

QString VersionValue(const QString& key)
{
    QHash<QString, QString> list;
    // Without a block every key reads "N/A"; a key absent from all tables gives an empty text
    // instead.
    if (!CollectVersionStrings(list))
        return QStringLiteral("N/A");
    return cut255(list.value(key));
}

QString VersionNumberText(const quint16 version[4])
{
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts << QString::number(version[i]);
    return parts.join(QLatin1Char('.'));
}

} // namespace

QString FileVersionText()
{
    const TVersionInfo& info = EnsureVersionInfo();
    if (!info.Available)
        return QStringLiteral("Not available");
    return cut255(VersionNumberText(info.Resource.Fixed.FileVersion));
}

QString CompanyNameText()
{
    return VersionValue(QStringLiteral("CompanyName"));
}

QString FileDescriptionText()
{
    return VersionValue(QStringLiteral("FileDescription"));
}

QString CopyrightText()
{
    return VersionValue(QStringLiteral("LegalCopyright"));
}

QString TrademarksText()
{
    return VersionValue(QStringLiteral("LegalTrademarks"));
}

QString FormatBuildDate(const QString& compilerDate, const QString& compilerTime)
{
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // simplified() collapses the two blanks of "Jan  5 2025" so that the split gives exactly three
    // parts.
    const QStringList parts = compilerDate.simplified().split(QLatin1Char(' '));
    // Any other shape is shown as given, joined to the time.
    if (parts.size() != 3)
        return cut255(compilerDate + QStringLiteral(" at ") + compilerTime);
    // An unknown month name gives indexOf -1, hence month 0 and "00".
    const int month = months.indexOf(parts.at(0)) + 1;
    // A day of "5" becomes "05".
    const QString day = parts.at(1).rightJustified(2, QLatin1Char('0'));
    const QString monthText = QString::number(month).rightJustified(2, QLatin1Char('0'));
    return cut255(parts.at(2) + QLatin1Char('-') + monthText + QLatin1Char('-') + day
                  + QStringLiteral(" at ") + compilerTime);
}

QString BuildDateText()
{
    return FormatBuildDate(QStringLiteral(__DATE__), QStringLiteral(__TIME__));
}

QString CompilerVersionText()
{
#if defined(__clang__)
    // trimmed() removes the blanks around the compiler's version string.
    return cut255(QStringLiteral("Clang " __clang_version__).trimmed());
#elif defined(__GNUC__)
    return QStringLiteral("GCC ") + QString::number(__GNUC__) + QLatin1Char('.')
           + QString::number(__GNUC_MINOR__) + QLatin1Char('.')
           + QString::number(__GNUC_PATCHLEVEL__);
#else
    return QStringLiteral("unknown compiler");
#endif
}

QString LclVersionText()
{
    return QStringLiteral("Qt " QT_VERSION_STR);
}

QString TargetPlatformText()
{
#if defined(__x86_64__)
    const QString cpu = QStringLiteral("x86_64");
#elif defined(__aarch64__)
    const QString cpu = QStringLiteral("aarch64");
#elif defined(__arm__)
    const QString cpu = QStringLiteral("arm");
#elif defined(__i386__)
    const QString cpu = QStringLiteral("i386");
#elif defined(__riscv) && __riscv_xlen == 64
    const QString cpu = QStringLiteral("riscv64");
#elif defined(__powerpc64__)
    const QString cpu = QStringLiteral("powerpc64");
#else
    const QString cpu = QStringLiteral("unknown");
#endif
#if defined(__linux__)
    const QString os = QStringLiteral("Linux");
#else
    const QString os = QStringLiteral("unknown");
#endif
    return cpu + QStringLiteral(" - ") + os;
}

QString WidgetSetName()
{
    return QStringLiteral("qt") + QString::number(QT_VERSION_MAJOR);
}

QString BuildFlagsText()
{
    QString flags;
    // Each flag starts with a blank so that they join as " 64b VFP".
    if (sizeof(void*) == 8)
        flags += QStringLiteral(" 64b");
    // 64-bit ARM always has the VFP-compatible floating point unit.
#if defined(__aarch64__) || (defined(__arm__) && defined(__VFP_FP__) && !defined(__SOFTFP__))
    flags += QStringLiteral(" VFP");
#endif
    return flags;
}

void SetVersionBlockForTest(const QByteArray& block)
{
    // The cached object is dropped after the block is set so that the next request parses the new
    // block; LoadCount is not reset.
    TestBlock = block;
    VersionInfoObject.reset();
}

void ClearVersionBlockForTest()
{
    TestBlock.reset();
    VersionInfoObject.reset();
}

int VersionBlockLoadCount()
{
    // Counts every load attempt, including those that found no usable block.
    return LoadCount;
}
