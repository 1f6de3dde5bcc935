#pragma once
// When the main window shows a new frame. Readings arrive at every
// measurement, but the displays only change on a shown reading, so a frame
// that only readings asked for waits for the next shown reading; input, any
// other window message, and a wait longer than shown readings are apart let
// it go at once. Every frame shows the window as it is at that moment, so a
// held frame loses nothing: it is only made later, and fewer of them.

#include <QObject>
#include <QTimer>

#include <functional>

class QEvent;
class QWidget;

// What a person does to the program: the window system's input and the
// changes of a window that it reports. Not the paints of a frame, which
// the window system sends too.
bool IsUserInput(const QEvent* event);

class FrameGate : public QObject {
public:
    // Longest wait of a held frame: a little more than shown readings are
    // apart at most, so that a frame never waits for a reading that is not
    // coming (measuring paused, the link ended).
    static constexpr int LongestHoldMs = 250;

    // Gates the frames of `window` (a top-level widget) and becomes its
    // child. `beforeFrame` runs before each frame that goes out; it returns
    // true when it did work whose messages the frame should wait for (they
    // are handled first, then the frame goes).
    FrameGate(QWidget* window, std::function<bool()> beforeFrame);
    ~FrameGate() override;

    // Whether a frame is being held now.
    bool Holding() const { return m_held; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Release();
    void PostFrame();

    QWidget* m_window;
    std::function<bool()> m_beforeFrame;
    QTimer m_longestHold;
    // Since the last frame: readings came, and something wants the next
    // frame at once.
    bool m_readings = false;
    bool m_release = false;
    // A frame was asked for and is being held.
    bool m_held = false;
};
