#pragma once

#include "ui/FindOptions.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The search dialog Suchen: modeless, a dialog of the main window (so it stays above it), with
// a fixed 375 x 99 client area and a close box only. Created hidden at start-up and never
// destroyed until the program ends: hiding keeps the text, the three boxes and the place for
// the next showing. "Suchen" asks for the search by findRequested; the main window runs it.
class SearchDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SearchDialog(QWidget* mainWindow);

Q_SIGNALS:
    // The user asked for a search: the text as typed and the options the boxes stand for.
    void findRequested(const QString& text, FindOptions options);

public Q_SLOTS:
    // "Suchen": asks for the search by findRequested.
    void requestFind();
    // "Abbrechen" and Escape: hides the dialog, which keeps its text and boxes.
    void cancel();
    // Run on every showing: the text gets the focus, selected, so typing replaces it.
    void selectSearchText();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_caption = nullptr;
    QLineEdit* m_text = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_useFilter = nullptr;
};
