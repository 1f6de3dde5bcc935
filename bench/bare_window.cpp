// The least a Qt Widgets program shows: a main window with one label. The
// whole-process benchmark starts it beside the controller, so that the
// controller's start-up can be read against what the toolkit itself costs on
// the same machine and display.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("bare window")));
    window.show();
    return QApplication::exec();
}
