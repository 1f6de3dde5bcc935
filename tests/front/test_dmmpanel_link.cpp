// The multimeter page against the simulated SPM instrument: the lines that
// arrive at the instrument for the user's choices and for the restore after
// identification, and the page following the instrument's readings.
#include "frontfixture.h"

#include "fakepsu/fakepsu.h"
#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "front/qofront.h"
#include "front/radiogroup.h"
#include "link/qonet.h"
#include "support/testhelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

const QString MeasureLine = QStringLiteral("MEAS:ALL:INFO?;CONF:ALL?");

class DmmInstrumentTest : public FrontLinkTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        CreateWindow();
    }

    // Connects to a simulated SPM3103 and waits until the multimeter page
    // shows the first reading.
    void Connect(const QString& dmmReply = QStringLiteral("VOLT:DC,+1.2345V,AUTO,2V"))
    {
        FakePsuOptions options;
        options.model = QStringLiteral("SPM3103");
        options.dmmReply = dmmReply;
        ConnectFromMenu(options);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntil(
            [&] { return window->tabInfo->currentWidget() == window->tabdmm; }, LinkTimeoutMs));
        ASSERT_TRUE(WaitUntil([&] { return LastDmmRange == DmmRangeShown && DmmRangeShown > 0; },
                              LinkTimeoutMs));
    }

    // Resistance (the simulated instrument reads 9.876 kOhm in its 20k
    // range), then the thermistor item; waits until a temperature is shown.
    void ThermistorOnResistance()
    {
        ClickRadioItem(window->dmmFuncRG, 4);
        ASSERT_TRUE(WaitUntil([&] { return LastDmmRange == 20000; }, LinkTimeoutMs));
        ASSERT_TRUE(window->ThermistorCalcMN->isEnabled());
        window->ThermistorCalcMN->trigger();
        ASSERT_TRUE(ThermistorMode);
        ASSERT_TRUE(WaitUntil([&] { return window->statDMM->text().endsWith(Celsius); },
                              LinkTimeoutMs))
            << window->statDMM->text().toStdString();
    }

    const QString Celsius = QStringLiteral("\u00b0C");

    // The lines received since the last clear, without the measurement polls.
    QStringList Commands() const
    {
        QStringList lines = fake->received();
        lines.removeAll(MeasureLine);
        return lines;
    }

    // Waits until the commands received are the expected ones, then a little
    // longer, so that a line too many would have arrived as well.
    void ExpectCommands(const QStringList& expected)
    {
        WaitUntil([&] { return Commands().size() >= expected.size(); }, LinkTimeoutMs);
        QTest::qWait(300);
        EXPECT_EQ(Commands(), expected);
    }
};

TEST_F(DmmInstrumentTest, ResistanceGoesOutAndThePageFollowsTheInstrument)
{
    Connect();
    fake->clearReceived();
    ClickRadioItem(window->dmmFuncRG, 4);
    ExpectCommands({QStringLiteral("func:res")});

    // The simulated instrument now reads 9.876 kOhm in its 20k range.
    ASSERT_TRUE(WaitUntil([&] { return DmmFunctionShown == 4 && LastDmmRange == 20000; },
                          LinkTimeoutMs));
    EXPECT_EQ(window->dmmFuncRG->itemIndex(), 4);
    EXPECT_EQ(window->dmmRangRG->items().size(), 10);
    EXPECT_EQ(window->dmmRangRG->itemIndex(), 3);
    EXPECT_TRUE(window->ThermistorCalcMN->isEnabled());
    const QLabel* reading = window->statDMM;
    ASSERT_TRUE(WaitUntil([&] { return reading->text().endsWith(QStringLiteral("\u03a9")); },
                          LinkTimeoutMs));
    EXPECT_TRUE(reading->text().contains(QStringLiteral("9.876"))) << reading->text().toStdString();
}

// The queued text ends in two line feeds; the link sends the empty line
// between them, and the last one ends the text.
TEST_F(DmmInstrumentTest, VoltageAutoRangeLines)
{
    const struct {
        bool highest;
        QStringList lines;
    } cases[] = {
        {true, {"volt:dc:rang 1000", "volt:dc:rang:auto on", ""}},
        {false, {"volt:dc:rang:auto on"}},
    };
    Connect();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.highest);
        VoltAutoRangeHighest = c.highest;
        window->dmmRangRG->setItemIndex(-1);
        fake->clearReceived();
        ClickRadioItem(window->dmmRangRG, 0);
        ExpectCommands(c.lines);
    }
}

