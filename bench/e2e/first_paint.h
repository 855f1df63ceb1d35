#pragma once

#include <QObject>

class QWidget;

// Prints "first-paint <ns>" on stdout, the steady clock once the window's first paint has been
// flushed: the child's half of the start-up measurement, which ends the child when it has read it.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    QWidget& m_window;
    bool m_painting = false;
};
