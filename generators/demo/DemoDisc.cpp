// Writes the demo disc: its catalog, screenshots, description texts and installers.
#include "generators/dbasewriter/CatalogFixture.h"
#include "generators/doswriter/DosInstallerWriter.h"
#include "generators/gifwriter/GifWriter.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

// One row of the table below, as UTF-8 literals. main() turns it into a CatalogEntry for the
// catalog, while the drawing code still reads the colours and the size from here.
struct DemoEntry
{
    const char* name;
    const char* autor;
    const char* version;
    const char* beschr;
    int system; // 1 DOS, 2 Windows 3.1, 3 Windows 95/98
    int typ;    // 1 Anwendungen, 2 Spiele, 3 Viren-Utilities, 4 Sonstiges
    bool top;
    // Names the folder under PROGS as well as the screenshot and text files, so two entries with
    // the same value would overwrite each other's files. screens() and description() also pick
    // their special cases by it; renaming DATEIMAN, BUEROKAS or AQUARIUM means changing them too.
    const char* verz;
    // Separated by a single space: the first is the topmost band and the side panel, the second
    // the lowest band and the circle.
    const char* screen; // two colours, or nullptr for no screenshot
    int width;          // the screenshot's size
    int height;
    const char* text; // extension of the description text, or nullptr
    bool installer;   // a script in PROGS\<VERZ> that runs here; otherwise no installer
                      // (DOS entries always get a DOS installer)
};

