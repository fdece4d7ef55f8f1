/*
 * Creates push buttons and check boxes as children of the given parent, which owns them, with
 * object name, geometry and state set before they are returned.
 */
#include "ui/PlacedControl.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRect>

QPushButton* PlacedControl::pushButton(QWidget* parent, const char* name, const QString& caption,
                                       const QRect& box, AutoDefault autoDefault)
{
    auto* push = new QPushButton(caption, parent);
    push->setObjectName(QLatin1String(name));
    push->setGeometry(box);
    // Set explicitly because Qt otherwise turns auto-default on for a button whose parent is a
    // dialog.
    push->setAutoDefault(autoDefault == AutoDefault::On);
    return push;
}

QCheckBox* PlacedControl::checkBox(QWidget* parent, const char* name, const QString& caption,
                                   const QRect& box, Qt::CheckState state)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(QLatin1String(name));
    check->setGeometry(box);
    check->setCheckState(state);
    return check;
}
