<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>CatalogStartup</name>
    <message>
        <source>Tabelle &quot;%1programm.dbf&quot; konnte nicht geöffnet werden.</source>
        <translation>The table &quot;%1programm.dbf&quot; could not be opened.</translation>
    </message>
    <message>
        <source>Eventuell ist die Borland Database Engine noch nicht installiert.</source>
        <translation>The Borland Database Engine may not be installed yet.</translation>
    </message>
    <message>
        <source>Wollen Sie die Borland Database Engine jetzt installieren?</source>
        <translation>Do you want to install the Borland Database Engine now?</translation>
    </message>
    <message>
        <source>Programm wurde nicht gefunden!</source>
        <translation>Program not found!</translation>
    </message>
    <message>
        <source>Das Abbild %1 kann nicht gelesen werden.</source>
        <translation>The image %1 cannot be read.</translation>
    </message>
</context>
<context>
    <name>CollectionWindow</name>
    <message>
        <source>Veltrana – Sammlung %1</source>
        <translation>Veltrana – Collection %1</translation>
    </message>
    <message>
        <source>Name, Autor oder Beschreibung</source>
        <translation>Name, author or description</translation>
    </message>
    <message>
        <source>Alle Kategorien</source>
        <translation>All categories</translation>
    </message>
    <message>
        <source>Kein Treffer</source>
        <translation>No hits</translation>
    </message>
    <message>
        <source>Treffer werden gezählt …</source>
        <translation>Counting hits …</translation>
    </message>
    <message>
        <source>1 Treffer</source>
        <translation>1 hit</translation>
    </message>
    <message>
        <source>%L1 Treffer</source>
        <translation>%L1 hits</translation>
    </message>
    <message>
        <source>%v von %m CDs</source>
        <translation>%v of %m discs</translation>
    </message>
    <message>
        <source>&amp;Neu einlesen</source>
        <translation>&amp;Read again</translation>
    </message>
    <message>
        <source>Liest die CDs ein, die neu sind oder sich geändert haben</source>
        <translation>Reads the discs that are new or have changed</translation>
    </message>
    <message>
        <source>Suchen</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Suchtext löschen</source>
        <translation>Clear search text</translation>
    </message>
    <message>
        <source>Kategorie</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>Treffer</source>
        <translation>Hits</translation>
    </message>
    <message>
        <source>Einlesen</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>mehr als %L1 Treffer</source>
        <translation>more than %L1 hits</translation>
    </message>
</context>
<context>
    <name>DescriptionWindow</name>
    <message>
        <source>Suchen</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Mit &amp;Standardprogramm öffnen</source>
        <translation>Open with &amp;default program</translation>
    </message>
    <message>
        <source>Schließen</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Diese Datei enthält keinen lesbaren Text. Mit „Mit Standardprogramm öffnen“ lässt sie sich dem Programm übergeben, das der Desktop für ihren Typ vorsieht.</source>
        <translation>This file holds no readable text. “Open with default program” hands it to the program the desktop has set up for its type.</translation>
    </message>
    <message>
        <source>Nicht gefunden</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>&amp;Kopieren	Strg+C</source>
        <translation>&amp;Copy	Ctrl+C</translation>
    </message>
    <message>
        <source>Alles &amp;markieren	Strg+A</source>
        <translation>Select &amp;all	Ctrl+A</translation>
    </message>
    <message>
        <source>&amp;Suchen	Strg+F</source>
        <translation>&amp;Find	Ctrl+F</translation>
    </message>
    <message>
        <source>Beschreibung</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Suchtext löschen</source>
        <translation>Clear search text</translation>
    </message>
</context>
<context>
    <name>DiscContent</name>
    <message>
        <source>%1 kann nicht angelegt werden.</source>
        <translation>%1 cannot be created.</translation>
    </message>
    <message>
        <source>Für DOS-Programme wird DOSBox gebraucht. Bitte das Paket dosbox installieren.</source>
        <translation>DOS programs need DOSBox. Please install the package dosbox.</translation>
    </message>
    <message>
        <source>Für Windows-Programme wird Wine gebraucht. Bitte das Paket wine installieren.</source>
        <translation>Windows programs need Wine. Please install the package wine.</translation>
    </message>
    <message>
        <source>Für Dateien vom Typ .%1 ist kein Programm eingerichtet.</source>
        <translation>No program is set up for files of type .%1.</translation>
    </message>
    <message>
        <source>Wine wird eingerichtet …</source>
        <translation>Setting up Wine …</translation>
    </message>
    <message>
        <source>Wine konnte nicht eingerichtet werden. Wine meldete zuletzt:

