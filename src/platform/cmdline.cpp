/*
 * Keeps the program's parameters in one shared list, filled by SetCommandLine and read by the
 * lookups that take no list; before it is set those lookups see an empty list. The list overloads
 * classify each parameter with optionName while walking from the last to the first, then
 * GetOptionValue takes the value from the "=" part of a long option or from the parameter after a
 * short one.
 */
#include "platform/cmdline.h"

namespace {

// Function-local static, so the list is built on first use and not during static initialisation.
QStringList& commandLine()
{
    static QStringList params;
    return params;
}

const QChar OptionChar = QLatin1Char('-');

// Whether a parameter is an option, and the name it carries. A one-dash
// parameter is named by everything after the dash, so "-l=5" is named "l=5"
// and matches nothing.
bool optionName(const QString& param, QString* name, bool* longForm)
{
    if (param.size() < 2 || param.at(0) != OptionChar)
        return false;
    *longForm = param.at(1) == OptionChar;
    if (!*longForm) {
        *name = param.mid(1);
        return true;
    }
    // A bare "--" gets the empty name, which matches only an empty long word.
    const QString rest = param.mid(2);
    const int eq = rest.indexOf(QLatin1Char('='));
    *name = eq < 0 ? rest : rest.left(eq);
    return true;
}

} // namespace

void SetCommandLine(const QStringList& params)
{
    commandLine() = params;
}

const QStringList& CommandLineParams()
{
    return commandLine();
}

QStringList ParamsFromArgv(int argc, char** argv)
{
    QStringList params;
    for (int i = 1; i < argc; ++i)
        params << QString::fromLocal8Bit(argv[i]);
    return params;
}

QString FirstParam()
{
    return commandLine().isEmpty() ? QString() : commandLine().first();
}

int FindOptionIndex(const QStringList& params, QChar shortName, const QString& longName,
                    bool* longForm)
{
    const QString shortText(shortName);
    // Walking backwards makes the last occurrence win: in "-v a -v b" index 2 is returned.
    for (int i = params.size() - 1; i >= 0; --i) {
        bool isLong = false;
        QString name;
        if (!optionName(params.at(i), &name, &isLong))
            continue;
        // Either form matches either name, so "-verbose" and "--v" are found as well.
        if (name == shortText || name == longName) {
            if (longForm)
                *longForm = isLong;
            return i;
        }
    }
    return -1;
}

bool HasOption(const QStringList& params, QChar shortName, const QString& longName)
{
    return FindOptionIndex(params, shortName, longName) >= 0;
}

QString GetOptionValue(const QStringList& params, QChar shortName, const QString& longName)
{
    bool isLong = false;
    const int i = FindOptionIndex(params, shortName, longName, &isLong);
    if (i < 0)
        return QString();
    if (isLong) {
        const QString& param = params.at(i);
        const int eq = param.indexOf(QLatin1Char('='));
        // "--level=5" gives "5" and "--level" gives the empty text.
        return eq < 0 ? QString() : param.mid(eq + 1);
    }
    // A following value that begins with "-", such as "-5", reads as empty.
    if (i + 1 >= params.size() || params.at(i + 1).startsWith(OptionChar))
        return QString();
    return params.at(i + 1);
}

bool HasOption(QChar shortName, const QString& longName)
{
    return HasOption(commandLine(), shortName, longName);
}

QString GetOptionValue(QChar shortName, const QString& longName)
{
    return GetOptionValue(commandLine(), shortName, longName);
}
