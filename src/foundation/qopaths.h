#pragma once
// The configuration and data directories of the user.

#include <QString>

// The value of HOME followed by "/".
QString HomeDirectory();

// Set by InitializeSharedState; the folders are created by whoever writes there.
extern QString ConfigDir; // home + ".config/varnell/Quolt-PSU/"
extern QString DataDir;   // home + "varnell/Quolt-PSU/"
