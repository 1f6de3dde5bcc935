// Preloaded by whole_process into the program it measures (and into the bare
// window it compares with). It reports the first window that is exposed on
// the screen, and carries out the benchmark's requests as a user would: by
// triggering the menu items, found by their object names. Nothing here runs
// unless the benchmark hands over its two pipes.
//
// Report pipe (WHOLE_PROCESS_REPORT_FD), one byte per event: 'S' the first
// window is exposed; 'p' the program was started, 'm' automatic measuring was
// switched off, 'x' a request found no menu item; a 'q' request is answered
// with the run panel's text and a line feed.
// Control pipe (WHOLE_PROCESS_CONTROL_FD), one byte per request: 'p' start
// the timed program, 'm' switch automatic measuring off, 'q' query.

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <cstdlib>

namespace {

int FdFromEnv(const char* name)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : -1;
}

class Probe : public QObject {
public:
    Probe(int reportFd, int controlFd)
        : QObject(qApp), m_reportFd(reportFd), m_controlFd(controlFd)
    {
        qApp->installEventFilter(this);
        if (m_controlFd >= 0) {
            auto* notifier = new QSocketNotifier(m_controlFd, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this, notifier] {
                char request = 0;
                if (read(m_controlFd, &request, 1) != 1) {
                    notifier->setEnabled(false);
                    return;
                }
                Handle(request);
            });
        }
    }

protected:
    // Only until the first window shows: afterwards the filter would add a
    // call to every event of the measured program.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && object->isWindowType()
            && static_cast<QWindow*>(object)->isExposed()) {
            qApp->removeEventFilter(this);
            Report("S", 1);
        }
        return false;
    }

private:
    void Report(const char* bytes, size_t n)
    {
        if (m_reportFd >= 0 && write(m_reportFd, bytes, n) < 0)
            m_reportFd = -1;
    }

    template <typename T>
    static T* Find(const char* name)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (T* found = top->findChild<T*>(QLatin1String(name)))
                return found;
        }
        return nullptr;
    }

    void Handle(char request)
    {
        switch (request) {
        case 'p':
            if (QAction* start = Find<QAction>("statstopmenu")) {
                start->trigger();
                Report("p", 1);
            } else {
                Report("x", 1);
            }
            break;
        case 'm':
            if (QAction* automatic = Find<QAction>("measautomn"); automatic && automatic->isChecked()) {
                automatic->trigger();
                Report("m", 1);
            } else {
                Report("x", 1);
            }
            break;
        case 'q': {
            QWidget* panel = Find<QWidget>("runpan");
            const QByteArray text =
                (panel ? panel->property("text").toString() : QStringLiteral("-")).toUtf8() + '\n';
            Report(text.constData(), size_t(text.size()));
            break;
        }
        default:
            break;
        }
    }

    int m_reportFd;
    int m_controlFd;
};

void StartProbe()
{
    const int reportFd = FdFromEnv("WHOLE_PROCESS_REPORT_FD");
    if (reportFd < 0)
        return;
    new Probe(reportFd, FdFromEnv("WHOLE_PROCESS_CONTROL_FD"));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
