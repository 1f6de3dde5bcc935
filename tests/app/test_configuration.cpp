// The configuration through the whole start-up: saved from the communication
// window's menu, back after a restart.
#include "foundation/msgwu.h"
#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "front/psufrontpf.h"
#include "front/startup.h"
#include "link/psucomf.h"
#include "link/qonet.h"
#include "platform/cmdline.h"

#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

void Start()
{
    InitializeSharedState();
    CreateStartupWindows();
    FinishStartup();
}

TEST(ConfigurationStartup, SavedSettingsAreBackAfterARestart)
{
    // The test main gave the process a home of its own.
    SetCommandLine({"-n"});
    Start();
    ASSERT_FALSE(QFile::exists(ConfigDir + IniFileName));
    psucomf->hoste->setText(QStringLiteral("/dev/ttyS7"));
    psucomf->porte->setText(QStringLiteral("9600"));
    psucomf->autoconnectmn->setChecked(true);
    psucomf->prgrestartmn->setChecked(true);
    PsuFrontpF->cur_filter_mn->setChecked(true);
    PsuFrontpF->OnOutpuClearStatMN->setChecked(true);
    SaveMeasEvery = 25;
    GraphAddEvery = 40;
    psucomf->saveccfgmn->trigger();
    EXPECT_EQ(PsuFrontpF->frontstb->currentMessage(),
              QStringLiteral(" Saved configuration: Quolt-PSU.ini"));
    ASSERT_TRUE(QFile::exists(ConfigDir + IniFileName));
    DestroyStartupWindows();

    SaveMeasEvery = 0;
    CurrentFilter = false;
    Start();
    EXPECT_EQ(psucomf->hoste->text(), QStringLiteral("/dev/ttyS7"));
    EXPECT_EQ(psucomf->porte->text(), QStringLiteral("9600"));
    EXPECT_EQ(PsuFrontpF->psuinfost->toPlainText(), QStringLiteral("Connect to: /dev/ttyS7"));
    EXPECT_TRUE(psucomf->autoconnectmn->isChecked());
    EXPECT_TRUE(psucomf->prgrestartmn->isChecked());
    EXPECT_FALSE(psucomf->RestoreDmmSetMN->isChecked());
    EXPECT_TRUE(PsuFrontpF->cur_filter_mn->isChecked());
    EXPECT_TRUE(CurrentFilter);
    EXPECT_TRUE(PsuFrontpF->OnOutpuClearStatMN->isChecked());
    EXPECT_FALSE(PsuFrontpF->vatittlemn->isChecked());
    EXPECT_EQ(SaveMeasEvery, 25);
    EXPECT_EQ(GraphAddEvery, 40);
    EXPECT_EQ(PsuFrontpF->frontstb->currentMessage(),
              QStringLiteral(" Loaded configuration: Quolt-PSU.ini"));
    // Told not to connect, it does not, whatever the stored setting says.
    QCoreApplication::processEvents();
    EXPECT_EQ(LinkThreadsAlive(), 0);
    DestroyStartupWindows();
    SetCommandLine({});
}

} // namespace
