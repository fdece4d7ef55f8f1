#include "platform/InstanceLock.h"

#include <QLockFile>
#include <QStandardPaths>

InstanceLock::InstanceLock(const QString& name, const QString& directory)
{
    if (directory.isEmpty())
        return;
    m_lock = std::make_unique<QLockFile>(directory + QStringLiteral("/veltrana-instance-") + name +
                                         QStringLiteral(".lock"));
    // Staleness is judged by the holder being alive, never by the lock's age.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_state = State::Held;
        return;
    }
    if (m_lock->error() == QLockFile::LockFailedError) {
        // Succeeds only when no live process holds the file (a killed holder, a reused pid).
        if (m_lock->removeStaleLockFile() && m_lock->tryLock(0)) {
            m_state = State::Held;
            return;
        }
        if (m_lock->error() == QLockFile::LockFailedError) {
            m_state = State::OtherInstance;
            return;
        }
    }
    m_lock.reset();
}

InstanceLock::~InstanceLock() = default;

QString InstanceLock::runtimeDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}
