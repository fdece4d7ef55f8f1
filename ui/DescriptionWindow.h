#pragma once

#include <QDialog>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// An entry's description text, read-only, in a window of its own titled with the entry's name:
// a fixed-width font, wide enough for the 80 columns of the DOS screen the texts were written
// for. Escape and the close box close it; Ctrl+F opens a find line (Return finds the next
// place, from the top again after the last; Escape in it closes the find line alone); the text can
// be selected and copied, also from its context menu. A button hands the file to the desktop's
// opener, for those who want their editor.
class DescriptionWindow : public QDialog
{
    Q_OBJECT

public:
    explicit DescriptionWindow(QWidget* parent = nullptr);

    // The text shown, lines longer than LongLines::maximumLength broken; setNotText() shows a
    // note in its place for a file that holds no text.
    void setText(const QString& text);
    void setNotText();
    QString text() const;

    // Finds `what` after the cursor, from the top again when it is not found after it, and
    // selects it; false (nothing selected) when the text does not hold it.
    bool find(const QString& what);

    static QString notTextNote();

Q_SIGNALS:
    // The user asked for the file in the desktop's opener.
    void openerRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showFindLine();
    void hideFindLine();
    void findNext();
    void showTextMenu(const QPoint& position);

    QPlainTextEdit* m_text = nullptr;
    QLineEdit* m_findLine = nullptr;
    QLabel* m_findResult = nullptr;
    QPushButton* m_openerButton = nullptr;
};
