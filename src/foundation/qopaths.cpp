/*
 * Holds the shared folder paths and builds the home folder from HOME.
 */
#include "foundation/qopaths.h"

#include <QtGlobal>

QString ConfigDir;
QString DataDir;

QString HomeDirectory()
{
    return QString::fromLocal8Bit(qgetenv("HOME")) + QLatin1Char('/');
}
