// Writes the demo disc's catalog, its description texts and the recipes of its screenshots.
#include "dbasewriter/CatalogFixture.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

// One row of the table below, kept as plain literals so that the table is constant data. main()
// turns each row into a catalog entry and, where screen or text is set, into a small file. The
// strings are read back as UTF-8, so this source has to stay in that encoding or the umlauts come
// out wrong.
struct DemoEntry
{
    // Also the first line of the description text, so a change here shows in the catalog and in
    // that file.
    const char* name;
    const char* autor;
    const char* version;
    const char* beschr;
    int system; // 1 DOS, 2 Windows 3.1, 3 Windows 95/98
    int typ;    // 1 Anwendungen, 2 Spiele, 3 Viren-Utilities, 4 Sonstiges
    bool top;
    const char* verz;
    // Becomes the whole content of the .screen file, without a line end, so the single space
    // between the colours has to be written here.
    const char* screen; // two colours, or nullptr for no screenshot
    // Includes the leading dot because it is appended directly to verz: SCHREIB and ".wri" give
    // SCHREIB.wri. It changes the file's name only; the content is built the same way for each
    // extension.
    const char* text;   // extension of the description text, or nullptr
};

// Invented entries; every category, platform and the Top 10 mark occur.
const DemoEntry entries[] = {
    {"Dateimanager Plus", "Jürgen Köhler", "2.1",
     "Verwaltet Dateien und Ordner mit zwei Fenstern nebeneinander. Kopieren, Verschieben und "
     "Löschen per Tastendruck.",
     1, 1, true, "DATEIMAN", "#1f4e79 #9dc3e6", ".txt"},
    {"Bürokasse", "Sabine Weiß", "1.0",
     "Einnahmen und Ausgaben eines kleinen Büros, mit Monatsübersicht.", 2, 1, false, "BUEROKAS",
     "#385723 #a9d18e", ".txt"},
    {"Schreibstube", "Horst Bäcker", "3.02",
     "Textverarbeitung mit Rechtschreibprüfung für Briefe und Aufsätze.", 3, 1, true, "SCHREIB",
     "#7f6000 #ffd966", ".wri"},
    {"Adreßbuch 95", "Monika Groß", "1.5",
     "Adressen, Geburtstage und Telefonnummern übersichtlich verwaltet.", 3, 1, false, "ADRESS95",
     nullptr, ".txt"},
    {"Rechenkünstler", "Uwe Fuchs", "0.9",
     "Taschenrechner mit Umrechnung von Währungen und Maßeinheiten.", 1, 1, false, "RECHNER",
     nullptr, nullptr},
    {"Zeichenbrett", "Petra Müller", "2.0",
     "Einfaches Malprogramm mit Pinseln, Füllfarben und Lupe.", 2, 1, false, "ZEICHEN",
     "#843c0c #f4b183", ".hlp"},
    {"Kalender & Termine", "Klaus Dörr", "4.1",
     "Termine, Erinnerungen und Feiertage aller Bundesländer.", 3, 1, true, "KALENDER", nullptr,
     ".txt"},
    {"Notizzettel", "Anja Schäfer", "1.2", "Gelbe Zettel für den Bildschirm, die nichts vergessen.",
     3, 1, false, "NOTIZ", nullptr, nullptr},
    {"Diskettenkopierer", "Bernd Löwe", "1.1", "Kopiert ganze Disketten in einem Durchgang.", 1, 1,
     false, "DISKKOPI", nullptr, ".txt"},
    {"Packmeister", "Gisela Hüttner", "2.5",
     "Packt und entpackt Archive, auch über mehrere Disketten.", 2, 1, true, "PACKMEIS",
     "#3b3838 #d0cece", nullptr},
    {"Sternenjäger", "Tobias Kühn", "1.3",
     "Weltraumspiel: Raumschiff durch den Asteroidengürtel steuern.", 1, 2, true, "STERNE",
     "#000000 #2e75b6", ".txt"},
    {"Mühle", "Friedrich Möller", "1.0",
     "Das alte Brettspiel gegen den Rechner, drei Spielstärken.", 2, 2, false, "MUEHLE",
     "#7f6000 #c9c9c9", ".txt"},
    {"Schatzsuche im Moor", "Jörg Brückner", "2.2",
     "Abenteuer mit Rätseln, Karten und einem verschwundenen Schlüssel.", 3, 2, true, "SCHATZ",
     "#375623 #c5e0b4", ".wri"},
    {"Fußball-Manager", "Ralf Strauß", "97",
     "Eine Mannschaft durch die Saison führen, Spieler kaufen und verkaufen.", 3, 2, true,
     "FUSSBALL", "#00b050 #ffffff", ".txt"},
    {"Kartenhaus", "Helga Maier", "1.4", "Patiencen-Sammlung mit zwölf Spielen.", 2, 2, false,
     "KARTEN", nullptr, nullptr},
    {"Wörterschlange", "Dieter Schütz", "1.0",
     "Buchstaben sammeln und Wörter bilden, bevor die Zeit abläuft.", 1, 2, false, "WORTSCHL",
     nullptr, ".txt"},
    {"Flipper Spezial", "Karin Vogel", "1.1", "Flippertisch mit drei Ebenen und Bonusrunden.", 3, 2,
     false, "FLIPPER", "#c00000 #ffc000", nullptr},
    {"Schach für Anfänger", "Günter Roth", "2.0", "Schach lernen mit Tipps zu jedem Zug.", 2, 2,
     false, "SCHACH", nullptr, ".hlp"},
    {"Labyrinth", "Ute Schröder", "1.0", "Den Weg aus wachsenden Irrgärten finden.", 1, 2, false,
     "LABYRIN", nullptr, nullptr},
    {"Grüne Welle", "Ernst Kößler", "0.8", "Ampelsteuerung als Geduldsspiel für die ganze Familie.",
     3, 2, false, "GRUENE", "#548235 #e2f0d9", nullptr},
    {"Virenwächter", "Stefan Bär", "5.3", "Prüft Dateien beim Öffnen und meldet bekannte Viren.", 3,
     3, true, "VIRWACHT", "#c00000 #ffffff", ".txt"},
    {"Bootsektor-Prüfer", "Martina Thür", "1.2",
     "Untersucht den Startbereich von Disketten und Festplatten.", 1, 3, false, "BOOTPRUF", nullptr,
     ".txt"},
    {"Makro-Säuberer", "Lutz Jäger", "2.0",
     "Entfernt Makroviren aus Dokumenten der Textverarbeitung.", 3, 3, false, "MAKROSAU", nullptr,
     nullptr},
    {"Speicherwache", "Ingrid Rößler", "1.0",
     "Überwacht den Arbeitsspeicher auf verdächtige Programme.", 1, 3, false, "SPWACHE", nullptr,
     nullptr},
    {"Prüfsummen-Rechner", "Oskar Pfäffle", "1.7",
     "Berechnet Prüfsummen und erkennt veränderte Programmdateien.", 2, 3, false, "PRUEFSUM",
     nullptr, ".txt"},
    {"Virenlexikon", "Heike Sommer", "98",
     "Beschreibungen von über tausend Viren mit Hinweisen zur Entfernung.", 2, 3, true, "VIRLEX",
     "#7030a0 #e4dfec", ".hlp"},
    {"Rettungsdiskette", "Volker Näher", "1.1", "Erstellt eine Startdiskette mit Prüfprogrammen.",
     1, 3, false, "RETTUNG", nullptr, nullptr},
    {"Bildschirmschoner Aquarium", "Sven Köster", "1.0",
     "Fische, Blasen und Pflanzen auf dem ruhenden Bildschirm.", 2, 4, true, "AQUARIUM",
     "#0070c0 #9bc2e6", ".txt"},
    {"Schriftenmuster", "Elke Dürr", "1.3", "Zeigt alle installierten Schriften mit Mustertext.", 3,
     4, false, "SCHRIFT", nullptr, ".txt"},
    {"Symbolsammlung", "Andreas Kröger", "2.0",
     "Über fünfhundert Symbole für Verknüpfungen und Ordner.", 3, 4, false, "SYMBOLE",
     "#ffc000 #fff2cc", nullptr},
    {"Tastaturübungen", "Brigitte Lehr", "1.5", "Zehnfingerschreiben lernen in zwanzig Lektionen.",
     1, 4, false, "TASTATUR", nullptr, ".txt"},
    {"Wetterstation", "Hans Grün", "0.7", "Zeichnet Temperatur und Luftdruck auf und zeigt Kurven.",
     2, 4, false, "WETTER", nullptr, nullptr},
    {"Geräuschkiste", "Ulrike Späth", "1.0",
     "Klänge für Systemereignisse, vom Vogelzwitschern bis zur Türglocke.", 3, 4, false, "GERAEUSC",
     nullptr, ".wri"},
    {"Systeminfo", "Walter Öhler", "3.0", "Zeigt Prozessor, Speicher, Laufwerke und Treiber.", 3, 4,
     true, "SYSINFO", "#404040 #bfbfbf", ".txt"},
    {"Hintergrundbilder", "Claudia Sänger", "1.0",
     "Vierzig Bilder von Landschaften für den Desktop.", 2, 4, false, "HINTERGR", "#2f5597 #dae3f3",
     nullptr},
    {"Uhr & Wecker", "Norbert Klüver", "1.2", "Analoge Uhr auf dem Desktop mit Weckfunktion.", 2, 1,
     false, "UHRWECK", nullptr, nullptr},
    {"Vokabeltrainer", "Renate Wöhler", "2.3", "Englisch und Französisch üben mit Karteikasten.", 1,
     1, false, "VOKABEL", nullptr, ".txt"},
    {"Rennfahrer", "Markus Ströbel", "1.0",
     "Autorennen auf zehn Strecken mit geteiltem Bildschirm.", 1, 2, false, "RENNEN",
     "#ff0000 #595959", nullptr},
    {"Dateiretter", "Paula Gärtner", "1.0", "Stellt versehentlich gelöschte Dateien wieder her.", 3,
     3, false, "DATRETT", nullptr, ".txt"},
    {"Farbmischer & Co.", "Fritz Bäumer", "1.1",
     "Farben mischen und als Zahlenwerte ablesen; mit \"Pipette\".", 3, 4, false, "FARBMIX",
     nullptr, nullptr},
};