%1</source>
        <translation>Wine could not be set up. Wine&apos;s last words:

%1</translation>
    </message>
    <message>
        <source>Die CD wird für Wine kopiert …</source>
        <translation>Copying the disc for Wine …</translation>
    </message>
    <message>
        <source>Dieses Installationsprogramm ist für 16- oder 32-Bit-Windows geschrieben. Installiert ist nur das 64-Bit-Wine; das 32-Bit-Wine fehlt. Als Administrator:

dpkg --add-architecture i386 &amp;&amp; apt-get update &amp;&amp; apt-get install wine32:i386</source>
        <translation>This installer was written for 16- or 32-bit Windows. Only the 64-bit Wine is installed; the 32-bit Wine is missing. As administrator:

dpkg --add-architecture i386 &amp;&amp; apt-get update &amp;&amp; apt-get install wine32:i386</translation>
    </message>
    <message>
        <source>DOSBox läuft noch mit Laufwerk C:. Bitte DOSBox erst beenden: zwei DOSBox auf einem Laufwerk C: verlieren Dateien.</source>
        <translation>DOSBox is still running with drive C:. Please end DOSBox first: two DOSBox sessions on one drive C: lose files.</translation>
    </message>
    <message>
        <source>konnte nicht gestartet werden</source>
        <translation>could not be started</translation>
    </message>
    <message>
        <source>ist abgestürzt</source>
        <translation>crashed</translation>
    </message>
    <message>
        <source>endete mit Status %1</source>
        <translation>ended with status %1</translation>
    </message>
    <message>
        <source>Das Installationsprogramm %1. Was es ausgegeben hat, steht in:
%2</source>
        <translation>The installer %1. What it printed is in:
%2</translation>
    </message>
    <message>
        <source>%1 konnte nicht geöffnet werden: Das Programm für Dateien vom Typ .%2 ist fehlgeschlagen (xdg-open: %3).</source>
        <translation>%1 could not be opened: the program for files of type .%2 failed (xdg-open: %3).</translation>
    </message>
</context>
<context>
    <name>ExceptionBox</name>
    <message>
        <source>Unbekannter Fehler</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>ExtractionError</name>
    <message>
        <source>Der Zwischenspeicher %1 kann nicht angelegt werden.</source>
        <translation>The cache %1 cannot be created.</translation>
    </message>
    <message>
        <source>Das Abbild %1 ist beschädigt: Der Ordner enthält zu viele Einträge.</source>
        <translation>The image %1 is damaged: the folder holds too many entries.</translation>
    </message>
    <message>
        <source>Das Abbild %1 ist beschädigt: Seine Dateien sind zusammen größer als das Abbild.</source>
        <translation>The image %1 is damaged: its files together are larger than the image.</translation>
    </message>
    <message>
        <source>Im Zwischenspeicher %1 ist nicht genug Platz frei: Zum Kopieren aus dem Abbild werden %2 gebraucht, frei sind %3.</source>
        <translation>There is not enough free space in the cache %1: copying from the image needs %2, but only %3 is free.</translation>
    </message>
    <message>
        <source>Die Datei %1 kann nicht aus dem Abbild kopiert werden.</source>
        <translation>The file %1 cannot be copied from the image.</translation>
    </message>
    <message>
        <source>de_DE</source>
        <extracomment>The locale whose decimal separator the sizes in these messages use.</extracomment>
        <translation>en_US</translation>
    </message>
</context>
<context>
    <name>FileOpenError</name>
    <message>
        <source>Datei %1 ist zu groß</source>
        <translation>File %1 is too large</translation>
    </message>
    <message>
        <source>Datei %1 kann nicht geöffnet werden</source>
        <translation>File %1 cannot be opened</translation>
    </message>
</context>
<context>
    <name>GifPicture</name>
    <message>
        <source>Datei %1 enthält ein zu großes Bild</source>
        <translation>File %1 holds a picture that is too large</translation>
    </message>
</context>
<context>
    <name>HitListModel</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Autor</source>
        <translation>Author</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Kategorie</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>CD</source>
        <translation>Disc</translation>
    </message>
