#include "ui/Bildanz.h"

TBildanzeige::TBildanzeige(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Bildanzeige"));
}
