#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TForm1;

// The search dialog Suchen: modeless, a dialog of the main window (so it stays above it), with
// a fixed 375 x 99 client area and a close box only. Created hidden at start-up and never
// destroyed until the program ends: hiding keeps the text, the three boxes and the place for
// the next showing. The search itself is the main window's FindIt.
class TSuchen : public QDialog
{
    Q_OBJECT

public:
    explicit TSuchen(TForm1& form1);

    // The controls, each with its own name as objectName. The dialog owns them.
    QLabel* Label1 = nullptr;
    QLineEdit* Suchtext = nullptr;
    QPushButton* suche = nullptr;
    QPushButton* cancel = nullptr;
    QCheckBox* AlsWort = nullptr;
    QCheckBox* GrossKlein = nullptr;
    QCheckBox* UseFilter = nullptr;

public Q_SLOTS:
    void sucheClick();
    void cancelClick();
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void followDesktopColors();

    TForm1& m_form1;
    bool m_placed = false;
};
