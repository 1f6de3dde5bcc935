#pragma once
// The power supply's measurement reply and the arithmetic of one reading:
// energy and charge, the current filter, power, the peak follower and the
// load resistance.

#include <QString>
#include <QtGlobal>

namespace qonet {

// Fields of "volt,amp,power,s4,s5,s6,mode[,multimeter part...]".
struct PsuReading {
    double Volt = 0;
    double Amp = 0;
    double PowerField = 0;
    qint32 ModeValue = 0;
    qint32 StatusWord = 0;
    // The reply with one comma appended, from field 7 on; the multimeter
    // decoding continues from here.
    QString Work;
    // Voltage or current is no number: nothing of this reading may enter
    // the sums, the filter or the peak.
    bool ReadingError = false;
};

// Empty fields are folded away in one pass first, so an empty field shifts
// the following ones one place to the left.
PsuReading ParsePsuReply(const QString& reply);

// Bits 11, 10 and 9 for fields 4 to 6 that are exactly "ON", plus the mode
// value (128 when not an integer), plus bit 6 for mode 1 or 2.
qint32 StatusWordOf(const QString& f4, const QString& f5, const QString& f6, qint32 mode);

// The values that one valid reading moves on.
struct ReadingState {
    double EnergyWh = 0;
    double ChargeAh = 0;
    double FilteredAmp = 0;
    double Power = 0;
    double AbsPower = 0;
    double PeakPower = 0;
    double Resistance = 0;
};

// One reading of volt and amp, intervalMs after the previous one. Energy and
// charge take the raw current and only while it is above 0; power and
// resistance use the filtered current when currentFilter is set.
// Numbers near the end of the double range can make a product or a sum
// infinite, which would stay in the sums and the peak for the rest of the
// run: such a reading changes nothing and gives false, like a reading error.
bool ApplyReading(ReadingState& state, double volt, double amp, qint64 intervalMs,
                  bool currentFilter, double alpha, double beta);

// The graph takes a point when it is not frozen and addEveryMs have passed.
bool GraphPointDue(qint64 now, qint64 lastGraphTick, qint32 addEveryMs, bool frozen);

// The multimeter value of a graph point: the (filtered) reading while there is
// one, else the last one that was used, which lastGraphDmm remembers.
double GraphDmmValue(double dmmValue, double filteredDmm, bool useFilter, double& lastGraphDmm);

// The console's word on empty answers to the measurement query. A run of them
// may last for hours at the measuring cadence, so it is told only at the 1st,
// 10th, 100th, 1000th ... empty reply in a row: a handful of lines however
// long it goes on. Empty where nothing is to be said.
QString EmptyReplyNote(qint64 emptyInARow);
// Said once when a reply comes back after emptyInARow (above 0) empty ones.
QString AnswerAgainNote(qint64 emptyInARow);

// Cuts the text behind its first comma; with no comma it stays.
void SkipField(QString& work);

} // namespace qonet
