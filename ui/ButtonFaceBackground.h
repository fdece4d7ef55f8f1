#pragma once

#include <QObject>

class QWidget;

// A window painted in the desktop's button face, as the old system's forms were. Only the window
// colour is set; every other role stays inherited, so the desktop's colours reach the controls
// that have none of their own. A new desktop palette resolves into the window's, and the button
// face is then copied into the window colour again. Made as a child of the window, it lives as
// long as the window.
class ButtonFaceBackground : public QObject
{
    Q_OBJECT

public:
    explicit ButtonFaceBackground(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void copyButtonFace();

    QWidget& m_window;
};