TEST_F(DmmInstrumentTest, IdentificationRestoresTheSavedFunctionAndAutoRange)
{
    SavedDmmFunction = 4;
    SavedDmmRange = 3;
    SavedDmmAuto = true;
    comm->RestoreDmmSetMN->setChecked(true);
    Connect();
    ASSERT_TRUE(fake->waitForLine(QStringLiteral("res:rang:auto on"), LinkTimeoutMs));
    QTest::qWait(300);
    QStringList lines = Commands();
    lines = lines.mid(lines.indexOf(QStringLiteral("func:res")));
    EXPECT_EQ(lines, QStringList({"func:res", "res:rang:auto on", ""}));
}

// Capacitance values are no thermistor's: while the mode lasts they show as
// no reading, and the capacitance range the instrument reports ends it.
TEST_F(DmmInstrumentTest, CapacitanceEndsTheThermistorMode)
{
    Connect();
    ThermistorOnResistance();
    ASSERT_FALSE(HasFatalFailure());

    ClickRadioItem(window->dmmFuncRG, 5);
    const QLabel* reading = window->statDMM;
    ASSERT_TRUE(WaitUntil([&] { return reading->text().endsWith(QLatin1Char('F')); },
                          LinkTimeoutMs))
        << reading->text().toStdString();
    EXPECT_TRUE(reading->text().contains(QStringLiteral("47.1"))) << reading->text().toStdString();
    EXPECT_FALSE(ThermistorMode);
    EXPECT_FALSE(window->ThermistorCalcMN->isChecked());
    EXPECT_FALSE(window->ThermistorCalcMN->isEnabled());
    EXPECT_EQ(window->dmmRangRG->items().size(), 11);
    EXPECT_EQ(window->dmmRangRG->itemIndex(), 3);
    EXPECT_EQ(window->dmmFuncRG->itemIndex(), 5);
}

// Coefficients that are no numbers in the configuration read as their
// defaults, so the thermistor gives the temperature of the default ones.
TEST_F(DmmInstrumentTest, CoefficientsThatAreNoNumbersReadAsTheirDefaults)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString configDir = ConfigDir;
    ConfigDir = home.path() + QLatin1Char('/');
    WriteFileBytes(ConfigDir + IniFileName,
                   "[Program]\nThermCoefA=NAN\nThermCoefB=inf\nThermCoefC=-INF\n");
    window->LoadConfiguration();
    ConfigDir = configDir;
    EXPECT_EQ(ThermCoefA, 0.001125308852122);
    EXPECT_EQ(ThermCoefB, 0.000234711863267);
    EXPECT_EQ(ThermCoefC, 8.5663516e-8);

    Connect();
    ThermistorOnResistance();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(window->statDMM->text(),
              FmtSI2(ThermistorToCelsius(9876.0, 0.001125308852122, 0.000234711863267,
                                         8.5663516e-8))
                  + Celsius);
}

TEST_F(DmmInstrumentTest, ZeroToggleZeroesTheReading)
{
    Connect(QStringLiteral("VOLT:DC,+1.234V,MANU,2V"));
    ASSERT_TRUE(WaitUntil([&] { return DmmValueShown == 1.234; }, LinkTimeoutMs));
    QTest::mouseClick(window->dmmZeroTB, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(DmmZero, -1.234);
    EXPECT_TRUE(window->dmmZeroTB->isChecked());
    ASSERT_TRUE(WaitUntil([&] { return std::fabs(DmmValueShown) < 1e-12; }, LinkTimeoutMs));
    ASSERT_TRUE(WaitUntil([&] { return window->statDMM->text().contains(QStringLiteral("0.000")); },
                          LinkTimeoutMs))
        << window->statDMM->text().toStdString();
    // The adjustment page shows the offset the toggle took.
    EXPECT_EQ(comm->DmmZeroLE->text(), "-1.234");

    QTest::mouseClick(window->dmmZeroTB, Qt::LeftButton);
    EXPECT_EQ(DmmZero, 0.0);
    EXPECT_FALSE(window->dmmZeroTB->isChecked());
    EXPECT_TRUE(WaitUntil([&] { return DmmValueShown == 1.234; }, LinkTimeoutMs));
}

} // namespace
