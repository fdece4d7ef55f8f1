#pragma once

#include "ui/Environment.h"

#include <QString>

class CatalogTable;

// Opening the catalog when the main window is created, with the dialogue that follows a
// failure: the question whether to install the database engine, the engine installer
// started from the disc on "&Ja", and the not-found notice when its folder cannot be entered.
// An image that cannot be read at all gets its reason instead: no engine would help there.
class CatalogStartup
{
public:
    struct Result
    {
        bool loadFailed = false;
        QString driveLetter; // the disc drive letter, set in both outcomes
    };

    explicit CatalogStartup(const Environment& environment);

    Result open(CatalogTable& table) const;

    static QString openFailureQuestion(const QString& catalogDirectory);
    static QString notFoundNotice();
    static QString unreadableImageMessage(const QString& image, const QString& reason);

private:
    void installEngine() const;

    const Environment& m_environment;
};
