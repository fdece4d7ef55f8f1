#pragma once

#include <QStringList>

class QCoreApplication;

// The language the windows speak. German is the language the texts are written in and the one
// spoken unless the user's locale prefers English; the command line stays English whatever
// the locale, for the scripts that read it.
class InterfaceLanguage
{
public:
    enum class Language { German, English };

    // From the user's languages in order of preference, as QLocale::uiLanguages() gives them.
    static Language choose(const QStringList& uiLanguages);

    // Veltrana's own texts and Qt's (standard buttons, the line edits' context menus) in that
    // language, installed on the application.
    static void install(QCoreApplication& application, Language language);

    // What start-up does: the language the process's locale chooses, installed.
    static void installForSystemLocale(QCoreApplication& application);
};
