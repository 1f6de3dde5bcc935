#pragma once
// Command-line option lookup in the toolkit's manner. Options have a short
// letter and a long word and are case-sensitive:
//  - a parameter is an option when it has at least two characters and begins
//    with "-"; with a second "-" it is the long form, named by what follows up
//    to the first "=" (or the end); with one dash it is named by all that
//    follows the dash;
//  - an option is found when its name equals the short letter or the long
//    word, whichever form it is written in;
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

// argv[1..argc-1] in the local 8-bit encoding; usable before any application
// object exists.
QStringList ParamsFromArgv(int argc, char** argv);

// The first parameter, or the empty text when there is none.
QString FirstParam();

// Lookups in the parameters set with SetCommandLine.
bool HasOption(QChar shortName, const QString& longName);
QString GetOptionValue(QChar shortName, const QString& longName);

// The same lookups in a given parameter list.
// Index of the last parameter that names the option, or -1.
int FindOptionIndex(const QStringList& params, QChar shortName, const QString& longName,
                    bool* longForm = nullptr);
bool HasOption(const QStringList& params, QChar shortName, const QString& longName);
QString GetOptionValue(const QStringList& params, QChar shortName, const QString& longName);
