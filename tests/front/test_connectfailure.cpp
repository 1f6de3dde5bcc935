// A connection attempt whose device cannot be opened: the main window says
// what went wrong in words, with the device and the system's reason.
#include "frontfixture.h"

#include "foundation/qocommon.h"
#include "front/connectfailure.h"
#include "platform/blockserial.h"
#include "support/testhelpers.h"

#include <QAction>
#include <QStatusBar>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

struct FailureCase {
    int code;
    const char* device;
    const char* reason;
    const char* text;
};

TEST(ConnectFailureText, NamesTheDeviceWhatHappenedAndTheReason)
{
    const FailureCase cases[] = {
        {0, "/dev/ttyUSB0", "", ""},
        {ENOENT, "/dev/ttyUSB0", "No such file or directory",
         " /dev/ttyUSB0 is missing (No such file or directory)"},
        {ENXIO, "/dev/ttyACM0", "No such device or address",
         " /dev/ttyACM0 is missing (No such device or address)"},
        {EBUSY, "/dev/ttyACM0", "Device or resource busy",
         " /dev/ttyACM0 is busy (Device or resource busy)"},
        {BlockSerial::ErrPortOwned, "/dev/ttyUSB1", "Port owned by other process",
         " /dev/ttyUSB1 is busy (Port owned by other process)"},
        {EACCES, "/dev/ttyUSB0", "Permission denied",
         " /dev/ttyUSB0 is refused to this user (Permission denied)"},
        {ENOTTY, "/home/me/notes.txt", "Inappropriate ioctl for device",
         " /home/me/notes.txt is no serial port (Inappropriate ioctl for device)"},
        {EIO, "/dev/ttyUSB0", "Input/output error",
         " /dev/ttyUSB0 cannot be opened (Input/output error)"},
        {BlockSerial::ErrLockFile, "/dev/ttyUSB0",
         "Lock file /var/lock/LCK..ttyUSB0 is a FIFO",
         " /dev/ttyUSB0 cannot be locked (Lock file /var/lock/LCK..ttyUSB0 is a FIFO)"},
        {ENOENT, "", "No such file or directory", " No device given (No such file or directory)"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(front::ConnectFailureText(QString::fromUtf8(c.device), c.code,
                                            QString::fromUtf8(c.reason)),
                  QString::fromUtf8(c.text));
    }
}

// The whole road: the link thread fails to open the device and the main
// window hears of it through the communication window.
class ConnectFailureTest : public FrontLinkTest {
protected:
    void SetUp() override
    {
        FrontLinkTest::SetUp();
        ASSERT_TRUE(locks.isValid());
        previousLockDir = BlockSerial::lockDirectory();
        BlockSerial::setLockDirectory(locks.path());
        CreateWindow();
    }

    void TearDown() override
    {
        FrontLinkTest::TearDown();
        LinuxLockPort = false;
        BlockSerial::setLockDirectory(previousLockDir);
    }

    // Connects from the Settings menu and waits until the attempt has ended.
    void ConnectTo(const QString& device)
    {
        comm->hoste->clear();
        QTest::keyClicks(comm->hoste, device);
        window->connectmi->trigger();
        ASSERT_TRUE(WaitUntil([&] { return window->timerinfMN->text().startsWith("Error: "); },
                              LinkTimeoutMs))
            << window->timerinfMN->text().toStdString();
    }

    QString Status() const { return window->frontstb->currentMessage(); }

    QTemporaryDir locks;
    QString previousLockDir;
};

TEST_F(ConnectFailureTest, AMissingDeviceIsToldInWords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString device = dir.filePath(QStringLiteral("ttyUSB7"));
    ConnectTo(device);

    EXPECT_EQ(window->timerinfMN->text(), "Error: 2");
    EXPECT_EQ(Status(), " " + device + " is missing (" + BlockSerial::GetErrorDesc(ENOENT) + ")");
}

TEST_F(ConnectFailureTest, ADeviceInUseIsToldInWords)
{
    FakePsuOptions options;
    fake = std::make_unique<FakePsu>(options);
    ASSERT_TRUE(fake->start());
    // Another program has the port open and holds its lock file.
    BlockSerial other;
    other.setLinuxLock(true);
    other.Connect(fake->devicePath());
    ASSERT_EQ(other.LastError(), 0) << other.LastErrorDesc().toStdString();
    LinuxLockPort = true;

    ConnectTo(fake->devicePath());

    EXPECT_EQ(window->timerinfMN->text(), "Error: 9991");
    EXPECT_EQ(Status(), " " + fake->devicePath() + " is busy (Port owned by other process)");
}

// A FIFO in the lock file's place, as anyone may make in the lock folder:
// the attempt ends at once with words that name the lock file, the
// instrument hears nothing, and the FIFO stays for its owner.
TEST_F(ConnectFailureTest, AFifoAtTheLockFileIsToldInWordsAndHangsNothing)
{
    fake = std::make_unique<FakePsu>(FakePsuOptions());
    ASSERT_TRUE(fake->start());
    const QString lock =
        locks.filePath(QStringLiteral("LCK..") + QFileInfo(fake->devicePath()).fileName());
    const QByteArray lockBytes = QFile::encodeName(lock);
    ASSERT_EQ(::mkfifo(lockBytes.constData(), 0644), 0);
    LinuxLockPort = true;

    comm->hoste->clear();
    QTest::keyClicks(comm->hoste, fake->devicePath());
    window->connectmi->trigger();
    const bool ended = WaitUntil(
        [&] { return window->timerinfMN->text().startsWith("Error: "); }, LinkTimeoutMs);
    if (!ended) {
        // Let a link waiting at the FIFO go, so that the test can end.
        const int writer = ::open(lockBytes.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    ASSERT_TRUE(ended) << "the link waited at the lock file: "
                       << window->connectmi->text().toStdString();

    EXPECT_EQ(window->timerinfMN->text(), "Error: 10004");
    EXPECT_EQ(Status().toStdString(), (" " + fake->devicePath() + " cannot be locked (Lock file "
                                       + lock + " is a FIFO)")
                                          .toStdString());
    EXPECT_EQ(window->connectmi->text(), "&Connect !");
    EXPECT_EQ(fake->received(), QStringList());
    struct stat st {};
    ASSERT_EQ(::lstat(lockBytes.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
