#pragma once
// The multimeter part of a measurement reply on the models that carry one:
// "function,value,range..." after the seven power-supply fields.

#include "foundation/boundedtext.h"

#include <QString>
#include <QtGlobal>

namespace qonet {

// Function index, in the order of the main window's function buttons.
enum DmmFunctionIndex : qint32 {
    dfNone = -1,
    dfVoltDC = 0,
    dfVoltAC = 1,
    dfCurrDC = 2,
    dfCurrAC = 3,
    dfResistance = 4,
    dfCapacitance = 5,
    dfDiode = 6,
    dfContinuity = 7,
};

// What the user set for the multimeter; the link thread copies it from the
// shared state before each decoding.
struct DmmSettings {
    double Zero = 0;
    bool ThermistorMode = false;
    double CoefA = 0;
    double CoefB = 0;
    double CoefC = 0;
    double Multiplier = 1.0;
    double Offset = 0;
    bool MathActive = false;
    QString UnitOverride;
};

struct DmmReading {
    QString Rest;          // from the function field to the end
    BoundedText<20> Unit;  // UTF-8
    qint32 Function = dfNone;
    double Value = 0;      // NoReading when there is none
    double Range = -1.0;   // -1.0 when none was found
    bool Auto = false;
    double FilteredDmm = 0;
    // A line for the console (without the error-code prefix), or empty.
    QString Complaint;
};

// reply: the whole reshaped reply (for the complaint lines); work: the text
// left by the power-supply fields, starting with field 7. filteredDmm is the
// filter's state before this reading; the result carries the new one.
DmmReading DecodeDmm(const QString& reply, const QString& work, const DmmSettings& settings,
                     double filteredDmm);

} // namespace qonet
