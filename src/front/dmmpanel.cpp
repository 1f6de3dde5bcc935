/*
 * Translates the multimeter panel's list choices into instrument command text and back.
 * DmmFunctionCommand and DmmRangeCommand pick command strings by item index from fixed tables.
 * DmmRangeListOf gives the range items a function's list shows and whether that list is enabled.
 * DmmRangeMatchOf maps a range the instrument reports onto an item of that list.
 * FollowsReportedRange and DmmZeroFor decide whether to follow a reported range and what offset
 * zeroes the display.
 */
#include "front/dmmpanel.h"

#include "link/dmmdecode.h"

#include <cmath>

namespace front {

namespace {

// Indexed by the function list's item.
const char* const FunctionCommands[] = {
    "func:volt:dc", "func:volt:ac", "func:curr:dc", "func:curr:ac",
    "func:res",     "func:cap",     "func:diod",    "func:cont",
};

// Range commands by item; an empty text is an item without a command.
const char* const VoltDcRanges[] = {
    "", "volt:dc:rang 200e-3", "volt:dc:rang 2", "volt:dc:rang 20",
    "volt:dc:rang 200", "volt:dc:rang 1000", "volt:dc:rang min", "volt:dc:rang max",
};
const char* const VoltAcRanges[] = {
    "", "volt:ac:rang 200e-3", "volt:ac:rang 2", "volt:ac:rang 20",
    "volt:ac:rang 200", "volt:ac:rang 750", "volt:ac:rang min", "volt:ac:rang max",
};
// The current lists have no Auto item, so their item 0 is already the 200m range.
const char* const CurrDcRanges[] = {
    "curr:dc:rang 200e-3", "curr:dc:rang 10", "curr:dc:rang min", "curr:dc:rang max",
};
const char* const CurrAcRanges[] = {
    "curr:ac:rang 200e-3", "curr:ac:rang 10", "curr:ac:rang min", "curr:ac:rang max",
};
// Item 0 is the Auto item; its command ends with two line feeds, like the auto command of the
// voltage lists.
const char* const ResistanceRanges[] = {
    "res:rang:auto on\n\n", "res:rang 200",   "res:rang 2e3",   "res:rang 20e3",
    "res:rang 200e3",       "res:rang 2e6",   "res:rang 20e6",  "res:rang 100e6",
    "res:rang min",         "res:rang max",
};

template <std::size_t N>
QString Pick(const char* const (&table)[N], int item)
{
    // Any item outside the table, negative or too large, gives an empty command.
    if (item < 0 || item >= static_cast<int>(N))
        return QString();
    return QString::fromLatin1(table[item]);
}

// The instrument leaves auto range in the range it last had; going through
// the highest range first keeps a high voltage from meeting a low range.
QString VoltAutoCommand(const char* kind, int highest, bool voltAutoHighest)
{
    // Example: "dc" with voltAutoHighest false gives "volt:dc:rang:auto on".
    const QString autoOn = QStringLiteral("volt:%1:rang:auto on").arg(QLatin1String(kind));
    if (!voltAutoHighest)
        return autoOn;
    // Example: "dc" with voltAutoHighest true gives "volt:dc:rang 1000", a line feed, then
    // "volt:dc:rang:auto on" and two line feeds.
    return QStringLiteral("volt:%1:rang %2\n").arg(QLatin1String(kind)).arg(highest) + autoOn
           + QStringLiteral("\n\n");
}

bool Near(double value, double target, double tolerance)
{
    // The tolerance is inclusive.
    return std::fabs(target - value) <= tolerance;
}

} // namespace

QString DmmFunctionCommand(int item)
{
    return Pick(FunctionCommands, item);
}

QString DmmRangeCommand(int function, int item, bool voltAutoHighest)
{
    switch (function) {
    case qonet::dfVoltDC:
        // Item 0 is Auto; items 1 to 7 come from the table, whose entry 0 is empty.
        return item == 0 ? VoltAutoCommand("dc", 1000, voltAutoHighest) : Pick(VoltDcRanges, item);
    case qonet::dfVoltAC:
        return item == 0 ? VoltAutoCommand("ac", 750, voltAutoHighest) : Pick(VoltAcRanges, item);
    case qonet::dfCurrDC:
        return Pick(CurrDcRanges, item);
    case qonet::dfCurrAC:
        return Pick(CurrAcRanges, item);
    case qonet::dfResistance:
        return Pick(ResistanceRanges, item);
    default: // capacitance, diode and continuity have no range commands
        return QString();
    }
}

DmmRangeList DmmRangeListOf(int function)
{
    // Each list replaces the combo's items with the comma-separated names, and `enable` says
    // whether the list is enabled, disabled or left as it was.
    auto list = [](const char* items, DmmRangeList::Enable enable) {
        DmmRangeList result;
        result.replace = true;
        result.items = QString::fromUtf8(items).split(QLatin1Char(','));
        result.enable = enable;
        return result;
    };
    switch (function) {
    case qonet::dfVoltDC:
        return list("Auto,200m,2,20,200,1000,Min,Max", DmmRangeList::Enabled);
    case qonet::dfVoltAC:
        return list("Auto,200m,2,20,200,750,Min,Max", DmmRangeList::Enabled);
    case qonet::dfCurrDC:
    case qonet::dfCurrAC:
        return list("200m,10,Min,Max", DmmRangeList::Enabled);
    case qonet::dfResistance:
        return list("Auto,200,2k,20k,200k,2M,20M,100M,Min,Max", DmmRangeList::Enabled);
    case qonet::dfCapacitance:
        // The capacitance list is shown but disabled, and DmmRangeCommand gives it no commands.
        return list("Auto,2n,20n,200n,2\u00b5,20\u00b5,200\u00b5,2m,10m,Min,Max",
                    DmmRangeList::Disabled);
    case qonet::dfDiode:
        return list("Fixed 2V", DmmRangeList::Unchanged);
    case qonet::dfContinuity:
        return list("Fixed 200\u03a9 / Beep < 50\u03a9", DmmRangeList::Unchanged);
    default:
        return DmmRangeList();
    }
}

DmmRangeMatch DmmRangeMatchOf(double range, int function)
{
    DmmRangeMatch match;
    // 0.2 is item 1 in the voltage lists, after Auto, and item 0 in the current lists. Which
    // applies depends on whether the function comes before dfCurrDC.
    if (Near(range, 0.2, 1e-5))
        match.item = function < qonet::dfCurrDC ? 1 : 0;
    // Diode and every later function overrides any 0.2 match: item 0, disabled.
    if (function >= qonet::dfDiode) {
        match.item = 0;
        match.disable = true;
        return match;
    }

    // The whole-number values of the voltage, current and resistance lists
    // (201 is the 200 ohm range), then the small ones of the capacitance list.
    struct Whole {
        double value;
        int item;
        bool thermistor;
    };
    // The first entry whose value equals the truncated range wins. Example: 2000.4 truncates to
    // 2000, giving item 2 with thermistor allowed; 201 gives item 1; both 750 and 1000 give item
    // 5.
    static const Whole wholes[] = {
        {2, 2, false},           {10, 1, false},        {20, 3, false},
        {200, 4, false},         {750, 5, false},       {1000, 5, false},
        {201, 1, false},         {2000, 2, true},       {20000, 3, true},
        {200000, 4, true},       {2000000, 5, false},   {20000000, 6, false},
        {100000000, 7, false},
    };
    struct Small {
        double value;
        double tolerance;
        int item;
    };
    // Example: 2.05e-8 is within 1e-9 of 2e-8, so it gives item 2.
    static const Small smalls[] = {
        {2e-9, 1e-10, 1}, {2e-8, 1e-9, 2},    {2e-7, 1e-8, 3},    {2e-6, 1e-7, 4},
        {2e-5, 1e-6, 5},  {0.0002, 1e-5, 6}, {0.002, 1e-5, 7},   {0.01, 1e-5, 8},
    };
    // Ranges below 1 truncate to 0, which no whole entry has, so they fall through to the small
    // values.
    const double whole = std::trunc(range);
    for (const Whole& w : wholes) {
        if (whole == w.value) {
            match.item = w.item;
            match.thermistorAllowed = w.thermistor;
            return match;
        }
    }
    for (const Small& s : smalls) {
        if (Near(range, s.value, s.tolerance)) {
            match.item = s.item;
            return match;
        }
    }
    // With no match, the result keeps what the 0.2 check set, or the record's default.
    return match;
}

bool FollowsReportedRange(double range, double lastRange, bool reading)
{
    // The same range as last time is never followed again.
    if (range == lastRange)
        return false;
    // Example: a range of -1 is followed only while reading; a range of 2 is followed either way.
    return reading || range > 0;
}

double DmmZeroFor(double shownValue, double multiplier)
{
    // A multiplier of zero negates the shown value instead of dividing by zero. Example: shown
    // 0.05 with multiplier 1000 gives -0.00005.
    if (multiplier == 0.0)
        return -shownValue;
    return -shownValue / multiplier;
}

} // namespace front