// Creates the file or replaces an existing one. The folder must be there already, since QFile does
// not make it. A file that cannot be opened ends the run through the handler in main().
void writeText(const QString& path, const QString& text)
{
    // Flushed and closed by its destructor when the function returns.
    QFile file(path);
    // WriteOnly without Append empties an existing file, so a shorter text leaves no tail of an
    // older one behind. Text mode writes each '\n' as the platform's own line end.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(text.toUtf8());
}

} // namespace

// Exit status 2 stands for wrong usage, 1 for a failure while writing and 0 for a finished disc. A
// failure part of the way leaves the files written so far in place; the next run replaces them.
int main(int argc, char* argv[])
{
    // argv[0] is the program's own name, so 2 means exactly one argument.
    if (argc != 2) {
        std::fprintf(stderr, "usage: veltrana-demo-disc <disc folder>\n");
        return 2;
    }
    // The argument comes in the encoding of the user's locale, unlike the table's strings, which
    // are UTF-8. A relative folder counts from the working directory.
    const QDir disc(QString::fromLocal8Bit(argv[1]));
    try {
        // mkpath() makes missing parents too, the disc folder included, and succeeds when the
        // folder is already there, so the program can run again on the same disc. It has to come
        // before the loop because writeText() makes no folders.
        if (!disc.mkpath(QStringLiteral("share/Screens")) ||
            !disc.mkpath(QStringLiteral("share/Texte")))
            throw std::runtime_error("cannot make the share folders");
        // Filled in table order and written in one go after the loop.
        QList<CatalogEntry> catalog;
        for (const DemoEntry& e : entries) {
            CatalogEntry entry;
            entry.name = QString::fromUtf8(e.name);
            entry.autor = QString::fromUtf8(e.autor);
            entry.version = QString::fromUtf8(e.version);
            entry.beschr = QString::fromUtf8(e.beschr);
            entry.verz = QString::fromUtf8(e.verz);
            // A path from the disc's root without a drive letter; each doubled backslash is one
            // character. DATEIMAN gives \PROGS\DATEIMAN\SETUP.EXE.
            entry.pfad = QStringLiteral("\\PROGS\\") + entry.verz + QStringLiteral("\\SETUP.EXE");
            entry.system = e.system;
            entry.typ = e.typ;
            // The same for each row, so the table has no column for it.
            entry.setup = true;
            entry.top = e.top;
            // The list takes a copy, so entry can still be used for the two files below.
            catalog.append(entry);
            // A row with nullptr gets no file at all rather than an empty one. BUEROKAS, which has
            // colours, gives share/Screens/BUEROKAS.screen.
            if (e.screen)
                writeText(disc.filePath(QStringLiteral("share/Screens/") + entry.verz +
                                        QStringLiteral(".screen")),
                          QString::fromUtf8(e.screen));
            // Independent of the screenshot: ADRESS95 has a text but no colours, PACKMEIS the
            // reverse. The text is the name, the author, an empty line and the description, so
            // SCHATZ.wri begins with "Schatzsuche im Moor".
            if (e.text)
                writeText(disc.filePath(QStringLiteral("share/Texte/") + entry.verz +
                                        QString::fromUtf8(e.text)),
                          entry.name + u'\n' + entry.autor + u'\n' + u'\n' + entry.beschr + u'\n');
        }
        // Comes last, so that a failure in the loop does not leave a newly written catalog whose
        // texts or screenshots are absent. The mixed case of the name matters on a file system
        // that tells letter cases apart.
        writeCatalog(disc.filePath(QStringLiteral("programm.DBF")), catalog);
    } catch (const std::exception& e) {
        // Here e is the exception, not the table row of the loop above.
        std::fprintf(stderr, "veltrana-demo-disc: %s\n", e.what());
        return 1;
    }
    return 0;
}