// Invented entries; every category, platform and the Top 10 mark occur.
const DemoEntry entries[] = {
    {"Dateimanager Plus", "Jürgen Köhler", "2.1",
     "Verwaltet Dateien und Ordner mit zwei Fenstern nebeneinander. Kopieren, Verschieben und "
     "Löschen per Tastendruck.",
     1, 1, true, "DATEIMAN", "#1f4e79 #9dc3e6", 640, 480, ".txt", true},
    {"Bürokasse", "Sabine Weiß", "1.0",
     "Einnahmen und Ausgaben eines kleinen Büros, mit Monatsübersicht.", 2, 1, false, "BUEROKAS",
     "#385723 #a9d18e", 320, 200, ".txt", false},
    {"Schreibstube", "Horst Bäcker", "3.02",
     "Textverarbeitung mit Rechtschreibprüfung für Briefe und Aufsätze.", 3, 1, true, "SCHREIB",
     "#7f6000 #ffd966", 800, 600, ".wri", false},
    {"Adreßbuch 95", "Monika Groß", "1.5",
     "Adressen, Geburtstage und Telefonnummern übersichtlich verwaltet.", 3, 1, false, "ADRESS95",
     "#1f3864 #b4c7e7", 480, 360, ".txt", false},
    {"Rechenkünstler", "Uwe Fuchs", "0.9",
     "Taschenrechner mit Umrechnung von Währungen und Maßeinheiten.", 1, 1, false, "RECHNER",
     "#833c0b #f8cbad", 1024, 768, nullptr, false},
    {"Zeichenbrett", "Petra Müller", "2.0",
     "Einfaches Malprogramm mit Pinseln, Füllfarben und Lupe.", 2, 1, false, "ZEICHEN",
     "#843c0c #f4b183", 640, 480, ".hlp", false},
    {"Kalender & Termine", "Klaus Dörr", "4.1",
     "Termine, Erinnerungen und Feiertage aller Bundesländer.", 3, 1, true, "KALENDER",
     "#525252 #ededed", 320, 200, ".txt", false},
    {"Notizzettel", "Anja Schäfer", "1.2", "Gelbe Zettel für den Bildschirm, die nichts vergessen.",
     3, 1, false, "NOTIZ", "#3a3838 #ffe699", 800, 600, nullptr, false},
    {"Diskettenkopierer", "Bernd Löwe", "1.1", "Kopiert ganze Disketten in einem Durchgang.", 1, 1,
     false, "DISKKOPI", "#203864 #c9c9c9", 480, 360, ".txt", false},
    {"Packmeister", "Gisela Hüttner", "2.5",
     "Packt und entpackt Archive, auch über mehrere Disketten.", 2, 1, true, "PACKMEIS",
     "#3b3838 #d0cece", 1024, 768, ".txt", false},
    {"Sternenjäger", "Tobias Kühn", "1.3",
     "Weltraumspiel: Raumschiff durch den Asteroidengürtel steuern.", 1, 2, true, "STERNE",
     "#000000 #2e75b6", 640, 480, ".txt", true},
    {"Mühle", "Friedrich Möller", "1.0",
     "Das alte Brettspiel gegen den Rechner, drei Spielstärken.", 2, 2, false, "MUEHLE",
     "#7f6000 #c9c9c9", 320, 200, ".txt", false},
    {"Schatzsuche im Moor", "Jörg Brückner", "2.2",
     "Abenteuer mit Rätseln, Karten und einem verschwundenen Schlüssel.", 3, 2, true, "SCHATZ",
     "#375623 #c5e0b4", 800, 600, ".txt", false},
    {"Fußball-Manager", "Ralf Strauß", "97",
     "Eine Mannschaft durch die Saison führen, Spieler kaufen und verkaufen.", 3, 2, true,
     "FUSSBALL", "#00b050 #ffffff", 480, 360, ".txt", false},
    {"Kartenhaus", "Helga Maier", "1.4", "Patiencen-Sammlung mit zwölf Spielen.", 2, 2, false,
     "KARTEN", "#7b2c5f #f2c4de", 1024, 768, ".txt", false},
    {"Wörterschlange", "Dieter Schütz", "1.0",
     "Buchstaben sammeln und Wörter bilden, bevor die Zeit abläuft.", 1, 2, false, "WORTSCHL",
     "#0b5394 #cfe2f3", 640, 480, ".txt", false},
    {"Flipper Spezial", "Karin Vogel", "1.1", "Flippertisch mit drei Ebenen und Bonusrunden.", 3, 2,
     false, "FLIPPER", "#c00000 #ffc000", 320, 200, ".txt", false},
    {"Schach für Anfänger", "Günter Roth", "2.0", "Schach lernen mit Tipps zu jedem Zug.", 2, 2,
     false, "SCHACH", "#38761d #d9ead3", 800, 600, ".txt", false},
    {"Labyrinth", "Ute Schröder", "1.0", "Den Weg aus wachsenden Irrgärten finden.", 1, 2, false,
     "LABYRIN", "#1f3864 #b4c7e7", 480, 360, nullptr, false},
    {"Grüne Welle", "Ernst Kößler", "0.8", "Ampelsteuerung als Geduldsspiel für die ganze Familie.",
     3, 2, false, "GRUENE", "#548235 #e2f0d9", 1024, 768, ".txt", false},
    {"Virenwächter", "Stefan Bär", "5.3", "Prüft Dateien beim Öffnen und meldet bekannte Viren.", 3,
     3, true, "VIRWACHT", "#c00000 #ffffff", 640, 480, ".txt", true},
    {"Bootsektor-Prüfer", "Martina Thür", "1.2",
     "Untersucht den Startbereich von Disketten und Festplatten.", 1, 3, false, "BOOTPRUF",
     "#833c0b #f8cbad", 320, 200, ".txt", false},
    {"Makro-Säuberer", "Lutz Jäger", "2.0",
     "Entfernt Makroviren aus Dokumenten der Textverarbeitung.", 3, 3, false, "MAKROSAU",
     "#525252 #ededed", 800, 600, ".txt", false},
    {"Speicherwache", "Ingrid Rößler", "1.0",
     "Überwacht den Arbeitsspeicher auf verdächtige Programme.", 1, 3, false, "SPWACHE",
     "#3a3838 #ffe699", 480, 360, ".txt", false},
    {"Prüfsummen-Rechner", "Oskar Pfäffle", "1.7",
     "Berechnet Prüfsummen und erkennt veränderte Programmdateien.", 2, 3, false, "PRUEFSUM",
     "#203864 #c9c9c9", 1024, 768, ".txt", false},
    {"Virenlexikon", "Heike Sommer", "98",
     "Beschreibungen von über tausend Viren mit Hinweisen zur Entfernung.", 2, 3, true, "VIRLEX",
     "#7030a0 #e4dfec", 640, 480, ".txt", false},
    {"Rettungsdiskette", "Volker Näher", "1.1", "Erstellt eine Startdiskette mit Prüfprogrammen.",
     1, 3, false, "RETTUNG", "#7b2c5f #f2c4de", 320, 200, ".txt", false},
    {"Bildschirmschoner Aquarium", "Sven Köster", "1.0",
     "Fische, Blasen und Pflanzen auf dem ruhenden Bildschirm.", 2, 4, true, "AQUARIUM",
     "#0070c0 #9bc2e6", 800, 600, ".txt", true},
    {"Schriftenmuster", "Elke Dürr", "1.3", "Zeigt alle installierten Schriften mit Mustertext.", 3,
     4, false, "SCHRIFT", "#0b5394 #cfe2f3", 480, 360, ".txt", false},
    {"Symbolsammlung", "Andreas Kröger", "2.0",
     "Über fünfhundert Symbole für Verknüpfungen und Ordner.", 3, 4, false, "SYMBOLE",
     "#ffc000 #fff2cc", 1024, 768, ".txt", false},
    {"Tastaturübungen", "Brigitte Lehr", "1.5", "Zehnfingerschreiben lernen in zwanzig Lektionen.",
     1, 4, false, "TASTATUR", "#38761d #d9ead3", 640, 480, ".txt", false},
    {"Wetterstation", "Hans Grün", "0.7", "Zeichnet Temperatur und Luftdruck auf und zeigt Kurven.",
     2, 4, false, "WETTER", "#1f3864 #b4c7e7", 320, 200, ".txt", false},
    {"Geräuschkiste", "Ulrike Späth", "1.0",
     "Klänge für Systemereignisse, vom Vogelzwitschern bis zur Türglocke.", 3, 4, false, "GERAEUSC",
     "#833c0b #f8cbad", 800, 600, ".txt", false},
    {"Systeminfo", "Walter Öhler", "3.0", "Zeigt Prozessor, Speicher, Laufwerke und Treiber.", 3, 4,
     true, "SYSINFO", "#404040 #bfbfbf", 480, 360, ".txt", false},
    {"Hintergrundbilder", "Claudia Sänger", "1.0",
     "Vierzig Bilder von Landschaften für den Desktop.", 2, 4, false, "HINTERGR", "#2f5597 #dae3f3",
     1280, 1024, ".txt", false},
    {"Uhr & Wecker", "Norbert Klüver", "1.2", "Analoge Uhr auf dem Desktop mit Weckfunktion.", 2, 1,
     false, "UHRWECK", "#525252 #ededed", 640, 480, ".txt", false},
    {"Vokabeltrainer", "Renate Wöhler", "2.3", "Englisch und Französisch üben mit Karteikasten.", 1,
     1, false, "VOKABEL", "#3a3838 #ffe699", 320, 200, ".txt", false},
    {"Rennfahrer", "Markus Ströbel", "1.0",
     "Autorennen auf zehn Strecken mit geteiltem Bildschirm.", 1, 2, false, "RENNEN",
     "#ff0000 #595959", 800, 600, ".txt", false},
    {"Dateiretter", "Paula Gärtner", "1.0", "Stellt versehentlich gelöschte Dateien wieder her.", 3,
     3, false, "DATRETT", "#203864 #c9c9c9", 480, 360, ".txt", false},
    {"Farbmischer & Co.", "Fritz Bäumer", "1.1",
     "Farben mischen und als Zahlenwerte ablesen; mit \"Pipette\".", 3, 4, false, "FARBMIX",
     nullptr, 1024, 768, nullptr, false},
};

