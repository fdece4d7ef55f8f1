#include "launch/DosBoxLaunch.h"

#include "launch/PrivateFolder.h"

#include <QFile>
#include <QSaveFile>

#include <iconv.h>

namespace {

// Each value is one line of the configuration: a line break in a catalog's PFAD or NAME must
// not add a command of its own (a mount of the host's folders, for one).
QString oneLine(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    return text;
}

QByteArray quoted(const QString& hostPath)
{
    return '"' + QFile::encodeName(oneLine(hostPath)) + '"';
}

// The title for the DOS screen: in code page 437, with the characters that the DOS shell
// would take as redirection or as a variable made harmless.
QByteArray titleLine(const QString& title)
{
    QString text = oneLine(title);
    for (const char16_t c : {u'<', u'>', u'|'})
        text.replace(QChar(c), u' ');
    text.replace(u'%', QStringLiteral("%%"));
    const QByteArray utf8 = text.toUtf8();
    QByteArray out(utf8.size() * 2 + 4, '\0');
    iconv_t cd = iconv_open("CP437//TRANSLIT", "UTF-8");
    if (cd == iconv_t(-1))
        return text.toLatin1();
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char* o = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &outLeft) == size_t(-1)) {
            if (outLeft == 0)
                break;
            // A character without a byte in 437: a question mark, as DOS would show it.
            *o++ = '?';
            --outLeft;
            ++in;
            --inLeft;
            while (inLeft > 0 && (quint8(*in) & 0xC0) == 0x80) {
                ++in;
                --inLeft;
            }
        }
    }
    iconv_close(cd);
    out.truncate(o - out.data());
    return out;
}

} // namespace

DosBoxLaunch::DosBoxLaunch(const QString& dataFolder)
    : m_dataFolder(dataFolder)
{}

void DosBoxLaunch::setDisc(DiscKind kind, const QString& hostPath)
{
    m_discKind = kind;
    m_discPath = hostPath;
}

void DosBoxLaunch::setCurrentFolder(const QString& dosFolder)
{
    m_currentFolder = dosFolder;
}

void DosBoxLaunch::setCommand(const QString& command)
{
    m_command = command;
}

void DosBoxLaunch::setTitle(const QString& title)
{
    m_title = title;
}

void DosBoxLaunch::setAtEnd(AtEnd atEnd)
{
    m_atEnd = atEnd;
}

QString DosBoxLaunch::driveC() const
{
    return m_dataFolder + QStringLiteral("/dos/c");
}

QString DosBoxLaunch::configPath() const
{
    return m_dataFolder + QStringLiteral("/dos/dosbox.conf");
}

QByteArray DosBoxLaunch::mountCommand(DiscKind kind, const QString& hostPath)
{
    return kind == DiscKind::Folder ? "mount d " + quoted(hostPath) + " -t cdrom"
                                    : "imgmount d " + quoted(hostPath) + " -t iso";
}

QByteArray DosBoxLaunch::config() const
{
    QByteArray folder = QFile::encodeName(oneLine(m_currentFolder));
    while (folder.startsWith('\\'))
        folder.remove(0, 1);
    while (folder.endsWith('\\'))
        folder.chop(1);
    QByteArray text = "# Written by Veltrana for each installation; changes are overwritten.\n"
                      "[sdl]\n"
                      "fullscreen=false\n"
                      "autolock=false\n"
                      "[dosbox]\n"
                      "machine=svga_s3\n"
                      "memsize=16\n"
                      "[cpu]\n"
                      "core=auto\n"
                      "cycles=auto\n"
                      "[dos]\n"
                      "keyboardlayout=auto\n"
                      "[autoexec]\n"
                      "@echo off\n";
    text += "mount c " + quoted(driveC()) + '\n';
    text += mountCommand(m_discKind, m_discPath) + '\n';
    text += "d:\n";
    text += "cd \\" + folder + '\n';
    // DOSBox 0.74 builds its window caption itself; the entry's name heads the screen
    // instead, cleared of DOSBox's greeting and the mount messages.
    text += "cls\n";
    text += "echo " + titleLine(m_title) + '\n';
    text += "echo.\n";
    text += QFile::encodeName(oneLine(m_command)) + '\n';
    if (m_atEnd == AtEnd::Exit)
        text += "exit\n";
    return text;
}

QStringList DosBoxLaunch::arguments() const
{
    return {QStringLiteral("-conf"), configPath()};
}

bool DosBoxLaunch::prepare(QString* failedPath) const
{
    if (!PrivateFolder::make(driveC())) {
        *failedPath = driveC();
        return false;
    }
    QSaveFile file(configPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(config()) < 0 || !file.commit()) {
        *failedPath = configPath();
        return false;
    }
    return true;
}
