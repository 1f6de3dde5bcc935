// The statistics grid against the simulated SPM instrument: what the clears
// leave in it while the readings go on.
#include "frontfixture.h"

#include "fakepsu/fakepsu.h"
#include "foundation/qocommon.h"
#include "front/qofront.h"
#include "front/widgetprops.h"
#include "support/testhelpers.h"

#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>

namespace {

class StatisticsInstrumentTest : public FrontLinkTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        CreateWindow();
    }

    QString Cell(int col, int row) const { return GridCell(window->StatSG, col, row); }
};

// The output on into the simulator's 10 Ohm load, then off; the clear
// follows with the output off, so that every point since reads 0 V and 0 A.
TEST_F(StatisticsInstrumentTest, AfterTheClearsNoMeanOfBeforeStays)
{
    FakePsuOptions options;
    options.model = QStringLiteral("SPM3103");
    ConnectFromMenu(options);
    ASSERT_FALSE(HasFatalFailure());
    // Identification shows the multimeter page; the grid is written only
    // while the statistics page is shown.
    ASSERT_TRUE(WaitUntil([&] { return window->tabInfo->currentWidget() == window->tabdmm; },
                          LinkTimeoutMs));
    window->tabInfo->setCurrentWidget(window->Tabstatistic);

    // The set values after identification: 1 V and 0.1 A, so 0.1 W and 10 Ohm.
    window->OutputMN->trigger();
    ASSERT_TRUE(WaitUntil([&] { return Cell(3, 3) == "10.000 "; }, LinkTimeoutMs));
    window->OutputMN->trigger();
    ASSERT_TRUE(WaitUntil(
        [&] { return window->OutputMN->text() == "&output" && MeasVoltShown == 0.0; },
        LinkTimeoutMs));
    for (int row : {1, 2, 3, 4})
        ASSERT_FALSE(Cell(2, row).isEmpty()) << row;
    const QString dmmMean = Cell(2, 6);
    ASSERT_FALSE(dmmMean.isEmpty());

    window->clearstatmn->trigger();
    ASSERT_TRUE(WaitUntil([&] { return StatCount >= 3 && Cell(3, 1) == " 0.000 "; },
                          LinkTimeoutMs));
    const char* const expected[][4] = {
        {" 0.000 ", "", " 0.000 ", " 0.000 "},
        {" 0.000 ", "", " 0.000 ", " 0.000 "},
        {"100.0T ", "", "-100.0T ", "-200.0T "},
        {" 0.000 ", "", " 0.000 ", " 0.000 "},
    };
    for (int row = 1; row <= 4; ++row) {
        for (int col = 1; col <= 4; ++col)
            EXPECT_EQ(Cell(col, row), expected[row - 1][col - 1])
                << "row " << row << " col " << col;
    }
    // The multimeter's statistics have their own clear.
    EXPECT_EQ(Cell(2, 6), dmmMean);

    // An overload from now on counts no multimeter point.
    fake->setDmmReply(QStringLiteral("VOLT:DC,OL,MANU,2V"));
    ASSERT_TRUE(WaitUntil([&] { return window->statDMM->text() == " << OL >> "; },
                          LinkTimeoutMs));
    window->CrearDMMStatMN->trigger();
    ASSERT_TRUE(WaitUntil([&] { return Cell(1, 6) == "100000.000 G"; }, LinkTimeoutMs));
    EXPECT_EQ(Cell(2, 6), "");
    EXPECT_EQ(Cell(3, 6), "-100000.000 G");
    EXPECT_EQ(Cell(4, 6), "-200000.000 G");
}

} // namespace
