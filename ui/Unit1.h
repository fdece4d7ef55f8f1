#pragma once

#include "catalog/CatalogField.h"
#include "catalog/CatalogTable.h"

#include <QString>
#include <QWidget>

class QFrame;
class QPushButton;

// The main window Form1: fixed 576 x 364 client area, minimise and close but no maximise.
// The entry routine builds it, runs the single-instance hand-over and then FormCreate.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    CatalogTable Table1;
    CatalogField Table1NAME{Table1, CatalogColumn::Name};
    CatalogField Table1AUTOR{Table1, CatalogColumn::Autor};
    CatalogField Table1VERSION{Table1, CatalogColumn::Version};
    CatalogField Table1BESCHR{Table1, CatalogColumn::Beschr};
    CatalogField Table1PFAD{Table1, CatalogColumn::Pfad};
    CatalogField Table1VERZ{Table1, CatalogColumn::Verz};
    CatalogField Table1SYSTEM{Table1, CatalogColumn::System};
    CatalogField Table1TYP{Table1, CatalogColumn::Typ};
    CatalogField Table1SETUP{Table1, CatalogColumn::Setup};
    CatalogField Table1TOP{Table1, CatalogColumn::Top};

    QFrame* Panel3 = nullptr;
    QPushButton* Endeb = nullptr;

    // Set at the end of FormCreate: the first character of the executable's path.
    QString discDriveLetter() const { return m_discDriveLetter; }
    bool loadFailed() const { return m_loadFailed; }

public Q_SLOTS:
    void FormCreate();
    void Table1AfterScroll();
    void FilterChange();
    void FormShow();
    void EndebClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_discDriveLetter;
    bool m_loadFailed = false;
};
