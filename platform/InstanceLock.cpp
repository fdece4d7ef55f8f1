#include "platform/InstanceLock.h"

#include "platform/InstanceFileName.h"
#include "platform/RuntimeFolder.h"

#include <QLockFile>

InstanceLock::InstanceLock(const QString& name, const QString& directory)
{
    if (directory.isEmpty()) {
        qWarning("Only one instance should run, but there is no private folder for its lock: "
                 "this one runs whether or not another does.");
        return;
    }
    m_lock = std::make_unique<QLockFile>(filePath(directory, name));
    // Staleness is judged by the holder being alive, never by the lock's age.
    m_lock->setStaleLockTime(0);
    // tryLock() itself takes over a file whose holder has died, and only then. The file is
    // never removed on any other ground: between another process making it and locking it,
    // it looks unheld, and taking it then would leave two holders.
    if (m_lock->tryLock(0)) {
        m_state = State::Held;
        return;
    }
    if (m_lock->error() == QLockFile::LockFailedError) {
        m_state = State::OtherInstance;
        return;
    }
    qWarning("Only one instance should run, but the lock file %ls cannot be made: this one "
             "runs whether or not another does.",
             qUtf16Printable(m_lock->fileName()));
    m_lock.reset();
}

InstanceLock::~InstanceLock() = default;

QString InstanceLock::runtimeDirectory()
{
    const RuntimeFolder folder = RuntimeFolder::find();
    if (!folder.isValid())
        qWarning("No private runtime folder: %ls.", qUtf16Printable(folder.problem()));
    return folder.path();
}

QString InstanceLock::filePath(const QString& directory, const QString& name)
{
    return directory + QStringLiteral("/veltrana-instance-") + InstanceFileName::of(name) +
           QStringLiteral(".lock");
}
