// The multimeter part of the measurement reply.
#include "foundation/qocommon.h"
#include "link/dmmdecode.h"
#include "link/psureply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace qonet;

namespace {

// A complete power-supply part of seven fields ending in a comma, so each multimeter part appended
// to it starts at the eighth field.
const QString Psu = QStringLiteral("12.000,1.500,18.000,OFF,OFF,OFF,1,");

// Decodes the multimeter part as the link does: behind the seven fields.
DmmReading decode(const QString& dmmPart, const DmmSettings& settings = DmmSettings(),
                  double filtered = 0)
{
    const QString reply = Psu + dmmPart;
    return DecodeDmm(reply, ParsePsuReply(reply).Work, settings, filtered);
}

QString unitOf(const DmmReading& d)
{
    return d.Unit.text();
}

} // namespace

// Range is taken from tokens in the last field. DIOD and CONT have empty range fields and still
// get a fixed range from their function.
TEST(DecodeDmm, FunctionsUnitsAndFixedRanges)
{
    struct Case {
        QString part;
        qint32 function;
        QString unit;
        double range;
    } cases[] = {
        {"VOLT:DC,+1.2345V,AUTO,2V", dfVoltDC, "V=", 2},
        {"volt:ac,1.0V,MANU,200V", dfVoltAC, "V~", 200},
        {"CURR:DC,0.5A,AUTO,10A", dfCurrDC, "A=", 10},
        {"CURR:AC,5mA,AUTO,200m", dfCurrAC, "A~", 0.2},
        {"RES,12.3Ohm,AUTO,200 Ohm", dfResistance, "\u03A9", 201},
        {"CAP,2.2uF,AUTO,20u", dfCapacitance, "F", 0.00002},
        {"DIOD,0.6V,,", dfDiode, "V\u00B1", 2.01},
        {"CONT,12.0Ohm,,", dfContinuity, "c\u03A9", 200.1},
        {"RES:CAP,1.0,AUTO,2k", dfResistance, "\u03A9", 2000}, // the first token of the table decides
    };
    for (const Case& c : cases) {
        const DmmReading d = decode(c.part);
        SCOPED_TRACE(c.part.toStdString());
        EXPECT_EQ(d.Function, c.function);
        EXPECT_EQ(unitOf(d), c.unit);
        EXPECT_DOUBLE_EQ(d.Range, c.range);
        EXPECT_TRUE(d.Complaint.isEmpty()) << d.Complaint.toStdString();
    }
}

// Only the value field varies. The tolerance scales with the magnitude: for 12300000 it allows
// 1.23e-5.
TEST(DecodeDmm, PrefixLettersAndTheOhmWord)
{
    struct Case {
        QString value;
        double expected;
    } cases[] = {
        {"1.234mV", 0.001234},
        {"12.3MOhm", 12300000},
        {"12.3Ohm", 12.3},  // the "m" of "Ohm" is gone before the prefix search
        {"2.0Km", 2.0},     // both letters: 1000 x 0.001
        {"4.7uF", 0.0000047},
        {"3.3nF", 0.0000000033},
        {"-0.25", -0.25},
    };
    for (const Case& c : cases) {
        const DmmReading d = decode("VOLT:DC," + c.value + ",AUTO,2V");
        EXPECT_NEAR(d.Value, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected)))
            << c.value.toStdString();
    }
}

// The value field has no unit, so only the range field decides. In the last case both tokens
// match, and the expected 2 shows that the later table entry replaces the earlier match.
TEST(DecodeDmm, RangeTokensLastInTableOrderWins)
{
    struct Case {
        QString range;
        double expected;
    } cases[] = {
        {"200m", 0.2},   {"2V", 2},   {"20V", 20},     {"200 V", 201}, {"750V", 750},
        {"1000V", 1000}, {"20k", 20000}, {"100M", 100000000}, {"2n", 0.000000002},
        {"2V 200m", 2},  // "2V" comes after "200m" in the table
    };
    for (const Case& c : cases) {
        const DmmReading d = decode("VOLT:DC,1.0," + c.range);
        EXPECT_DOUBLE_EQ(d.Range, c.expected) << c.range.toStdString();
    }
}

// AUTO counts in either the third or the fourth field and in any letter case.
TEST(DecodeDmm, AutoAnywhereBehindTheFunctionField)
{
    EXPECT_TRUE(decode("VOLT:DC,1.0,AUTO,2V").Auto);
    EXPECT_TRUE(decode("VOLT:DC,1.0,2V,auto").Auto);
    EXPECT_FALSE(decode("VOLT:DC,1.0,MANU,2V").Auto);
}

TEST(DecodeDmm, RestStartsAtTheFunctionField)
{
    // Rest ends with a comma even though the multimeter part given here has none.
    EXPECT_EQ(decode("VOLT:DC,1.0,AUTO,2V").Rest, "VOLT:DC,1.0,AUTO,2V,");
}

TEST(DecodeDmm, UnknownFunctionShowsTheFieldCutTo20Bytes)
{
    const DmmReading d = decode("frequency:measurement:x,1.0,AUTO,2k");
    EXPECT_EQ(d.Function, dfNone);
    // The function field is upper-cased and cut after 20 bytes; the value and the range are still
    // decoded from their own fields.
    EXPECT_EQ(d.Unit.bytes(), QByteArray("FREQUENCY:MEASUREMEN"));
    EXPECT_DOUBLE_EQ(d.Value, 1.0);
    EXPECT_DOUBLE_EQ(d.Range, 2000);
}

