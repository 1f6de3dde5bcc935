#pragma once
// The readings that the main window is still to process, one for each
// fmProcessReading on its way. The link collects the readings between two
// shown readings and posts them together, so the main window wakes once for
// all of them; each then has to be processed with its own values, not with
// the newest ones that the published readings hold by then.

#include "foundation/boundedtext.h"
#include "platform/datetime.h"

#include <QtGlobal>

struct PublishedReading {
    double volt = 0;
    double amp = 0;
    double filteredAmp = 0;
    qint32 status = 0;
    double dmmValue = 0;
    double dmmRange = 0;
    BoundedText<4> dmmUnit;
    double energyWh = 0;
    double chargeAh = 0;
    // When the reading was taken: the measurement log dates its record by it.
    qint64 tick = 0;
    TDateTime time = 0;
};

// At most this many wait, more than a minute of readings, so that a main
// window held up for a while (an X server that does not answer) still gets
// each one; one that far behind takes no more.
constexpr int MaxWaitingReadings = 1024;

// The published reading as it stands now, taken at `tick`.
PublishedReading CurrentPublishedReading(qint64 tick);

// Link thread. False when the main window is too far behind to take it.
bool QueuePublishedReading(const PublishedReading& reading);
// GUI thread: the oldest waiting reading; false when none waits.
bool TakePublishedReading(PublishedReading& reading);
// A new link starts without readings of an earlier one.
void ClearPublishedReadings();
