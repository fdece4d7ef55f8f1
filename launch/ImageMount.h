#pragma once

#include <QString>

class ProgramStarter;

// An .iso image mounted read-only without root through the desktop's udisks2, as its disk
// image mounter does (`udisksctl loop-setup -r`, then `udisksctl mount`), so that a program
// that needs the whole disc as a folder gets it without a copy. Unmounted again, with its loop
// device deleted, when this object goes (the disc changes or the program ends). Where udisks2
// is missing or refuses, there is no mount and the caller copies the image instead.
class ImageMount
{
public:
    explicit ImageMount(ProgramStarter& starter);
    ~ImageMount();
    ImageMount(const ImageMount&) = delete;
    ImageMount& operator=(const ImageMount&) = delete;

    // The folder the image is mounted at, mounting it on first use; empty when it cannot be
    // (which is remembered: udisks2 is not asked twice for one image).
    QString mountPoint(const QString& image);

    static constexpr int answerMilliseconds = 30000;

private:
    // udisksctl's output on success, empty on failure.
    QString run(const QStringList& arguments) const;
    void release();

    ProgramStarter* m_starter;
    QString m_udisksctl;
    QString m_image;
    QString m_loopDevice;
    QString m_mountPoint;
    bool m_tried = false;
};
