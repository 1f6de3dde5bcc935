/*
 * Resolves a model name to its limits and multimeter flag, and pulls the model, serial and
 * firmware out of an identity reply. The lookup walks ModelLimits and returns on the first exact
 * match.
 */
#include "link/identity.h"

#include "platform/numtext.h"

namespace qonet {

const ModelRow ModelLimits[ModelCount] = {
    {"DSP3005", 30, 5, 150, false},  {"DSP3010", 30, 10, 300, false},
    {"DSP6010", 60, 10, 300, false}, {"SPE3051", 30, 5, 150, false},
    {"SPE3102", 30, 10, 200, false}, {"SPE6102", 60, 10, 200, false},
    {"SPE6053", 60, 5, 300, false},  {"SPE3103", 30, 10, 300, false},
    {"SPE6103", 60, 10, 300, false}, {"SP3051", 30, 5, 150, false},
    {"SP3101", 30, 10, 150, false},  {"SP6101", 60, 10, 150, false},
    {"SP6053", 60, 5, 300, false},   {"SP3103", 30, 10, 300, false},
    {"SP6103", 60, 10, 300, false},  {"SPM3051", 30, 5, 150, true},
    {"SPM3103", 30, 10, 300, true},  {"SPM6053", 60, 5, 300, true},
    {"SPM6103", 60, 10, 300, true},
};

ModelInfo LookUpModel(const QString& model)
{
    ModelInfo info;
    info.ModelName = model;
    for (const ModelRow& row : ModelLimits) {
        if (model == QLatin1String(row.Model)) {
            info.MaxVolt = row.MaxVolt;
            info.MaxAmp = row.MaxAmp;
            info.MaxPower = row.MaxPower;
            info.HasDmm = row.HasDmm;
            // Returns at the first exact match, so only the first of any duplicate names would
            // ever be used.
            return info;
        }
    }
    // HasDmm keeps its default false here, so an unlisted model is never asked for the multimeter
    // part.
    info.MaxVolt = 10;
    info.MaxAmp = 10;
    info.MaxPower = 100;
    info.ModelName += QStringLiteral(" Unsupported");
    return info;
}

namespace {

// Keeps what follows the first comma; all of it when there is none.
QString cutAtComma(const QString& text)
{
    const int comma = text.indexOf(QLatin1Char(','));
    return comma < 0 ? text : text.mid(comma + 1);
}

// Keeps what precedes the first comma; all of it when there is none.
QString stopAtComma(const QString& text)
{
    const int comma = text.indexOf(QLatin1Char(','));
    return comma < 0 ? text : text.left(comma);
}

} // namespace

IdentityFields SplitIdentity(const QString& reply)
{
    const QString fromModel = cutAtComma(reply);
    const QString fromSerial = cutAtComma(fromModel);
    const QString fromFirmware = cutAtComma(fromSerial);
    // Each step drops one more leading field. For "A,B,C,D" this gives B, C and D. For "A,B" no
    // comma is left after "B", so all three are "B". For "A" all three are "A".
    return {stopAtComma(fromModel), stopAtComma(fromSerial), stopAtComma(fromFirmware)};
}

bool IsSupportedMaker(const QString& reply)
{
    const QString upper = reply.toUpper();
    // This is a substring test, so either name may appear anywhere in the reply.
    return upper.contains(QStringLiteral("VOLTCRAFT")) || upper.contains(QStringLiteral("OWON"));
}

double LimitFromReply(const QString& reply)
{
    return StrToFloatDef(reply, -1.0);
}

} // namespace qonet