</context>
<context>
    <name>ImageFault</name>
    <message>
        <source>Die Datei gibt es nicht</source>
        <translation>The file does not exist</translation>
    </message>
    <message>
        <source>Die Datei kann nicht geöffnet werden (%1)</source>
        <translation>The file cannot be opened (%1)</translation>
    </message>
    <message>
        <source>Das ist keine gewöhnliche Datei</source>
        <translation>It is not a plain file</translation>
    </message>
    <message>
        <source>Keine .cue-Datei daneben nennt sie</source>
        <translation>No cue sheet beside it names it</translation>
    </message>
    <message>
        <source>Die .cue-Datei kann nicht gelesen werden</source>
        <translation>The cue sheet cannot be read</translation>
    </message>
    <message>
        <source>Die .cue-Datei ist keine gewöhnliche Datei</source>
        <translation>The cue sheet is not a plain file</translation>
    </message>
    <message>
        <source>Die .cue-Datei ist größer als %1 Bytes</source>
        <translation>The cue sheet is larger than %1 bytes</translation>
    </message>
    <message>
        <source>Die .cue-Datei nennt ihre Datendatei nicht als BINARY</source>
        <translation>The cue sheet does not name its data file as BINARY</translation>
    </message>
    <message>
        <source>Die .cue-Datei nennt eine Datei außerhalb ihres Ordners</source>
        <translation>The cue sheet names a file outside its folder</translation>
    </message>
    <message>
        <source>Vor der ersten Spur steht keine FILE-Zeile</source>
        <translation>No FILE line comes before the first track</translation>
    </message>
    <message>
        <source>Die erste Spur ist %1, nicht MODE1/2352 oder MODE2/2352</source>
        <translation>The first track is %1, not MODE1/2352 or MODE2/2352</translation>
    </message>
    <message>
        <source>Eine INDEX-Zeile hat keine Zeit mm:ss:ff</source>
        <translation>An INDEX line has no time mm:ss:ff</translation>
    </message>
    <message>
        <source>Die .cue-Datei nennt keine Spur</source>
        <translation>The cue sheet names no track</translation>
    </message>
    <message>
        <source>%1 fehlt neben der .cue-Datei</source>
        <translation>%1 is missing beside the cue sheet</translation>
    </message>
    <message>
        <source>%1 ist keine gewöhnliche Datei</source>
        <translation>%1 is not a plain file</translation>
    </message>
    <message>
        <source>Die Datenspur enthält keinen Sektor</source>
        <translation>The data track holds no sector</translation>
    </message>
    <message>
        <source>Die Datenspur enthält keine Sektoren %1</source>
        <translation>The data track holds no %1 sectors</translation>
    </message>
    <message>
        <source>Kein ISO-9660-Dateisystem (das Abbild ist abgeschnitten, beschädigt oder von anderer Art)</source>
        <translation>No ISO 9660 file system (the image is truncated, damaged or of another kind)</translation>
    </message>
    <message>
        <source>Die Beschreibung des Datenträgers kann nicht gelesen werden</source>
        <translation>The volume descriptor cannot be read</translation>
    </message>
    <message>
        <source>Der Stammordner liegt hinter dem Ende des Abbilds</source>
        <translation>The root folder lies beyond the end of the image</translation>
    </message>
    <message>
        <source>Das ISO-9660-Dateisystem kann nicht gelesen werden</source>
        <translation>The ISO 9660 file system cannot be read</translation>
    </message>
    <message>
        <source>Der Stammordner belegt mehr als %1 Bytes</source>
        <translation>The root folder claims more than %1 bytes</translation>
    </message>
</context>
<context>
    <name>InOutError</name>
    <message>
        <source>Datei nicht gefunden</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>Ungültiger Dateiname</source>
        <translation>Invalid file name</translation>
    </message>
    <message>
        <source>Zu viele geöffnete Dateien</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>Dateizugriff verweigert</source>
        <translation>File access denied</translation>
    </message>
    <message>
        <source>E/A-Fehler %1</source>
        <translation>I/O error %1</translation>
    </message>
