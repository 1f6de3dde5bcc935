// Fitting the main window to the identified instrument, the taskbar title
// item and the copy of the information text.
#include "frontfixture.h"

#include "foundation/msgcodes.h"
#include "foundation/qocommon.h"
#include "front/peerwindows.h"
#include "front/qofront.h"
#include "front/widgetprops.h"
#include "platform/tickclock.h"
#include "support/testhelpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <mutex>

namespace {

// One instrument's identification as the link thread would leave it. kUnsupported's limits of -1
// reach the information text unchanged, as "-1.000 V" and "-1.000 A".
struct Identity {
    const char* idn;
    const char* model;
    const char* serial;
    double maxVolt, maxAmp, maxPower;
    double limitVolt, limitAmp;
    bool dmm;
};

// As the link thread leaves them before it posts fmIdentified.
void Identify(const Identity& id)
{
    {
        // Only IdnText is assigned under CommandLock. The other globals are assigned without it.
        std::lock_guard<std::mutex> lock(CommandLock);
        IdnText = QString::fromUtf8(id.idn);
    }
    ModelName = QString::fromUtf8(id.model);
    SerialNumber = QString::fromUtf8(id.serial);
    DisplayMaxVolt = id.maxVolt;
    DisplayMaxAmp = id.maxAmp;
    DisplayMaxPower = id.maxPower;
    LimitVoltage = id.limitVolt;
    LimitCurrent = id.limitAmp;
    HasDmm = id.dmm;
}

const Identity kDsp3005{"VOLTCRAFT,DSP3005,SN0815,V2.1", "DSP3005", "SN0815", 30, 5, 150, 30.5, 5.1, false};
const Identity kSpm6103{"OWON,SPM6103,SPM2301,FV1.0.4", "SPM6103", "SPM2301", 60, 10, 300, 61, 10.2, true};
const Identity kUnsupported{"OWON,XP9000,SN9,FV1", "XP9000 Unsupported", "SN9", 10, 10, 100, -1, -1, false};

// The port fields are filled before CreateWindow, so every information text begins "Port:
// /dev/ttyUSB0 @ 115200". sent.received is then emptied, so later command counts see only what a
// test causes.
class DeviceInfoTest : public FrontTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        comm->hoste->setText(QStringLiteral("/dev/ttyUSB0"));
        comm->porte->setText(QStringLiteral("115200"));
        CreateWindow();
        sent.received.clear();
    }
};

struct ModelCase {
    const Identity* id;
    int voltMax;
    int ampMax;
    const char* info;
};

