#pragma once

#include <QString>

#include <memory>

class QLockFile;

// The per-user instance lock named by the default application title. The first process to
// take it holds it for its whole life; the operating system drops it when the process ends
// in any way, so a killed instance leaves nothing that keeps the next one out. Names are
// compared with regard to case.
class InstanceLock
{
public:
    enum class State {
        Held,          // this process is the first instance
        OtherInstance, // another live process holds the lock
        Unavailable,   // no private runtime folder or no lock file: run as the only instance
    };

    explicit InstanceLock(const QString& name, const QString& directory = runtimeDirectory());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return m_state; }

    // The user's private runtime folder (see RuntimeFolder), or an empty string when there
    // is none; then it says on stderr why the rule cannot be kept.
    static QString runtimeDirectory();

    // The lock file of a name in a folder; its length does not grow with the name's.
    static QString filePath(const QString& directory, const QString& name);

private:
    std::unique_ptr<QLockFile> m_lock;
    State m_state = State::Unavailable;
};