</context>
<context>
    <name>InstanceHandOver</name>
    <message>
        <source>Eine andere Instanz (Prozess %1) hält die Sperrdatei %2, antwortet aber nicht. Erst wenn sie beendet ist, kann das Programm starten.</source>
        <translation>Another instance (process %1) holds the lock file %2 but does not answer. The program can start only once it has ended.</translation>
    </message>
    <message>
        <source>Die Sperrdatei %1 gehört zu einer Instanz auf dem Rechner „%2“. Läuft sie dort nicht mehr, muss die Datei gelöscht werden.</source>
        <translation>The lock file %1 belongs to an instance on the computer “%2”. If it no longer runs there, the file must be deleted.</translation>
    </message>
    <message>
        <source>Die Sperrdatei %1 ist belegt, aber keine Instanz antwortet. Läuft keine mehr, muss die Datei gelöscht werden.</source>
        <translation>The lock file %1 is taken, but no instance answers. If none runs any more, the file must be deleted.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Ausgabe:</source>
        <translation>Issue:</translation>
    </message>
    <message>
        <source>Suchen</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Ende</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Anwendungen</source>
        <translation>Applications</translation>
    </message>
    <message>
        <source>Spiele</source>
        <translation>Games</translation>
    </message>
    <message>
        <source>Viren-Utilties</source>
        <translation>Antivirus Tools</translation>
    </message>
    <message>
        <source>Top 10</source>
        <translation>Top 10</translation>
    </message>
    <message>
        <source>Sonstiges</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>&amp;Bild anzeigen</source>
        <translation>Show &amp;picture</translation>
    </message>
    <message>
        <source>&amp;Text lesen</source>
        <translation>Read &amp;text</translation>
    </message>
    <message>
        <source>&amp;Installieren</source>
        <translation>&amp;Install</translation>
    </message>
    <message>
        <source>Kein Bild auf der CD: %1</source>
        <translation>No picture on the disc: %1</translation>
    </message>
    <message>
        <source>Keine Beschreibung auf der CD: %1 (.txt, .hlp oder .wri)</source>
        <translation>No description on the disc: %1 (.txt, .hlp or .wri)</translation>
    </message>
    <message>
        <source>Kein Installationsprogramm auf der CD: %1</source>
        <translation>No installer on the disc: %1</translation>
    </message>
</context>
<context>
    <name>MessageDialog</name>
    <message>
        <source>Fehler</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>&amp;Ja</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Nein</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>PictureWindow</name>
    <message>
        <source>Bildanzeige</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>Bildschirmfoto</source>
        <translation>Screenshot</translation>
    </message>
</context>
<context>
    <name>ProgramWindows</name>
    <message>
        <source>Der Index der Sammlung %1 lässt sich nicht öffnen: %2</source>
        <translation>The index of the collection %1 cannot be opened: %2</translation>
    </message>
    <message>
        <source>Die Sammlung wird gerade anderswo eingelesen.</source>
        <translation>The collection is being read elsewhere just now.</translation>
    </message>
    <message>
        <source>Einlesen fehlgeschlagen</source>
        <translation>Reading failed</translation>
    </message>
    <message>
        <source>%1 CDs: %2 neu, %3 geändert, %4 entfernt</source>
        <translation>%1 discs: %2 new, %3 changed, %4 removed</translation>
    </message>
    <message>
        <source>, %1 nicht lesbar</source>
        <translation>, %1 unreadable</translation>
    </message>
    <message>
        <source>„%1“ steht nicht mehr im Katalog dieser CD. Die Sammlung wird neu eingelesen.</source>
        <translation>“%1” is no longer in this disc&apos;s catalog. The collection is being read again.</translation>
    </message>
</context>
<context>
    <name>SearchDialog</name>
    <message>
        <source>Suchen</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Suchen &amp;nach:</source>
        <translation>Search &amp;for:</translation>
    </message>
    <message>
        <source>&amp;Suchen</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>Ab&amp;brechen</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Als Wort</source>
        <translation>&amp;Whole word</translation>
    </message>
    <message>
        <source>&amp;Groß-/Kleinschreibung</source>
        <translation>&amp;Match case</translation>
    </message>
    <message>
        <source>&amp;Filter verwenden</source>
        <translation>&amp;Use filter</translation>
    </message>
</context>
<context>
    <name>WaitWindow</name>
    <message>
        <source>Abbrechen</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>bisher %1 s</source>
        <translation>%1 s so far</translation>
    </message>
</context>
</TS>