TEST_F(DeviceInfoTest, IdentificationFitsTheWindowToTheModel)
{
    // The expected maxima follow the cases: volts times 10 plus 2 (30 gives 302, 10 gives 102),
    // amps times 100 plus 2 (5 gives 502, 10 gives 1002).
    const ModelCase cases[] = {
        {&kDsp3005, 302, 502,
         "Port: /dev/ttyUSB0 @ 115200\n"
         "\n"
         "IDN:   VOLTCRAFT,DSP3005,SN0815,V2.1\n"
         "Model: DSP3005\n"
         "Max. Voltage:    30.000 V\n"
         "Max. Current:     5.000 A\n"
         "Max. Power:     150.000 W\n"
         "Limit Volt.:     30.500 V\n"
         "Limit Curr.:      5.100 A"},
        {&kSpm6103, 602, 1002,
         "Port: /dev/ttyUSB0 @ 115200\n"
         "\n"
         "IDN:   OWON,SPM6103,SPM2301,FV1.0.4\n"
         "Model: SPM6103\n"
         "Max. Voltage:    60.000 V\n"
         "Max. Current:    10.000 A\n"
         "Max. Power:     300.000 W\n"
         "Limit Volt.:     61.000 V\n"
         "Limit Curr.:     10.200 A"},
        {&kUnsupported, 102, 1002,
         "Port: /dev/ttyUSB0 @ 115200\n"
         "\n"
         "IDN:   OWON,XP9000,SN9,FV1\n"
         "Model: XP9000 Unsupported\n"
         "Max. Voltage:    10.000 V\n"
         "Max. Current:    10.000 A\n"
         "Max. Power:     100.000 W\n"
         "Limit Volt.:     -1.000 V\n"
         "Limit Curr.:     -1.000 A"},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.id->model);
        Identify(*c.id);
        // Hiding the graph first makes its reappearance show that fmShowGraph was handled for this
        // identification.
        graph->hide();
        sent.received.clear();
        // A value other than -1 makes the reset to -1 on identification observable.
        LogIndex = 12;
        // The two ticks bracket the post, so NextFlushTick must lie 66000 ticks after some moment
        // within it.
        const qint64 before = TickCount64();
        Post(fmIdentified);
        const qint64 after = TickCount64();

        EXPECT_EQ(window->voltsb->maximum(), c.voltMax);
        EXPECT_EQ(window->ampssb->maximum(), c.ampMax);
        const QString identity = ModelName + " " + SerialNumber;
        EXPECT_EQ(window->windowTitle(), "Quolt Controller: " + identity);
        EXPECT_EQ(comm->windowTitle(), "PSU Communication: " + identity);
        EXPECT_EQ(front::ApplicationTitle(), "Quolt " + ModelName);
        EXPECT_EQ(LogIndex, -1);
        EXPECT_GE(NextFlushTick, before + 66000);
        EXPECT_LE(NextFlushTick, after + 66000);
        EXPECT_EQ(window->panelp->height(), 60);
        EXPECT_EQ(ColorOf(window->panelp), ColorOf(window->panelr));
        EXPECT_EQ(ColorOf(window->statp), ColorOf(window->panelr));
        EXPECT_EQ(window->psuinfost->toPlainText(), QString::fromUtf8(c.info));

        // The graph window was hidden: fmShowGraph brings it up.
        EXPECT_TRUE(WaitUntil([&] { return graph->isVisible(); }));
        // sent was emptied at the top of the loop, so exactly one cmShowDmmMath per identification
        // is expected.
        EXPECT_TRUE(WaitUntil([&] { return sent.count(cmShowDmmMath) == 1; }));

        const bool dmm = c.id->dmm;
        EXPECT_EQ(window->tabInfo->isTabVisible(window->tabInfo->indexOf(window->tabdmm)), dmm);
        EXPECT_EQ(window->tabInfo->currentWidget(), dmm ? window->tabdmm : window->Tabcurve);
        EXPECT_EQ(window->DMMfiltMN->isVisible(), dmm);
        EXPECT_EQ(window->ThermistorCalcMN->isVisible(), dmm);
        EXPECT_EQ(window->CrearDMMStatMN->isVisible(), dmm);
        // The multimeter adds a seventh grid row, labelled "Multimeter" in column 0 of row 6.
        EXPECT_EQ(GridRowCount(window->StatSG), dmm ? 7 : 6);
        if (dmm) {
            EXPECT_EQ(GridCell(window->StatSG, 0, 6), "Multimeter");
        }
    }
}

// The stored multimeter settings are sent again only on a multimeter model
// and only with the communication window's option ticked.
TEST_F(DeviceInfoTest, RestoreOptionAsksForTheStoredMultimeterFunction)
{
    // A restore is expected only when both hold: a multimeter model and the option ticked.
    const struct {
        const Identity* id;
        bool ticked;
        int restores;
    } cases[] = {
        {&kSpm6103, true, 1},
        {&kSpm6103, false, 0},
        {&kDsp3005, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id->model);
        comm->RestoreDmmSetMN->setChecked(c.ticked);
        Identify(*c.id);
        // The spy starts after Identify, so it counts only messages caused by this fmIdentified.
        // processEvents lets any queued fmRestoreDmmFunction arrive before counting.
        FrontMsgSpy spy(window.get());
        Post(fmIdentified);
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(fmRestoreDmmFunction), c.restores) << c.ticked;
    }
}

TEST_F(DeviceInfoTest, ScrollBarMaximaAreTruncatedInDoublePrecision)
{
    struct Case {
        double volt, amp;
        int voltMax, ampMax;
    };
    // 5.1 A gives 511, not 512: 5.1 x 100 is 509.99999999999994, plus 2 is just under 512, and
    // truncation keeps 511.
    const Case cases[] = {{30, 5, 302, 502}, {30, 5.1, 302, 511}, {60, 10, 602, 1002}};
    for (const Case& c : cases) {
        Identity id = kDsp3005;
        id.maxVolt = c.volt;
        id.maxAmp = c.amp;
        Identify(id);
        window->ShowDeviceInfo();
        EXPECT_EQ(window->voltsb->maximum(), c.voltMax) << c.volt;
        EXPECT_EQ(window->ampssb->maximum(), c.ampMax) << c.amp;
    }
}

