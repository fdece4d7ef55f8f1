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

// A catalog value on a line of the autoexec section, which DOSBox runs as a batch file: what
// its shell would take as a redirection or a pipe goes, and a percent sign stays itself
// instead of naming a variable. DOS could pass none of these to a program anyway.
QString shellText(const QString& text)
{
    QString out = oneLine(text);
    for (const char16_t c : {u'<', u'>', u'|'})
        out.replace(QChar(c), u' ');
    out.replace(u'%', QStringLiteral("%%"));
    return out;
}

QByteArray quoted(const QString& hostPath)
{
    return '"' + QFile::encodeName(oneLine(hostPath)) + '"';
}

// The title for the DOS screen: in code page 437, as shellText() leaves it.
QByteArray titleLine(const QString& title)
{
    const QString text = shellText(title);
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

void DosBoxLaunch::setProgram(const QString& dosPath)
{
    m_program = dosPath;
}

void DosBoxLaunch::setArguments(const QString& argumentText)
{
    m_arguments = argumentText;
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
    QByteArray folder = QFile::encodeName(shellText(m_currentFolder));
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
    // "echo." and not "echo ": a title of "OFF", "ON" or "/?" is shown, not obeyed.
    text += "echo." + titleLine(m_title) + '\n';
    text += "echo.\n";
    text += commandLine() + '\n';
    if (m_atEnd == AtEnd::Exit)
        text += "exit\n";
    return text;
}

QByteArray DosBoxLaunch::commandLine() const
{
    // By its full path, not its name: DOSBox's shell takes a bare name for one of its own
    // commands (DIR, MD) or searches drive Z: (MOUNT, CONFIG) before the current folder's
    // files ever count. A path that starts with "D:\\" is none of its commands and names one
    // file; the line cannot start a section of the configuration ("[autoexec]") either. DOSBox
    // runs only .COM, .EXE and .BAT files, as DOS did; for any other file it says "Illegal
    // command" and stays at the prompt.
    QString program = m_program;
    while (program.startsWith(u'\\'))
        program.remove(0, 1);
    QByteArray line = "D:\\" + QFile::encodeName(shellText(program));
    if (!m_arguments.isEmpty())
        line += ' ' + QFile::encodeName(shellText(m_arguments));
    return line;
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
