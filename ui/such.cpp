#include "ui/such.h"

TSuchen::TSuchen(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Suchen"));
}
