#pragma once
// The multimeter panel's rules: the command texts of the function and range
// choices, the range list of each function, and which range item matches a
// range value that the instrument reports. Functions are numbered as the link
// decodes them (qonet::DmmFunctionIndex). The window applies the results.

#include <QString>
#include <QStringList>

namespace front {

// The command that selects the function of a function-group item; empty for
// no item or an index outside the group.
QString DmmFunctionCommand(int item);

// The command lines (separated by line feeds) for a range item under the
// function the instrument reports; empty where the function has no such
// item. With voltAutoHighest the voltage auto range first passes through the
// highest range.
QString DmmRangeCommand(int function, int item, bool voltAutoHighest);

// The range list of a function and what it does to the range group. A
// function outside the table leaves the list alone.
struct DmmRangeList {
    enum Enable { Enabled, Disabled, Unchanged };
    bool replace = false;
    QStringList items;
    Enable enable = Unchanged;
};
DmmRangeList DmmRangeListOf(int function);

// The range item that matches a reported range value under a reported
// function (-1: leave the selection as it is), whether the range group is
// to be disabled, and whether the range allows the thermistor conversion
// (the 2k, 20k and 200k resistance ranges).
struct DmmRangeMatch {
    int item = -1;
    bool disable = false;
    bool thermistorAllowed = false;
};
DmmRangeMatch DmmRangeMatchOf(double range, int function);

// Whether the range group is to be brought in line with the reported range:
// when it differs from the one last matched, with a reading or without one.
// Without a reading the link reports a range only where it decoded one (a
// thermistor outside its window, a fixed range), none (below 0) for an
// overload; following that range ends the thermistor mode in a range that
// does not allow it, while an overload leaves the mode alone.
bool FollowsReportedRange(double range, double lastRange, bool reading);

// The zero offset that brings the multimeter display to 0 from the value it
// shows: the offset is added before the multiplier, so it is the shown value
// carried back through the multiplier.
double DmmZeroFor(double shownValue, double multiplier);

} // namespace front
