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
        // No private runtime folder, or no lock file: none can be made, or something that is
        // no regular file stands in its place. Run as the only instance.
        Unavailable,
    };

    // What a held lock file says of its holder.
    struct Holder
    {
        enum class Kind {
            Unnamed,      // empty, unreadable or garbage: names no process
            ThisMachine,  // a process of this machine, which still runs
            OtherMachine, // a process of another machine, which cannot be checked from here
        };
        Kind kind = Kind::Unnamed;
        qint64 pid = 0;
        QString host; // the other machine's name, printable characters only
    };

    explicit InstanceLock(const QString& name, const QString& directory = runtimeDirectory());
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return m_state; }

    // The lock file; empty while the state is Unavailable.
    QString fileName() const;

    // For a lock that another holds and whose holder has not answered for a while (seconds,
    // not less): takes the lock over when the holder is provably gone, and returns the state
    // then. A file whose holder died is taken over by the first attempt already. What is left
    // is proved gone only when the file names no process (a crash while making it leaves it
    // empty), is the same file and names none as at the first look, and no process holds it
    // (the lock every holder keeps on its open file). A file of another machine, or one that
    // names a process still running here, is never taken over.
    State takeOverAbandoned();

    // What the lock file says of its holder, read at the last look while another holds it.
    Holder holder() const { return m_holder; }

    // The user's private runtime folder (see RuntimeFolder), or an empty string when there
    // is none; then it says on stderr why the rule cannot be kept.
    static QString runtimeDirectory();

    // The lock file of a name in a folder; its length does not grow with the name's.
    static QString filePath(const QString& directory, const QString& name);

private:
    void lookAtHolder();

    std::unique_ptr<QLockFile> m_lock;
    State m_state = State::Unavailable;
    Holder m_holder;
    quint64 m_firstInode = 0; // the held file at the first look; 0 when none was seen
};
