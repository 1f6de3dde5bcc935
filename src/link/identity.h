#pragma once
// The instrument's identity reply and the table of supported models.

#include <QString>

namespace qonet {

struct ModelRow {
    const char* Model;
    double MaxVolt;
    double MaxAmp;
    double MaxPower;
    bool HasDmm;
};

constexpr int ModelCount = 19;
extern const ModelRow ModelLimits[ModelCount];

// What the model table says of a model name. Names are compared exactly; a
// name outside the table gets 10 V, 10 A, 100 W and " Unsupported".
struct ModelInfo {
    QString ModelName; // with " Unsupported" appended for an unknown model
    double MaxVolt = 0;
    double MaxAmp = 0;
    double MaxPower = 0;
    bool HasDmm = false;
};
ModelInfo LookUpModel(const QString& model);

// Fields 2, 3 and 4 of "maker,model,serial,firmware"; when fields are missing
// the last one present is repeated.
struct IdentityFields {
    QString Model;
    QString SerialNumber;
    QString Firmware;
};
IdentityFields SplitIdentity(const QString& reply);

// The reply names one of the two supported makers, in any case.
bool IsSupportedMaker(const QString& reply);

// A limit reply as a number, -1.0 when the whole text is not one.
double LimitFromReply(const QString& reply);

} // namespace qonet
