#pragma once
// Command-line option lookup in the toolkit's manner. Options have a short
// letter and a long word and are case-sensitive:
//  - a parameter is an option when it has at least two characters and begins
//    with "-"; with a second "-" it is the long form, named by what follows up
//    to the first "=" (or the end);
//  - the search runs from the last parameter to the first, so the last
//    occurrence counts;
//  - the value of a "--name=value" option is the text after the first "="
//    (empty without one); the value of a one-dash option is the next
//    parameter unless there is none or it begins with "-" (then empty).

#include <QString>
#include <QStringList>

// The program's parameters, without the program name.
void SetCommandLine(const QStringList& params);
const QStringList& CommandLineParams();

// The first parameter, or the empty text when there is none.
QString FirstParam();

bool HasOption(QChar shortName, const QString& longName);
QString GetOptionValue(QChar shortName, const QString& longName);
