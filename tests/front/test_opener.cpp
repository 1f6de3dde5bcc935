// The two menu items that hand a folder or a page to the desktop's opener:
// where the desktop has none, the status bar names what could not be opened,
// so that the user can open it by hand.
#include "frontfixture.h"

#include "foundation/qocommon.h"
#include "foundation/qopaths.h"
#include "front/aboutbox.h"

#include <QDesktopServices>
#include <QStatusBar>
#include <QTemporaryDir>

#include <functional>

namespace {

struct OpenerCase {
    const char* name;
    std::function<QAction*(TPsuFrontpF&)> item;
    std::function<QUrl()> url;
    std::function<QString()> shown;
};

void PrintTo(const OpenerCase& c, std::ostream* os)
{
    *os << c.name;
}

// A desktop without an opener: nothing the toolkit looks for is on the path
// or named by the environment.
class NoOpenerTest : public FrontTest, public ::testing::WithParamInterface<OpenerCase> {
protected:
    void SetUp() override
    {
        FrontTest::SetUp();
        ASSERT_TRUE(emptyPath.isValid());
        for (const char* name : {"PATH", "BROWSER", "DEFAULT_BROWSER", "XDG_CURRENT_DESKTOP"}) {
            saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qunsetenv(name);
        }
        qputenv("PATH", QFile::encodeName(emptyPath.path()));
        CreateWindow();
        window->frontstb->showMessage(QStringLiteral("before"));
    }
    void TearDown() override
    {
        for (const Saved& s : saved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
        FrontTest::TearDown();
    }

    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    std::vector<Saved> saved;
    QTemporaryDir emptyPath;
};

TEST_P(NoOpenerTest, TheStatusBarNamesWhatCouldNotBeOpened)
{
    GetParam().item(*window)->trigger();
    EXPECT_EQ(window->frontstb->currentMessage(),
              QStringLiteral(" No program to open ") + GetParam().shown());
}

// With an opener the item says nothing.
TEST_P(NoOpenerTest, AnOpenerLeavesTheStatusBarAsItWas)
{
    UrlCatcher catcher;
    const QString scheme = GetParam().url().scheme();
    QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    GetParam().item(*window)->trigger();
    QDesktopServices::unsetUrlHandler(scheme);
    EXPECT_EQ(catcher.urls, QList<QUrl>{GetParam().url()});
    EXPECT_EQ(window->frontstb->currentMessage(), QStringLiteral("before"));
}

INSTANTIATE_TEST_SUITE_P(
    Items, NoOpenerTest,
    ::testing::Values(
        OpenerCase{"DataFolder", [](TPsuFrontpF& w) { return w.opendatadirmn; },
                   [] { return QUrl::fromLocalFile(DataDir + QStringLiteral("Measured")); },
                   [] { return QStringLiteral("~/varnell/Quolt-PSU/Measured"); }},
        OpenerCase{"MakersPage", [](TPsuFrontpF& w) { return w.tevraMN; },
                   [] { return front::MakerPageUrl(front::MakerSite()); },
                   [] { return front::MakerPageUrl(front::MakerSite()).toString(); }}),
    [](const ::testing::TestParamInfo<OpenerCase>& info) { return std::string(info.param.name); });

} // namespace
