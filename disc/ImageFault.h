#pragma once

#include <QString>

// Why a disc image cannot be read at all, worded twice: in English for veltrana-catalog, whose
// command line stays English in every locale, and in the user's language for the program's
// message. The cue sheet's, the sectors' and the file system's checks each name one.
class ImageFault
{
public:
    enum class Reason {
        None,
        NoSuchFile,
        CannotOpen, // the system's reason as the argument
        NotPlainFile,
        NoCueSheetBeside,
        CueSheetUnreadable,
        CueSheetNotPlainFile,
        CueSheetTooLarge, // the limit in bytes
        DataFileNotBinary,
        DataFileOutsideFolder,
        FirstTrackWithoutFile,
        FirstTrackMode, // the track's mode as written
        IndexWithoutTime,
        NoTrack,
        DataFileMissing,      // the data file's name
        DataFileNotPlainFile, // the data file's name
        DataTrackEmpty,
        NoRawSectors, // the sector format the sheet declares
        NoIsoVolume,
        VolumeDescriptorUnreadable,
        RootBeyondEnd,
        FileSystemUnreadable,
        RootTooLarge, // the limit in bytes
    };

    ImageFault() = default;
    explicit ImageFault(Reason reason, const QString& argument = QString());

    Reason reason() const { return m_reason; }
    bool isNone() const { return m_reason == Reason::None; }
    // Empty for Reason::None.
    QString englishText() const;
    QString translatedText() const;

private:
    Reason m_reason = Reason::None;
    QString m_argument;
};
