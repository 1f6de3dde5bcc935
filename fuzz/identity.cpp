// The identity reply: fields, maker test, model table, limit replies, and the
// folder names the measurement files take from it.
#include "fuzzinput.h"

#include "link/identity.h"
#include "link/replytext.h"
#include "recording/measfile.h"

#include <cmath>

namespace {

// A folder name that stays where it is put: one path component, never "."
// or "..", no control character.
void CheckFolderName(const QString& name)
{
    FUZZ_CHECK_MSG(!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."),
                   name);
    for (const QChar c : name)
        FUZZ_CHECK_MSG(c != QLatin1Char('/') && c.category() != QChar::Other_Control, name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray line(reinterpret_cast<const char*>(data), int(size));
    const QString reply = qonet::ReshapeReply(qonet::ReplyText(line));

    const qonet::IdentityFields f = qonet::SplitIdentity(reply);
    for (const QString* field : {&f.Model, &f.SerialNumber, &f.Firmware}) {
        FUZZ_CHECK(!field->contains(QLatin1Char(',')));
        FUZZ_CHECK(reply.contains(*field));
    }
    (void)qonet::IsSupportedMaker(reply);

    const qonet::ModelInfo info = qonet::LookUpModel(f.Model);
    FUZZ_CHECK(info.MaxVolt > 0 && info.MaxAmp > 0 && info.MaxPower > 0);
    FUZZ_CHECK(info.ModelName == f.Model
               || info.ModelName == f.Model + QStringLiteral(" Unsupported"));
    FUZZ_CHECK(!info.HasDmm || info.ModelName == f.Model);

    const double limit = qonet::LimitFromReply(reply);
    FUZZ_CHECK(limit == -1.0 || std::isfinite(limit));

    CheckFolderName(recording::SafeFolderName(info.ModelName));
    CheckFolderName(recording::SafeFolderName(f.SerialNumber));
    const QString dataDir = QStringLiteral("/data/");
    const QString folder =
        recording::MeasurementFolder(dataDir, true, info.ModelName, f.SerialNumber);
    FUZZ_CHECK(folder.startsWith(dataDir + QStringLiteral("Measured/")));
    FUZZ_CHECK(folder.mid(dataDir.size()).count(QLatin1Char('/')) == 2);
    return 0;
}
