#include "platform/InstanceLock.h"

#include "tests/support/RowName.h"

#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// What the lock file holds at the start, and who holds it.
struct LeftLockCase
{
    const char* name;
    const char* content; // "<host>" stands for this machine's name, "<pid>" for this process
    enum class Holding { Nobody, Flock, LiveInstance } holding;
    InstanceLock::State atStart;
    InstanceLock::State afterNoAnswer;
    InstanceLock::Holder::Kind holder;
};

// Rows of the tables print as their names in failure messages.
using rowprinting::PrintTo;

class LeftLock : public testing::TestWithParam<LeftLockCase>
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString lockFile() const
    {
        return InstanceLock::filePath(m_dir.path(), QStringLiteral("veltrana"));
    }
    QTemporaryDir m_dir;
};

using State = InstanceLock::State;
using Kind = InstanceLock::Holder::Kind;
using Holding = LeftLockCase::Holding;

// A start finds the lock file taken and nobody answering: the lock is taken over only where
// its holder is provably gone.
TEST_P(LeftLock, IsTakenOverOnlyWhenItsHolderIsProvablyGone)
{
    const LeftLockCase& row = GetParam();
    QByteArray content(row.content);
    content.replace("<host>", QSysInfo::machineHostName().toUtf8());
    content.replace("<pid>", QByteArray::number(::getpid()));
    std::unique_ptr<QLockFile> live;
    int flocked = -1;
    if (row.holding == Holding::LiveInstance) {
        live = std::make_unique<QLockFile>(lockFile());
        ASSERT_TRUE(live->tryLock(0));
    } else {
        QFile file(lockFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        if (row.holding == Holding::Flock) {
            flocked = ::open(QFile::encodeName(lockFile()).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(flocked, LOCK_EX | LOCK_NB), 0);
        }
    }

    InstanceLock lock(QStringLiteral("veltrana"), m_dir.path());
    EXPECT_EQ(lock.state(), row.atStart);
    EXPECT_EQ(lock.takeOverAbandoned(), row.afterNoAnswer);

    if (row.afterNoAnswer == State::OtherInstance) {
        EXPECT_EQ(lock.holder().kind, row.holder);
        EXPECT_TRUE(QFile::exists(lockFile()));
    } else {
        QLockFile reader(lockFile());
        qint64 pid = 0;
        QString host, app;
        ASSERT_TRUE(reader.getLockInfo(&pid, &host, &app));
        EXPECT_EQ(pid, qint64(::getpid())); // the file is this process's now
    }
    if (row.holder == Kind::OtherMachine) {
        EXPECT_EQ(lock.holder().host, QStringLiteral("elsewhere?example"));
    }
    if (row.holder == Kind::ThisMachine) {
        EXPECT_EQ(lock.holder().pid, qint64(::getpid()));
    }
    if (flocked >= 0)
        ::close(flocked);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, LeftLock,
    testing::Values(LeftLockCase{"Empty", "", Holding::Nobody, State::OtherInstance, State::Held,
                                 Kind::Unnamed},
                    LeftLockCase{"Garbage", "\x01\x02garbage\n\xff", Holding::Nobody,
                                 State::OtherInstance, State::Held, Kind::Unnamed},
                    LeftLockCase{"NoNumber", "veltrana\n<host>\n", Holding::Nobody,
                                 State::OtherInstance, State::Held, Kind::Unnamed},
                    LeftLockCase{"EmptyButHeld", "", Holding::Flock, State::OtherInstance,
                                 State::OtherInstance, Kind::Unnamed},
                    // A file of another machine may be in use there; nothing here can tell.
                    LeftLockCase{"OtherMachine", "4242\nveltrana\nelsewhere\texample\n",
                                 Holding::Nobody, State::OtherInstance, State::OtherInstance,
                                 Kind::OtherMachine},
                    // QLockFile's own judgement: the process is gone.
                    LeftLockCase{"DeadProcessHere", "2147483647\nveltrana\n<host>\n",
                                 Holding::Nobody, State::Held, State::Held, Kind::Unnamed},
                    LeftLockCase{"LiveInstance", "", Holding::LiveInstance, State::OtherInstance,
                                 State::OtherInstance, Kind::ThisMachine}),
    RowName());

// A file made anew between the first look and the attempt may be another start's in the
// moment between making and locking it: it is left alone.
TEST(LeftLockReplaced, IsNotTakenOver)
{
    QTemporaryDir dir;
    const QString path = InstanceLock::filePath(dir.path(), QStringLiteral("veltrana"));
    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::WriteOnly));
    first.close();
    InstanceLock lock(QStringLiteral("veltrana"), dir.path());
    ASSERT_EQ(lock.state(), State::OtherInstance);
    // The new file is made before the old one goes, so it cannot get the old inode.
    QFile second(path + QStringLiteral(".new"));
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    second.close();
    ASSERT_EQ(::rename(QFile::encodeName(second.fileName()).constData(),
                       QFile::encodeName(path).constData()),
              0);

    EXPECT_EQ(lock.takeOverAbandoned(), State::OtherInstance);
    EXPECT_TRUE(QFile::exists(path));
}

