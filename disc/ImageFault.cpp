/*
 * Turns a reason and an optional argument into a sentence, in English or in the user's language.
 * One table holds both wordings side by side; the text functions look the reason up there on each
 * call and put the argument where the wording has a marker. Nothing is translated before
 * translatedText() runs, so the language is the one installed at that time.
 */
#include "disc/ImageFault.h"

#include <QCoreApplication>

namespace {

// Both pointers refer to string literals, so a Wording can be copied and returned freely.
struct Wording
{
    const char* german; // the source of the translation
    const char* english;
};

// QT_TRANSLATE_NOOP only marks a literal for the translation tools and leaves it German. That
// literal is also the lookup key, so rewording it loses its existing translations until they are
// updated. The switch has no default, which lets a compiler warn when a new reason has no wording.
Wording wording(ImageFault::Reason reason)
{
    using Reason = ImageFault::Reason;
    switch (reason) {
    case Reason::None:
        break;
    case Reason::NoSuchFile:
        return {QT_TRANSLATE_NOOP("ImageFault", "Die Datei gibt es nicht"), "no such file"};
    // The English text is the system's message alone, for instance "Permission denied". For a data
    // file that is a symbolic link, O_NOFOLLOW makes the open fail, and the message is the one for
    // ELOOP.
    case Reason::CannotOpen:
        return {QT_TRANSLATE_NOOP("ImageFault", "Die Datei kann nicht geöffnet werden (%1)"), "%1"};
    // Also the result when fstat fails on a file that was opened.
    case Reason::NotPlainFile:
        return {QT_TRANSLATE_NOOP("ImageFault", "Das ist keine gewöhnliche Datei"),
                "not a plain file"};
    case Reason::NoCueSheetBeside:
        return {QT_TRANSLATE_NOOP("ImageFault", "Keine .cue-Datei daneben nennt sie"),
                "no cue sheet beside it names it"};
    case Reason::CueSheetUnreadable:
        return {QT_TRANSLATE_NOOP("ImageFault", "Die .cue-Datei kann nicht gelesen werden"),
                "cannot read the cue sheet"};
    case Reason::CueSheetNotPlainFile:
        return {QT_TRANSLATE_NOOP("ImageFault", "Die .cue-Datei ist keine gewöhnliche Datei"),
                "the cue sheet is not a plain file"};
    case Reason::CueSheetTooLarge:
        return {QT_TRANSLATE_NOOP("ImageFault", "Die .cue-Datei ist größer als %1 Bytes"),
                "the cue sheet is larger than %1 bytes"};
    case Reason::DataFileNotBinary:
        return {QT_TRANSLATE_NOOP("ImageFault", "Die .cue-Datei nennt ihre Datendatei nicht "
                                                "als BINARY"),
                "the data file is not BINARY"};
    case Reason::DataFileOutsideFolder:
        return {QT_TRANSLATE_NOOP("ImageFault",
                                  "Die .cue-Datei nennt eine Datei außerhalb ihres Ordners"),
                "the cue sheet names a file outside its folder"};
    case Reason::FirstTrackWithoutFile:
        return {QT_TRANSLATE_NOOP("ImageFault", "Vor der ersten Spur steht keine FILE-Zeile"),
                "the first track has no FILE"};
    case Reason::FirstTrackMode:
        return {QT_TRANSLATE_NOOP("ImageFault",
                                  "Die erste Spur ist %1, nicht MODE1/2352 oder MODE2/2352"),
                "the first track is %1, not MODE1/2352 or MODE2/2352"};
    case Reason::IndexWithoutTime:
        return {QT_TRANSLATE_NOOP("ImageFault", "Eine INDEX-Zeile hat keine Zeit mm:ss:ff"),
                "an INDEX has no time mm:ss:ff"};
    case Reason::NoTrack:
        return {QT_TRANSLATE_NOOP("ImageFault", "Die .cue-Datei nennt keine Spur"),
                "the cue sheet has no track"};
    case Reason::DataFileMissing:
        return {QT_TRANSLATE_NOOP("ImageFault", "%1 fehlt neben der .cue-Datei"),
                "%1: no such file beside the cue sheet"};
    case Reason::DataFileNotPlainFile:
        return {QT_TRANSLATE_NOOP("ImageFault", "%1 ist keine gewöhnliche Datei"),
                "%1: not a plain file"};
    case Reason::DataTrackEmpty:
        return {QT_TRANSLATE_NOOP("ImageFault", "Die Datenspur enthält keinen Sektor"),
                "the data track holds no sector"};
    // The argument is the format name, giving "the data track does not hold MODE1/2352 sectors".
    case Reason::NoRawSectors:
        return {QT_TRANSLATE_NOOP("ImageFault", "Die Datenspur enthält keine Sektoren %1"),
                "the data track does not hold %1 sectors"};
    // One reason covers an image with too few sectors, a failed read and a wrong signature, so the
    // wording lists several causes. An image of 16 sectors already fails, as the descriptor is in
    // sector 16, counted from 0.
    case Reason::NoIsoVolume:
        return {QT_TRANSLATE_NOOP("ImageFault",
                                  "Kein ISO-9660-Dateisystem (das Abbild ist abgeschnitten, "
                                  "beschädigt oder von anderer Art)"),
                "no ISO 9660 volume (the image is truncated, damaged or of another kind)"};
    case Reason::VolumeDescriptorUnreadable:
        return {QT_TRANSLATE_NOOP("ImageFault",
                                  "Die Beschreibung des Datenträgers kann nicht gelesen werden"),
                "the volume descriptor cannot be read"};
    case Reason::RootBeyondEnd:
        return {QT_TRANSLATE_NOOP("ImageFault", "Der Stammordner liegt hinter dem Ende des "
                                                "Abbilds"),
                "the root folder lies beyond the end of the image"};
    case Reason::FileSystemUnreadable:
        return {QT_TRANSLATE_NOOP("ImageFault", "Das ISO-9660-Dateisystem kann nicht gelesen "
                                                "werden"),
                "the ISO 9660 file system cannot be read"};
    case Reason::RootTooLarge:
        return {QT_TRANSLATE_NOOP("ImageFault", "Der Stammordner belegt mehr als %1 Bytes"),
                "the root folder claims more than %1 bytes"};
    }
    // Reached for Reason::None; the texts are empty rather than null pointers, so callers can
    // dereference them.
    return {"", ""};
}

// QString::arg logs a warning when the text has no marker, and most reasons take no argument,
// hence the test. "larger than %1 bytes" with "4096" becomes "larger than 4096 bytes".
QString filledIn(QString text, const QString& argument)
{
    return text.contains(QLatin1String("%1")) ? text.arg(argument) : text;
}

} // namespace

ImageFault::ImageFault(Reason reason, const QString& argument)
    : m_reason(reason)
    , m_argument(argument)
{}

QString ImageFault::englishText() const
{
    // The English wordings must stay within Latin-1 to be converted correctly here; the argument
    // is already a QString and may hold other characters.
    return filledIn(QString::fromLatin1(wording(m_reason).english), m_argument);
}

QString ImageFault::translatedText() const
{
    // The marker is filled in after the translation, since the lookup needs the source text
    // unchanged. A translation therefore has to keep its %1, or the argument is dropped.
    const char* german = wording(m_reason).german;
    return *german ? filledIn(QCoreApplication::translate("ImageFault", german), m_argument)
                   : QString();
}