// A complaint holds its prefix, then the whole reply, then a closing bracket. A value that cannot
// be read leaves FilteredDmm at the 5.0 passed in.
TEST(DecodeDmm, ComplaintsAndQuietMissingValues)
{
    struct Case {
        QString part;
        QString complaint; // prefix of the line, empty for none
        bool hasValue;
        // Unreadable values leave Range at -1.0 even with a 2V range field. The exceptions are the
        // fixed-range functions and the overflowing number, whose range stays 2.
        double range;
    } cases[] = {
        {"VOLT:DC,1.0,AUTO,", "DMM Range Error: [", true, -1.0},
        {"VOLT:DC,----,AUTO,2V", "DMM Value Error: [", false, -1.0},
        {"VOLT:DC,OL,AUTO,2V", "", false, -1.0},      // overload is quiet
        {"VOLT:DC,+OLV,AUTO,2V", "", false, -1.0},
        {"CONT,OL,,", "", false, 200.1},
        {"DIOD,open,,", "", false, 2.01},
        // The prefix carries the number past the double range.
        {"VOLT:DC,1.5e308MV,AUTO,2V", "DMM Value Error: [", false, 2},
    };
    for (const Case& c : cases) {
        const DmmReading d = decode(c.part, DmmSettings(), 5.0);
        SCOPED_TRACE(c.part.toStdString());
        if (c.complaint.isEmpty()) {
            EXPECT_TRUE(d.Complaint.isEmpty()) << d.Complaint.toStdString();
        } else {
            EXPECT_EQ(d.Complaint, c.complaint + Psu + c.part + "]");
        }
        // A value counts as present only when it is greater than NoReading.
        EXPECT_EQ(d.Value > NoReading, c.hasValue);
        EXPECT_DOUBLE_EQ(d.Range, c.range);
        if (!c.hasValue) {
            EXPECT_EQ(d.FilteredDmm, 5.0);
        }
    }
}

TEST(DecodeDmm, ZeroThenLinearCorrectionThenFilter)
{
    DmmSettings s;
    s.Zero = 0.5;
    s.Multiplier = 2;
    s.Offset = 1;
    const DmmReading d = decode("VOLT:DC,2.5,AUTO,20V", s, 10.0);
    EXPECT_DOUBLE_EQ(d.Value, 7.0);
    // The filter weights the new value by 0.01 against the previous one: 0.07 + 9.9 = 9.97.
    EXPECT_DOUBLE_EQ(d.FilteredDmm, 0.01 * 7.0 + 0.99 * 10.0);
}

// The override replaces the unit only while MathActive is set, and then it also wins over the
// thermistor's degree unit.
TEST(DecodeDmm, UnitOverrideOnlyWithMathActive)
{
    DmmSettings s;
    s.UnitOverride = "psi";
    EXPECT_EQ(unitOf(decode("VOLT:DC,1.0,AUTO,2V", s)), "V=");
    s.MathActive = true;
    EXPECT_EQ(unitOf(decode("VOLT:DC,1.0,AUTO,2V", s)), "psi");
    s.ThermistorMode = true;
    EXPECT_EQ(unitOf(decode("RES,10.0kOhm,AUTO,20k", s)), "psi"); // over "°C" too
}

TEST(DecodeDmm, ThermistorInsideItsWindowGivesCelsius)
{
    DmmSettings s;
    s.ThermistorMode = true;
    // A capital K still scales by 1000, and 10 kOhm is expected to read as 25.0 °C within 0.01.
    const DmmReading d = decode("RES,10.000KOhm,AUTO,20k", s);
    EXPECT_NEAR(d.Value, 25.0, 0.01);
    EXPECT_EQ(unitOf(d), "\u00B0C");
}

TEST(DecodeDmm, ThermistorOutsideItsWindowStaysMissingAndUnfiltered)
{
    DmmSettings s;
    s.ThermistorMode = true;
    s.Multiplier = 0.5; // would turn the marker into a plausible number
    s.Offset = 3;
    // One value lies below the thermistor window and one above it. Each keeps the ohm unit and
    // leaves the previous 21.5 in the filter.
    for (const QString value : {"500Ohm", "95.0KOhm"}) {
        const DmmReading d = decode("RES," + value + ",AUTO,200k", s, 21.5);
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(d.Value, NoReading);
        EXPECT_EQ(d.FilteredDmm, 21.5);
        EXPECT_EQ(unitOf(d), "\u03A9");
    }
}

TEST(DecodeDmm, ACorrectionBeyondTheDoubleRangeIsNoValue)
{
    DmmSettings s;
    s.Multiplier = 1e300;
    // Multiplying 1e10 by 1e300 leaves the double range, so the result is reported as a value
    // error carrying the whole reply.
    const DmmReading d = decode("VOLT:DC,1e10,AUTO,2V", s, 4.0);
    EXPECT_EQ(d.Value, NoReading);
    EXPECT_EQ(d.FilteredDmm, 4.0);
    EXPECT_EQ(d.Complaint, "DMM Value Error: [" + Psu + "VOLT:DC,1e10,AUTO,2V]");
}
