#pragma once
// The measurement file's texts: folder and file names, the header and the
// rows. Pure functions; the writer thread only sequences them.

#include "foundation/qocommon.h"
#include "platform/datetime.h"

#include <QByteArray>
#include <QString>

namespace recording {

// A folder name made from a text of the instrument: "/" and control
// characters become "_", and a name that is empty or only dots becomes "_",
// so that no reply can reach outside the folder it names. Blanks stay. A name
// of more bytes (UTF-8) than a folder name may have is cut to fit, never
// inside a character, and ends in "~" and eight hex digits of a hash of the
// whole name: readable, and still one folder per name.
QString SafeFolderName(const QString& name);

// The folder of the measurement files: dataDir + "Measured", or, with one
// folder per device, dataDir + "Measured/" + model + "/" + serial, each made
// safe. dataDir ends with "/".
QString MeasurementFolder(const QString& dataDir, bool perDevice, const QString& model,
                          const QString& serial);

// The program start as "yyyy-mm-dd_hh-nn-ss_zzz", the name of the run's file.
QString FileStamp(TDateTime startTime);

// The three header lines of a new file, each ended by a line feed. In these
// and in the rows, a TAB or a line break inside a text becomes a blank.
QByteArray HeaderLines(const QString& caption, const QString& idn, bool hasDmm);

// Appends the record's row with its line feed; a record with Time at or
// below 10.0 (never filled) gives none.
void AppendRow(QByteArray& out, const LogRecord& record, bool hasDmm,
               const LocaleTimeFormats& formats);

} // namespace recording