// Alternating models checks that the multimeter row and tab are removed and added again, never
// doubled, and that the curve tab becomes current when the multimeter tab hides.
TEST_F(DeviceInfoTest, ModelWithoutMultimeterAfterOneWithIt)
{
    Identify(kSpm6103);
    window->ShowDeviceInfo();
    ASSERT_EQ(GridRowCount(window->StatSG), 7);
    Identify(kDsp3005);
    window->ShowDeviceInfo();
    EXPECT_FALSE(window->tabInfo->isTabVisible(window->tabInfo->indexOf(window->tabdmm)));
    EXPECT_EQ(window->tabInfo->currentWidget(), window->Tabcurve);
    EXPECT_EQ(GridRowCount(window->StatSG), 6);
    Identify(kSpm6103);
    window->ShowDeviceInfo();
    EXPECT_EQ(GridRowCount(window->StatSG), 7);
    EXPECT_EQ(GridCell(window->StatSG, 0, 6), "Multimeter");
}

TEST_F(DeviceInfoTest, CommandLineTitleNamesWindowAndTaskbar)
{
    // A command-line title replaces both the window title and the taskbar title, ignoring the
    // model name.
    CmdLineTitle = QStringLiteral("Bench 2");
    Identify(kDsp3005);
    window->ShowDeviceInfo();
    EXPECT_EQ(window->windowTitle(), "Bench 2");
    EXPECT_EQ(front::ApplicationTitle(), "Bench 2");

    // Ticking changes nothing until the next reading; unticking restores.
    window->vatittlemn->trigger();
    EXPECT_TRUE(window->vatittlemn->isChecked());
    EXPECT_EQ(front::ApplicationTitle(), "Bench 2");
    // Unticking with a command-line title set prefixes it with "Quolt - ".
    window->vatittlemn->trigger();
    EXPECT_FALSE(window->vatittlemn->isChecked());
    EXPECT_EQ(front::ApplicationTitle(), "Quolt - Bench 2");

    // With no command-line title, two calls to the handler end in the plain default taskbar title.
    CmdLineTitle.clear();
    window->vatittlemnClick();
    window->vatittlemnClick();
    EXPECT_EQ(front::ApplicationTitle(), "Quolt power supply controller");
}

TEST_F(DeviceInfoTest, DoubleClickCopiesTheTextWithoutEmptyLines)
{
    Identify(kDsp3005);
    window->ShowDeviceInfo();
    // The text is kept to show that copying leaves the widget's own text as it was.
    const QString shown = window->psuinfost->toPlainText();
    QTest::mouseDClick(window->psuinfost->viewport(), Qt::LeftButton);
    // The copy drops the one empty line after the port line. Each pair of line breaks becomes one
    // in a single left-to-right pass.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "Port: /dev/ttyUSB0 @ 115200\n"
              "IDN:   VOLTCRAFT,DSP3005,SN0815,V2.1\n"
              "Model: DSP3005\n"
              "Max. Voltage:    30.000 V\n"
              "Max. Current:     5.000 A\n"
              "Max. Power:     150.000 W\n"
              "Limit Volt.:     30.500 V\n"
              "Limit Curr.:      5.100 A");
    EXPECT_EQ(window->psuinfost->toPlainText(), shown);

    struct Case {
        const char* text;
        const char* copied;
    };
    // Traced: "a\n\n\nb" has one pair replaced and a single break left, giving "a\n\nb".
    // "a\n\n\n\nb" has two pairs, each becoming one break, giving "a\n\nb" as well.
    const Case cases[] = {{"a\n\n\nb", "a\n\nb"}, {"a\n\n\n\nb", "a\n\nb"}, {"a\nb", "a\nb"}};
    for (const Case& c : cases) {
        window->psuinfost->setPlainText(QString::fromUtf8(c.text));
        // The handler is called directly here, without a mouse event, so only the copying rule is
        // under test.
        window->psuinfostDblClick();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.copied));
    }
}

} // namespace