// What stands at the lock file's place instead of a regular file.
struct NotAFileCase
{
    const char* name;
    enum class Kind { Fifo, Folder, LinkToFile, DanglingLink } kind;
    enum class When { AtStart, BeforeTakeOver } when;
};

class NotAFile : public testing::TestWithParam<NotAFileCase>
{};

// Anything but a regular file is refused without being opened, so that nothing waits on it:
// the start goes on as the only instance, as when the file cannot be made. A FIFO is not read
// from while nobody writes to it; before the refusal QLockFile waited there for ever.
TEST_P(NotAFile, IsRefusedWithoutWaiting)
{
    using Made = NotAFileCase::Kind;
    const NotAFileCase& row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = InstanceLock::filePath(dir.path(), QStringLiteral("veltrana"));
    const QByteArray native = QFile::encodeName(path);
    const auto makeIt = [&] {
        switch (row.kind) {
        case Made::Fifo:
            return ::mkfifo(native.constData(), 0600) == 0;
        case Made::Folder:
            return ::mkdir(native.constData(), 0700) == 0;
        case Made::LinkToFile: {
            QFile target(dir.filePath(QStringLiteral("target")));
            return target.open(QIODevice::WriteOnly) &&
                   ::symlink("target", native.constData()) == 0;
        }
        case Made::DanglingLink:
            return ::symlink("gone", native.constData()) == 0;
        }
        return false;
    };

    std::unique_ptr<InstanceLock> lock;
    if (row.when == NotAFileCase::When::AtStart) {
        ASSERT_TRUE(makeIt());
    } else {
        // An empty file names nobody; it is replaced before the attempt to take it over.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        lock = std::make_unique<InstanceLock>(QStringLiteral("veltrana"), dir.path());
        ASSERT_EQ(lock->state(), State::OtherInstance);
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(makeIt());
    }

    // The lock is taken on a thread. A reader waiting on the FIFO is seen by an open for
    // writing that does not wait; its end then lets the reader go on, so that a failing
    // attempt ends too.
    std::atomic<bool> done = false;
    std::atomic<State> state = State::Held;
    std::thread attempt([&] {
        if (!lock)
            lock = std::make_unique<InstanceLock>(QStringLiteral("veltrana"), dir.path());
        state = row.when == NotAFileCase::When::AtStart ? lock->state() : lock->takeOverAbandoned();
        done = true;
    });
    int readersSeen = 0;
    while (!done) {
        const int writer = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW);
        if (writer >= 0) {
            ++readersSeen;
            ::close(writer);
        }
        std::this_thread::yield();
    }
    attempt.join();

    EXPECT_EQ(readersSeen, 0);
    if (row.when == NotAFileCase::When::AtStart) {
        EXPECT_EQ(state, State::Unavailable);
        EXPECT_EQ(lock->fileName(), QString());
    } else {
        EXPECT_EQ(state, State::OtherInstance);
    }
    struct stat info
    {};
    ASSERT_EQ(::lstat(native.constData(), &info), 0); // left as it was
    EXPECT_FALSE(S_ISREG(info.st_mode));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotAFile,
    testing::Values(
        NotAFileCase{"Fifo", NotAFileCase::Kind::Fifo, NotAFileCase::When::AtStart},
        NotAFileCase{"Folder", NotAFileCase::Kind::Folder, NotAFileCase::When::AtStart},
        NotAFileCase{"LinkToFile", NotAFileCase::Kind::LinkToFile, NotAFileCase::When::AtStart},
        NotAFileCase{"DanglingLink", NotAFileCase::Kind::DanglingLink, NotAFileCase::When::AtStart},
        NotAFileCase{"FifoBeforeTakeOver", NotAFileCase::Kind::Fifo,
                     NotAFileCase::When::BeforeTakeOver}),
    RowName());

} // namespace