// Replaces an existing file. A short write counts as a failure just like a failed open, and the
// exception ends the whole run in main().
void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A linear blend in which step 0 gives exactly `a` and step `steps - 1` exactly `b`. `steps` must
// be at least 2, since the distance is divided by `steps - 1`.
QColor mixed(const QColor& a, const QColor& b, int step, int steps)
{
    // Multiplying before dividing keeps the precision of the integers. From red 31 to 157 in 16
    // steps, step 5 gives 31 + 126 * 5 / 15 = 73.
    const auto mix = [&](int x, int y) { return x + (y - x) * step / (steps - 1); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// A made-up screenshot: a banded background in the entry's two colours with an old-style
// program window on it. Bands, solid fills and text without smoothing keep the picture to a
// few dozen colours, which a GIF palette holds exactly.
QImage screenshot(const DemoEntry& e, const CatalogEntry& entry, int frame)
{
    const QStringList colours = QString::fromUtf8(e.screen).split(u' ');
    const QColor top(colours.at(0));
    const QColor bottom(colours.at(1));
    const int w = e.width;
    const int h = e.height;
    // The new image holds undefined pixels; the bands below cover every row, so it needs no
    // separate fill.
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    constexpr int bands = 16;
    for (int band = 0; band < bands; ++band) {
        // Both edges come from the same formula, so a band starts where the previous one ended and
        // rounding leaves no gap. At a height of 200 the first band covers rows 0 to 11 and the
        // second 12 to 24; the last one ends at 200.
        const int y0 = h * band / bands;
        const int y1 = h * (band + 1) / bands;
        painter.fillRect(0, y0, w, y1 - y0, mixed(top, bottom, band, bands));
    }

    // A tenth of the picture stays free on each side: 320 x 200 gives a window of 256 x 160 at
    // (32, 20).
    const QRect window(w / 10, h / 10, w * 8 / 10, h * 8 / 10);
    // The minimum keeps the title readable in small pictures: a height of 200 would give 10 pixels
    // and gets 14, while 480 gives 24.
    const int titleHeight = std::max(14, h / 20);
    painter.fillRect(window, QColor(0xc0c0c0));
    painter.setPen(Qt::black);
    // drawRect() with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // so the outline is drawn one smaller to stay on the window.
    painter.drawRect(window.adjusted(0, 0, -1, -1));
    const QRect title(window.x() + 2, window.y() + 2, window.width() - 4, titleHeight);
    painter.fillRect(title, QColor(0x000080));

    QFont font(QStringLiteral("Arial"));
    // Smoothed glyph edges would add many in-between colours to the palette.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setBold(true);
    font.setPixelSize(titleHeight * 3 / 4);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(title.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     entry.name + QStringLiteral(" ") + entry.version);

    // The title bar starts 2 pixels below the window's top edge, so titleHeight + 10 leaves 8
    // pixels under it, the same margin as on the other three sides.
    const QRect client = window.adjusted(8, titleHeight + 10, -8, -8);
    painter.fillRect(client.x(), client.y(), client.width() / 3, client.height(), top);
    painter.setBrush(bottom);
    painter.setPen(Qt::black);
    // The circle's centre is at two thirds of the client width. A radius of at most a sixth of the
    // width and a third of the height keeps it clear of the side panel and inside the client area,
    // even when shifted by the offset below.
    const int radius = std::min(client.width() / 6, client.height() / 3);
    // Frames of an animation move the circle along a short path.
    const QPoint offset(frame % 4 == 1 || frame % 4 == 2 ? radius / 2 : 0,
                        frame % 4 >= 2 ? radius / 3 : 0);
    // Frames 0 to 3 are shifted by (0, 0), (r/2, 0), (r/2, r/3) and (0, r/3), a small rectangle
    // that leads back to frame 0, so the animation loops without a jump larger than its other
    // steps.
    painter.drawEllipse(QPoint(client.x() + client.width() * 2 / 3, client.center().y()) + offset,
                        radius, radius);
    font.setBold(false);
    font.setPixelSize(std::max(10, h / 30));
    painter.setFont(font);
    // The text begins right of the side panel and is drawn last, so it lies over the circle where
    // the two meet. The size is filled into its own string before the author is joined on, so a
    // percent sign in a name is not taken for a placeholder.
    painter.drawText(client.adjusted(client.width() / 3 + 8, 4, -4, -4),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     entry.autor + QStringLiteral("\n%1 x %2").arg(w).arg(h));
    // An active painter still refers to the image, so it is finished before the image is handed to
    // the caller.
    painter.end();
    return image;
}

// The screensaver's screenshot moves; the others are still.
QList<QImage> screens(const DemoEntry& e, const CatalogEntry& entry)
{
    // Four frames are one full round of the circle's path in screenshot(). qstrcmp() compares the
    // characters; comparing the two pointers would not.
    const int frames = qstrcmp(e.verz, "AQUARIUM") == 0 ? 4 : 1;
    QList<QImage> images;
    for (int frame = 0; frame < frames; ++frame)
        images.append(screenshot(e, entry, frame));
    return images;
}

// The frames share the first one's palette: they are drawn in the same few colours.
QByteArray gif(const QList<QImage>& frames, int delay)
{
    // ThresholdDither maps each pixel to its closest colour. A diffusing dither would scatter dots
    // over the flat areas wherever a colour is not matched exactly.
    const QImage first =
        frames.constFirst().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QList<quint32> palette;
    const QList<QRgb> table = first.colorTable();
    // QRgb carries the alpha in its top byte; the mask leaves 0xRRGGBB, so 0xff1f4e79 becomes
    // 0x1f4e79.
    for (const QRgb rgb : table)
        palette.append(rgb & 0xffffff);
    GifWriter writer(first.size(), palette);
    for (const QImage& frame : frames) {
        // Passing the first frame's table makes an index mean the same colour in every frame. Left
        // to choose its own table, a later frame could number its colours differently and show
        // wrong ones under the shared palette.
        const QImage indexed =
            frame.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
        QByteArray indices;
        indices.reserve(qsizetype(indexed.width()) * indexed.height());
        // Copied row by row, because QImage pads each scan line to a multiple of four bytes.
        // Taking the whole buffer at once would slip those padding bytes in among the pixels for a
        // width such as 322.
        for (int y = 0; y < indexed.height(); ++y)
            indices.append(reinterpret_cast<const char*>(indexed.constScanLine(y)),
                           indexed.width());
        // Each frame replaces the whole picture, and a single still image gets no delay.
        writer.addFrame(QRect(QPoint(0, 0), indexed.size()), indices,
                        frames.size() > 1 ? delay : 0);
    }
    return writer.data();
}

// An installer that runs here: a script that says what it would do.
QByteArray installerScript(const QString& name)
{
    QString quoted = name;
    // Nothing can be escaped inside single quotes in a shell, so each quote closes the string,
    // adds an escaped quote and opens it again: a'b becomes a'\''b.
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    // The name goes into printf's argument and not into its format, so a percent sign or backslash
    // in it is printed as it stands.
    return "#!/bin/sh\nprintf '%s\\n' 'Installation von " + quoted.toUtf8() +
           " (Demo): es wird nichts installiert.'\n";
}

// The description as the old discs hold it: most in UTF-8; the DOS file manager's in code page
// 437 with a box of line characters, the office cash book's in Windows-1252, both with CR LF
// and the DOS end-of-file mark.
QByteArray description(const CatalogEntry& entry)
{
    if (entry.verz == QLatin1String("DATEIMAN")) {
        const QStringList lines = {entry.name + u' ' + entry.version,
                                   QStringLiteral("von ") + entry.autor};
        // The longer line sets the width of the box. "Dateimanager Plus 2.1" has 21 characters, so
        // the border has 23 dashes, two of them for the blanks beside the text, and every row is
        // 25 characters wide.
        qsizetype width = 0;
        for (const QString& line : lines)
            width = std::max(width, line.size());
        QString box = u'┌' + QString(width + 2, u'─') + u'┐' + QStringLiteral("\r\n");
        for (const QString& line : lines)
            box += QStringLiteral("│ ") + line.leftJustified(width) + QStringLiteral(" │\r\n");
        box += u'└' + QString(width + 2, u'─') + u'┘' + QStringLiteral("\r\n\r\n");
        // Hard line breaks, as a DOS editor wrote them.
        QString text;
        QString line;
        for (const QString& word : entry.beschr.split(u' ')) {
            // The + 1 is the blank before the word. The first line of this description stops after
            // "Kopieren," at 71 characters, as "Verschieben" would bring it to 83. The isEmpty()
            // test lets a word longer than 72 have a line to itself without an empty line before
            // it.
            if (!line.isEmpty() && line.size() + 1 + word.size() > 72) {
                text += line + QStringLiteral("\r\n");
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        // The loop writes a line out when the next word does not fit, so the last one is still
        // pending here.
        text += line + QStringLiteral("\r\n");
        // Converted in one go after the layout is done: the widths above count characters, and
        // each of these becomes one byte in code page 437. The end mark is added afterwards as a
        // raw byte.
        return DosInstallerWriter::cp437(box + text) + '\x1a';
    }
    if (entry.verz == QLatin1String("BUEROKAS")) {
        // Latin-1 and Windows-1252 agree on every character but the euro sign here.
        const QString text = entry.name + QStringLiteral("\r\nvon ") + entry.autor +
                             QStringLiteral("\r\n\r\n") + entry.beschr +
                             QStringLiteral("\r\nPreis: 20 € für einen Platz.\r\n");
        // Keeps the low byte of each character, which is right up to U+00FF; the euro sign,
        // U+20AC, is the one exception and becomes 0x80. Any other character beyond Latin-1 in
        // this entry would need its own case here.
        QByteArray bytes;
        for (const QChar c : text)
            bytes.append(c == u'€' ? '\x80' : char(c.unicode()));
        return bytes + '\x1a';
    }
    // Plain LF line ends and no end mark. Entries with a .wri or .hlp extension get this same
    // plain text.
    return (entry.name + u'\n' + entry.autor + u'\n' + u'\n' + entry.beschr + u'\n').toUtf8();
}

// A DOS entry's installer: a real DOS program, which copies INSTALL.DAT from the disc to
// C:\<VERZ>\INSTALL.TXT.
void writeDosInstaller(const QDir& disc, const QString& folder, const CatalogEntry& entry)
{
    // The folder must exist already, since writeFile() does not create it. The program has the
    // target folder and the name built in, so it belongs to this one entry.
    writeFile(disc.filePath(folder + QStringLiteral("/INSTALL.COM")),
              DosInstallerWriter::program(entry.verz, entry.name));
    // The program opens this file by its bare name, so the name is fixed and the file lies beside
    // INSTALL.COM. It makes a single read of at most 0x2000 bytes, which this text has to fit
    // into.
    writeFile(disc.filePath(folder + QStringLiteral("/INSTALL.DAT")),
              DosInstallerWriter::cp437(entry.name + u' ' + entry.version +
                                        QStringLiteral(" (Demo), installiert von der CD\r\n")));
}

} // namespace

// Goes through the table once, writing each entry's installer, screenshot and text while
// collecting its catalog row. Returns 2 for wrong arguments, 1 when a step throws and 0 on
// success.
int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: veltrana-demo-disc <disc folder>\n");
        return 2;
    }
    // Text in the screenshots needs the font database, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable has to be set before it.
    // The object must outlive all drawing of text.
    QGuiApplication app(argc, argv);
    const QDir disc(QString::fromLocal8Bit(argv[1]));
    try {
        // mkpath() also creates missing parents and succeeds for a folder that is already there,
        // so the tool can run again on the same disc folder.
        if (!disc.mkpath(QStringLiteral("share/Screens")) ||
            !disc.mkpath(QStringLiteral("share/Texte")))
            throw std::runtime_error("cannot make the share folders");
        QList<CatalogEntry> catalog;
        for (const DemoEntry& e : entries) {
            CatalogEntry entry;
            entry.name = QString::fromUtf8(e.name);
            entry.autor = QString::fromUtf8(e.autor);
            entry.version = QString::fromUtf8(e.version);
            entry.beschr = QString::fromUtf8(e.beschr);
            entry.verz = QString::fromUtf8(e.verz);
            entry.system = e.system;
            entry.typ = e.typ;
            entry.setup = true;
            entry.top = e.top;
            // Tested before the installer flag, so a DOS entry with that flag set, such as
            // DATEIMAN, gets INSTALL.COM and no shell script.
            if (e.system == 1) {
                const QString folder = QStringLiteral("PROGS/") + entry.verz;
                if (!disc.mkpath(folder))
                    throw std::runtime_error("cannot make " + folder.toStdString());
                writeDosInstaller(disc, folder, entry);
                // The catalog holds the path from the disc's root in DOS style,
                // \PROGS\DATEIMAN\INSTALL.COM, while the folder above uses slashes for the system
                // this runs on.
                entry.pfad =
                    QStringLiteral("\\PROGS\\") + entry.verz + QStringLiteral("\\INSTALL.COM");
            } else if (e.installer) {
                const QString folder = QStringLiteral("PROGS/") + entry.verz;
                if (!disc.mkpath(folder))
                    throw std::runtime_error("cannot make " + folder.toStdString());
                // Used for the path and the permissions and not opened here; writeFile() opens and
                // closes the file through an object of its own.
                QFile script(disc.filePath(folder + QStringLiteral("/install.sh")));
                writeFile(script.fileName(), installerScript(entry.name));
                // Adds the execute bits to the permissions the new file already has, so it must
                // come after the writing. Without them the script could not be started directly.
                if (!script.setPermissions(script.permissions() | QFile::ExeOwner |
                                           QFile::ExeGroup | QFile::ExeOther))
                    throw std::runtime_error("cannot make " + folder.toStdString() +
                                             "/install.sh runnable");
                entry.pfad =
                    QStringLiteral("\\PROGS\\") + entry.verz + QStringLiteral("\\install.sh");
            } else {
                // No such folder on the disc: the installer is "not found".
                entry.pfad =
                    QStringLiteral("\\PROGS\\") + entry.verz + QStringLiteral("\\SETUP.EXE");
            }
            catalog.append(entry);
            // screenshot() expects two colours, so an entry without any must not reach it. The
            // delay of 40 has an effect for AQUARIUM alone, because gif() ignores it for a single
            // frame.
            if (e.screen)
                writeFile(disc.filePath(QStringLiteral("share/Screens/") + entry.verz +
                                        QStringLiteral(".gif")),
                          gif(screens(e, entry), 40));
            if (e.text)
                writeFile(disc.filePath(QStringLiteral("share/Texte/") + entry.verz +
                                        QString::fromUtf8(e.text)),
                          description(entry));
        }
        // Written after the loop, when every row is known. If an entry fails, this step is
        // skipped, but the files already written for earlier entries stay on the disc.
        writeCatalog(disc.filePath(QStringLiteral("programm.DBF")), catalog);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "veltrana-demo-disc: %s\n", e.what());
        return 1;
    }
    return 0;
}
