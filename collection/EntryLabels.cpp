/*
 * Maps the numeric platform and category of an entry to fixed display names.
 */
#include "collection/EntryLabels.h"

QString EntryLabels::platform(int system)
{
    switch (system) {
    case 1:
        return QStringLiteral("Dos");
    case 2:
        return QStringLiteral("Win 3.1");
    case 3:
        return QStringLiteral("Win 95");
    // Unlisted numbers stay visible: 7 reads as "7", and so does 0 as "0".
    default:
        return QString::number(system);
    }
}

QString EntryLabels::category(int typ)
{
    switch (typ) {
    case 1:
        return QStringLiteral("Anwendungen");
    case 2:
        return QStringLiteral("Spiele");
    case 3:
        return QStringLiteral("Viren-Utilties");
    case 4:
        return QStringLiteral("Sonstiges");
    default:
        return QString::number(typ);
    }
}
