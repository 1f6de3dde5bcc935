#include "link/dmmdecode.h"

#include "foundation/qocommon.h"
#include "foundation/qoinput.h"
#include "link/psureply.h"
#include "platform/numtext.h"

#include <cmath>

namespace qonet {

namespace {

struct FunctionRow {
    const char* Token;
    const char* Unit; // UTF-8
    double FixedRange; // below 0: none
};

const FunctionRow Functions[] = {
    {"VOLT:DC", "V=", -1},     {"VOLT:AC", "V~", -1},  {"CURR:DC", "A=", -1},
    {"CURR:AC", "A~", -1},     {"RES", "\xCE\xA9", -1}, {"CAP", "F", -1},
    {"DIOD", "V\xC2\xB1", 2.01}, {"CONT", "c\xCE\xA9", 200.1},
};

struct RangeRow {
    const char* Token;
    double Range;
};

// Searched in this order; every hit overwrites, so the last hit wins.
const RangeRow Ranges[] = {
    {"200m", 0.2},      {"2V", 2},          {"20V", 20},           {"10A", 10},
    {"200V", 200},      {"750V", 750},      {"1000V", 1000},       {"200 ", 201},
    {"2k", 2000},       {"20k", 20000},     {"200k", 200000},      {"2M", 2000000},
    {"20M", 20000000},  {"100M", 100000000}, {"10m", 0.01},        {"2m", 0.002},
    {"200u", 0.0002},   {"20u", 0.00002},   {"2u", 0.000002},      {"200n", 0.0000002},
    {"20n", 0.00000002}, {"2n", 0.000000002},
};

struct PrefixRow {
    char Letter;
    double Factor;
};

const PrefixRow Prefixes[] = {
    {'M', 1000000}, {'K', 1000}, {'m', 0.001}, {'u', 0.000001}, {'n', 0.000000001},
};

// Thermistor readings are only converted inside this window of ohms.
constexpr double ThermistorLowOhm = 1000;
constexpr double ThermistorHighOhm = 91000;

QString fieldBeforeComma(const QString& text)
{
    const int comma = text.indexOf(QLatin1Char(','));
    return comma < 0 ? text : text.left(comma);
}

} // namespace

DmmReading DecodeDmm(const QString& reply, const QString& work, const DmmSettings& settings,
                     double filteredDmm)
{
    DmmReading d;
    d.FilteredDmm = filteredDmm;

    QString rest = work;
    SkipField(rest); // now at the function field
    d.Rest = rest;

    d.Unit = fieldBeforeComma(rest).toUpper();
    const QString functionField = d.Unit.text();
    for (int i = 0; i < int(sizeof Functions / sizeof Functions[0]); ++i) {
        if (functionField.contains(QLatin1String(Functions[i].Token))) {
            d.Unit = QByteArray(Functions[i].Unit);
            d.Function = i;
            if (Functions[i].FixedRange > 0)
                d.Range = Functions[i].FixedRange;
            break; // no unit text holds a token, so the first hit decides
        }
    }

    SkipField(rest); // now at the value field
    QString valueText = fieldBeforeComma(rest);
    if (valueText.contains(QLatin1String("Ohm")))
        valueText.remove(QStringLiteral("Ohm"));
    d.Value = StrToFloatDef(FilterFloatChars(valueText), NoReading);
    d.Auto = rest.toUpper().contains(QStringLiteral("AUTO"));

    if (!(d.Value > NoReading)) {
        if (d.Function < dfDiode && !reply.contains(QStringLiteral(",OL,"))
            && !reply.contains(QStringLiteral("+OL")))
            d.Complaint = QStringLiteral("DMM Value Error: [") + reply + QLatin1Char(']');
        return d;
    }

    if (d.Function < dfDiode) {
        for (const PrefixRow& p : Prefixes) {
            if (valueText.contains(QLatin1Char(p.Letter)))
                d.Value *= p.Factor;
        }
        SkipField(rest); // now at the range field
        for (const RangeRow& r : Ranges) {
            if (rest.contains(QLatin1String(r.Token)))
                d.Range = r.Range;
        }
        if (d.Range < 0)
            d.Complaint = QStringLiteral("DMM Range Error: [") + reply + QLatin1Char(']');
    }

    d.Value += settings.Zero;

    // A thermistor outside its window has no temperature: it stays a missing
    // value, so neither the linear correction nor the graph filter may treat
    // the marker as a number.
    bool missing = false;
    if (settings.ThermistorMode) {
        if (d.Value > ThermistorLowOhm && d.Value < ThermistorHighOhm) {
            d.Value = ThermistorToCelsius(d.Value, settings.CoefA, settings.CoefB, settings.CoefC);
            d.Unit = QByteArray("\xC2\xB0""C");
        } else {
            d.Value = NoReading;
            missing = true;
        }
    }

    if (!missing)
        d.Value = d.Value * settings.Multiplier + settings.Offset;
    // A prefix or the correction can carry a number near the end of the
    // double range past it; the filter would keep that for the rest of the
    // run. It is no value, and said as one.
    if (!missing && !std::isfinite(d.Value)) {
        d.Value = NoReading;
        missing = true;
        d.Complaint = QStringLiteral("DMM Value Error: [") + reply + QLatin1Char(']');
    }

    if (settings.MathActive && !settings.UnitOverride.isEmpty())
        d.Unit = settings.UnitOverride;

    if (!missing)
        d.FilteredDmm = 0.01 * d.Value + 0.99 * filteredDmm;
    return d;
}

} // namespace qonet
