#include "app/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

InterfaceLanguage::Language InterfaceLanguage::choose(const QStringList& uiLanguages)
{
    // The first language we speak wins, so "fr:en" gets English, as gettext programs do; a
    // locale that names none of them (French alone, C) keeps the German the program has always
    // spoken.
    for (const QString& name : uiLanguages) {
        switch (QLocale(name).language()) {
        case QLocale::German:
            return Language::German;
        case QLocale::English:
            return Language::English;
        default:
            break;
        }
    }
    return Language::German;
}

void InterfaceLanguage::install(QCoreApplication& application, Language language)
{
    // Qt's texts are English at their source, and ours German, so each language needs exactly
    // one file: two small files at most, found by name, never by scanning a folder. A missing
    // file (Qt's translations not installed) leaves those texts in their source language
    // rather than stopping the program.
    auto* translator = new QTranslator(&application);
    const bool loaded = language == Language::English
                            ? translator->load(QStringLiteral(":/i18n/veltrana_en.qm"))
                            : translator->load(QStringLiteral("qtbase_de"),
                                               QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

void InterfaceLanguage::installForSystemLocale(QCoreApplication& application)
{
    install(application, choose(QLocale::system().uiLanguages()));
}
