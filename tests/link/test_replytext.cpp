// Reply reshaping, the speed rule and the identity reply.
#include "link/identity.h"
#include "link/replytext.h"

#include <gtest/gtest.h>

using namespace qonet;

// CR, LF and CR LF each become one comma. A trailing break leaves a trailing comma, and two commas
// in a row fold to one.
TEST(ReshapeReply, LineBreaksBecomeCommasAndRunsFold)
{
    struct Case {
        QString in;
        QString out;
    } cases[] = {
        {"12.000,1.500", "12.000,1.500"},
        {"a\r\nb", "a,b"},         // CR LF between two lines: one comma
        {"a\rb\nc", "a,b,c"},
        {"a\n", "a,"},
        {"", ""},
        {"x,,y", "x,y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReshapeReply(c.in), c.out) << c.in.toStdString();
}

TEST(ReshapeReply, RunsOfTwoToEightCommasEndAsOneNineAsTwo)
{
    // The input is "a", then run commas, then "b". Run 1 checks that a lone comma is kept, and run
    // 9, "a,,,,,,,,,b", must come out as "a,,b".
    for (int run = 1; run <= 9; ++run) {
        const QString in = "a" + QString(run, ',') + "b";
        const QString expected = run == 9 ? "a,,b" : "a,b";
        EXPECT_EQ(ReshapeReply(in), expected) << run << " commas";
    }
}

TEST(FoldDoubleSemicolons, PairsLeftToRight)
{
    // Pairs are folded left to right without overlap. In ";;;" the first pair becomes one ";" and
    // the third ";" is kept, giving ";;".
    EXPECT_EQ(FoldDoubleSemicolons("VOLT?;;CURR?"), "VOLT?;CURR?");
    EXPECT_EQ(FoldDoubleSemicolons(";;;"), ";;");
    EXPECT_EQ(FoldDoubleSemicolons("a;b"), "a;b");
}

// Only a whole decimal integer counts, and leading spaces are allowed. Trailing spaces, letters, a
// suffix or empty text all give 8462.
TEST(SpeedFromText, DecimalIntegerOrTheFallback)
{
    struct Case {
        QString text;
        qint32 speed;
    } cases[] = {
        {"115200", 115200}, {"  9600", 9600}, {"9600 ", 8462}, {"96k", 8462},
        {"abc", 8462},      {"", 8462},       {"19200x", 8462},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpeedFromText(c.text), c.speed) << '"' << c.text.toStdString() << '"';
}

// The first field is skipped; model, serial and firmware come from the next three, and later
// fields are ignored. A missing field repeats the last one present, so "OWON" alone fills all
// three with "OWON".
TEST(SplitIdentity, FieldsAndRepeatedLastField)
{
    struct Case {
        QString reply;
        QString model, serial, firmware;
    } cases[] = {
        {"OWON,SPE6103,SN1,FV1.2", "SPE6103", "SN1", "FV1.2"},
        {"OWON,SPE6103,SN1,FV1.2,extra", "SPE6103", "SN1", "FV1.2"},
        {"OWON,SPE6103", "SPE6103", "SPE6103", "SPE6103"},
        {"OWON,SPE6103,SN1", "SPE6103", "SN1", "SN1"},
        {"OWON", "OWON", "OWON", "OWON"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const IdentityFields f = SplitIdentity(c.reply);
        EXPECT_EQ(f.Model, c.model) << c.reply.toStdString();
        EXPECT_EQ(f.SerialNumber, c.serial) << c.reply.toStdString();
        EXPECT_EQ(f.Firmware, c.firmware) << c.reply.toStdString();
    }
}

// The first field is matched against OWON or Voltcraft in any case, so a reply holding only the
// maker passes and an empty one fails.
TEST(IsSupportedMaker, EitherMakerInAnyCase)
{
    EXPECT_TRUE(IsSupportedMaker("OWON,SPE6103,x,y"));
    EXPECT_TRUE(IsSupportedMaker("owon,spe6103"));
    EXPECT_TRUE(IsSupportedMaker("Voltcraft,DSP3005,1,2"));
    EXPECT_TRUE(IsSupportedMaker("OWON"));
    EXPECT_FALSE(IsSupportedMaker("ACME,PS3005,1,2"));
    EXPECT_FALSE(IsSupportedMaker(""));
}

// The model is matched exactly as received. A miss appends " Unsupported" to the name and falls
// back to 10 V, 10 A, 100 W and no multimeter.
TEST(LookUpModel, TableRowsAndTheFallback)
{
    struct Case {
        QString model;
        QString name;
        double volt, amp, power;
        bool dmm;
    } cases[] = {
        {"DSP3005", "DSP3005", 30, 5, 150, false},
        {"SPE6103", "SPE6103", 60, 10, 300, false},
        {"SPE3102", "SPE3102", 30, 10, 200, false},
        {"SP3101", "SP3101", 30, 10, 150, false},
        {"SPM3051", "SPM3051", 30, 5, 150, true},
        {"SPM6103", "SPM6103", 60, 10, 300, true},
        {"spe6103", "spe6103 Unsupported", 10, 10, 100, false}, // compared as received
        {"OWON", "OWON Unsupported", 10, 10, 100, false},
    };
    for (const Case& c : cases) {
        const ModelInfo m = LookUpModel(c.model);
        EXPECT_EQ(m.ModelName, c.name) << c.model.toStdString();
        EXPECT_EQ(m.MaxVolt, c.volt) << c.model.toStdString();
        EXPECT_EQ(m.MaxAmp, c.amp) << c.model.toStdString();
        EXPECT_EQ(m.MaxPower, c.power) << c.model.toStdString();
        EXPECT_EQ(m.HasDmm, c.dmm) << c.model.toStdString();
    }
}

TEST(LookUpModel, EveryRowHasMaximaAboveZeroAndOnlySpmCarriesAMultimeter)
{
    // Walks the whole ModelLimits table, so each new row must keep every maximum above zero and
    // set HasDmm only when its model starts with "SPM".
    for (const ModelRow& row : ModelLimits) {
        EXPECT_GT(row.MaxVolt, 0) << row.Model;
        EXPECT_GT(row.MaxAmp, 0) << row.Model;
        EXPECT_GT(row.MaxPower, 0) << row.Model;
        EXPECT_EQ(row.HasDmm, QString(row.Model).startsWith("SPM")) << row.Model;
    }
}

// The whole reply must be a number; a unit, a trailing comma or empty text gives -1.
TEST(LimitFromReply, NumberOrMinusOne)
{
    EXPECT_DOUBLE_EQ(LimitFromReply("61.000"), 61.0);
    EXPECT_DOUBLE_EQ(LimitFromReply("10.2"), 10.2);
    EXPECT_DOUBLE_EQ(LimitFromReply("61.000V"), -1.0);
    EXPECT_DOUBLE_EQ(LimitFromReply("61.000,"), -1.0);
    EXPECT_DOUBLE_EQ(LimitFromReply(""), -1.0);
}
