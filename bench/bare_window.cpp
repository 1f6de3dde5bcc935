// The least a Qt Widgets program shows: a main window with one label. The
// whole-process benchmark starts it beside the controller, so that the
// controller's start-up can be read against what the toolkit itself costs on
// the same machine and display.
//
// With --repaint, a second thread asks at the link's measurement cadence for
// a repaint of an opaque image the size of the narrow layout's graph, as a
// reading does, and every paint writes one byte to standard output: the
// least that one measurement's graph repaint costs through the toolkit.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

class Picture : public QWidget {
public:
    explicit Picture(QWidget* parent) : QWidget(parent), m_image(486, 204, QImage::Format_RGB32)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        m_image.fill(Qt::white);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.drawImage(event->rect().topLeft(), m_image, event->rect());
        const char tick = '.';
        if (write(1, &tick, 1) != 1)
            QApplication::quit();
    }

private:
    QImage m_image;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("bare window")));
    const bool repaint = argc > 1 && std::strcmp(argv[1], "--repaint") == 0;
    if (!repaint) {
        window.show();
        return QApplication::exec();
    }
    window.resize(520, 820);
    Picture* picture = new Picture(window.centralWidget());
    picture->setGeometry(17, 240, 486, 204);
    window.show();
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::microseconds(81300));
            QMetaObject::invokeMethod(picture, [picture] { picture->update(); },
                                      Qt::QueuedConnection);
        }
    });
    const int result = QApplication::exec();
    stop = true;
    poster.join();
    return result;
}
