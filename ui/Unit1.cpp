#include "Unit1.h"

#include "ApplicationShell.h"
#include "CatalogStartup.h"
#include "ExceptionBox.h"

#include <QCloseEvent>
#include <QFrame>
#include <QPushButton>
#include <QShowEvent>

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Veltrana"));
    setFixedSize(576, 364);

    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel3->setLineWidth(1);
    Panel3->setGeometry(320, 49, 256, 315);

    Endeb = new QPushButton(QStringLiteral("Ende"), Panel3);
    Endeb->setObjectName(QStringLiteral("Endeb"));
    Endeb->setGeometry(191, 270, 57, 38);

    connect(Endeb, &QPushButton::clicked, this,
            [this] { ExceptionBox::guard([this] { EndebClick(); }); });
    connect(&Table1, &CatalogTable::afterScroll, this,
            [this] { ExceptionBox::guard([this] { Table1AfterScroll(); }); });
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    const CatalogStartup startup(ApplicationShell::executablePath());
    const CatalogStartup::Result result = startup.open(Table1, ApplicationShell::programStarter());
    m_loadFailed = result.loadFailed;
    m_discDriveLetter = result.driveLetter;
}

void TForm1::Table1AfterScroll()
{}

void TForm1::FilterChange()
{}

void TForm1::FormShow()
{
    if (m_loadFailed)
        close();
}

void TForm1::EndebClick()
{
    close();
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        ExceptionBox::guard([this] { FormShow(); });
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program; the window stays as it is until the event
    // loop takes the end request and the windows are destroyed.
    ApplicationShell::requestEnd();
    event->ignore();
}
