// Unticking "Slow change V,A" during a change, seen at the simulated instrument.
#include "frontfixture.h"

#include "foundation/qocommon.h"
#include "platform/numtext.h"
#include "support/testhelpers.h"

#include <QLineEdit>
#include <QScrollBar>

namespace {

QString SetLine(double volt, double amp)
{
    return Format(QStringLiteral("volt %.3f;curr %.3f;output 0"), {volt, amp});
}

class SlowChangeItemTest : public FrontLinkTest {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        CreateWindow();
        QApplication::setActiveWindow(window.get());
    }
};

TEST_F(SlowChangeItemTest, UntickingHalfwaySendsTheTargetAtOnce)
{
    ConnectFromMenu(FakePsuOptions());
    ASSERT_FALSE(HasFatalFailure());
    QApplication::setActiveWindow(window.get());
    // Shift+Enter sets 5 V at once, then the slow change runs towards 10 V.
    TypeAndEnter(window->volted, QStringLiteral("5"), Qt::ShiftModifier);
    ASSERT_TRUE(fake->waitForLine(SetLine(5, 0.1), LinkTimeoutMs));
    window->animateMN->trigger();
    ASSERT_TRUE(window->animateMN->isChecked());
    fake->clearReceived();
    // Halfway, at 7.5 V, the steps go at the link's own pace again.
    HurrySlowChanges(25);
    TypeAndEnter(window->volted, QStringLiteral("10"));
    // Step 25 may never reach the instrument as such: a step made before the
    // link had taken the one before replaces it in the command slot.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QStringList lines = SetLines();
            return SlowStepCount >= 25 && !lines.isEmpty() &&
                   StrToFloatDef(lines.last().section(QLatin1Char(';'), 0, 0).mid(5), 0) >= 7.5;
        },
        60000))
        << SetLines().join('\n').toStdString();
    ASSERT_TRUE(SlowChangeActive);
    ASSERT_LT(SlowStepCount, 49);

    window->animateMN->trigger();
    ASSERT_FALSE(window->animateMN->isChecked());
    EXPECT_FALSE(SlowChangeActive);
    EXPECT_EQ(SetVoltage.load(), 10);
    ASSERT_TRUE(fake->waitForLine(SetLine(10, 0.1), LinkTimeoutMs));
    // Further readings make no more steps.
    Pace(800);
    const QStringList lines = SetLines();
    EXPECT_EQ(lines.last(), SetLine(10, 0.1));
    EXPECT_EQ(lines.count(SetLine(10, 0.1)), 1);
    EXPECT_LT(lines.size(), 40) << "the change ran its fifty steps";
    EXPECT_DOUBLE_EQ(fake->setVoltage(), 10);
    EXPECT_EQ(window->voltsb->value(), 100);
}

} // namespace
