/*
 * Tests the channel through which a second start of a program finds a running instance by title,
 * hands over its arguments and brings it forward, and the lock that tells whether an instance of a
 * name is running. The channel answers through this thread's event loop while its client blocks,
 * so the helpers run the client in another thread or process, or use sockets that do not wait, and
 * keep processing events meanwhile. Tests with sockets or locks use a temporary folder of their
 * own, so instances from different tests do not meet. Raw socket helpers put killed, hanging,
 * foreign or ill-behaved peers in that folder, and signal spies count which requests got through.
 */
#include "platform/InstanceChannel.h"

#include "platform/InstanceLock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <future>
#include <linux/sockios.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

// Runs the blocking client in a thread of its own, so this thread's event loop serves the
// channel meanwhile.
static InstanceChannel::Lookup lookUp(const QString& title, const QString& directory,
                                      const QStringList& arguments = {},
                                      std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    // The launch policy matters: a deferred call would start only on get(), wait_for would report
    // "deferred" each time, and the loop below would not end.
    auto result = std::async(std::launch::async, [title, directory, arguments, timeout] {
        return InstanceChannel::requestActivation(title, directory, arguments, timeout);
    });
    // Waiting in get() straight away would block the thread that has to accept and answer the
    // client, and the lookup would run out of time. Each round polls without waiting and then
    // serves events for up to 10 ms.
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

// "open ", the title's Base64 ("VmVsdHJhbmE="), a space, the argument's Base64 (four characters
// for three bytes) and the line feed: a request of maxMessageSize - 1 bytes, the longest there is.
static QString longestArgument()
{
    // Dividing before multiplying gives whole groups of three bytes, so the Base64 text has no
    // padding. "open " takes 5 bytes, the title 12, the space and the line feed one each: 19, and
    // with maxMessageSize - 20 for the argument the sum is maxMessageSize - 1.
    return QString((InstanceChannel::maxMessageSize - 20) / 4 * 3, u'p');
}

// Dates a socket back, so that the channels' order does not hang on the clock's resolution.
static bool makeOlder(const QString& path, int seconds)
{
    struct stat info
    {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // utimensat sets both times, so the access time is passed back as it was and only the
    // modification time moves.
    timespec times[2] = {info.st_atim, info.st_mtim};
    times[1].tv_sec -= seconds;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Sends raw bytes and waits until the channel has dropped or answered the connection.
static QByteArray sendRaw(const QString& path, const QByteArray& bytes)
{
    auto result = std::async(std::launch::async, [path, bytes] {
        QLocalSocket socket;
        socket.connectToServer(path);
        // The text keeps a failed connection apart from a connection dropped without an answer,
        // which gives an empty array; a test that expects no answer thus fails if it did not get
        // through at all.
        if (!socket.waitForConnected(2000))
            return QByteArray("no connection");
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        QByteArray answer;
        // Ends when the channel closes the connection or when nothing has arrived for three
        // seconds. The last readAll() takes what came in together with the close.
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(3000))
            answer += socket.readAll();
        return answer + socket.readAll();
    });
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

// Bound, but nobody listens: what a process killed with SIGKILL leaves behind.
static bool leaveSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    // bind() creates the socket's file and close() does not remove it. Without a listen() in
    // between, a client that connects to the path is refused.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

// A plain client socket connected to the path, -1 when none.
static int connectedSocket(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // A name as long as sun_path would leave no room for the terminating zero byte, which the
    // zeroed address supplies for shorter names.
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return -1;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The kernel completes the connection as soon as the listening socket has room in its queue,
    // before the server accepts it. The call can therefore run in the thread that also serves the
    // channel.
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// What a socket has sent that its peer has not read yet; 0 once the peer read it all.
static int unreadByPeer(int fd)
{
    // A failed ioctl gives -1, so a caller that waits for 0 does not take the failure for data
    // that was read.
    int size = -1;
    return ::ioctl(fd, SIOCOUTQ, &size) == 0 ? size : -1;
}

// Adds what has arrived to the answer; true once the peer has closed.
static bool readUntilClosed(int fd, QByteArray* answer)
{
    char buffer[64];
    ssize_t count = 0;
    // MSG_DONTWAIT keeps the call from blocking this thread, whose event loop has yet to run the
    // channel that sends the answer.
    while ((count = ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0)
        answer->append(buffer, count);
    // A count of 0 is the peer's orderly close. With a negative count errno decides: EAGAIN and
    // EINTR mean that the connection may still bring data, while another error, such as a reset,
    // counts as closed.
    return count == 0 || (errno != EAGAIN && errno != EINTR);
}

// The number just above the highest descriptor this process has open.
static rlim_t descriptorsInUse()
{
    // RLIMIT_NOFILE bounds the number a new descriptor may get, not how many are open, so the
    // highest number counts. With 0, 1, 2 and 7 open the result is 8; under a limit of 8 the
    // numbers 3 to 6 can still be handed out.
    rlim_t highest = 0;
    const QStringList names = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files);
    for (const QString& name : names)
        highest = std::max(highest, name.toULong());
    return highest + 1;
}

// Lowers this process's descriptor limit for a while, as in a process with many files open.
class DescriptorLimit
{
public:
    explicit DescriptorLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        // Only the soft limit changes. The hard limit stays as it was, so the destructor may raise
        // the soft one again without privileges. Descriptors already open stay usable under the
        // lowered limit.
        rlimit lowered = m_saved;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    // Restoring in the destructor also covers a failed QVERIFY or QCOMPARE, which returns from the
    // test function early.
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    // A copy would put the saved limit back at its own end, while the first object still counts on
    // the lowered one.
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

private:
    rlimit m_saved{};
};

// Qt Test finds the private slots by name and runs a slot once for each row of the slot with the
// same name and "_data", which the test reads with QFETCH. A new test needs its declaration here
// to be run.
class InstanceChannelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lookupByTitle_data();
    void lookupByTitle();
    void longFolder_data();
    void longFolder();
    void argumentsAreHandedOver_data();
    void argumentsAreHandedOver();
    void argumentsThatDoNotFitAreNotSent_data();
    void argumentsThatDoNotFitAreNotSent();
    void plainRequestKeepsItsFormForOlderVersions();
    void requestsOnTheWire_data();
    void requestsOnTheWire();
    void malformedMessagesAreDropped_data();
    void malformedMessagesAreDropped();
    void clientsThatLeaveOrSendInPieces_data();
    void clientsThatLeaveOrSendInPieces();
    void floodOfIdleClientsLeavesTheChannelServing();
    void channelListensAgainAfterItStopped_data();
    void channelListensAgainAfterItStopped();
    void deadSocketsAreClearedOnListening();
    void peerOfAnotherUserIsDropped();
    void everyInstanceAnswersNewestFirst();
    void silentInstanceIsAskedOnceThenTheNext();
    void deadInstancesAreSkipped_data();
    void deadInstancesAreSkipped();
    void lateListenerIsFoundWithinTheTime();
    void lockIsPerName_data();
    void lockIsPerName();
    void lockWithoutRuntimeFolderSaysSo();
};

void InstanceChannelTest::lookupByTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("found");
    const QString veltrana = QStringLiteral("Veltrana");
    QTest::newRow("same title") << veltrana << "Veltrana" << true;
    QTest::newRow("case ignored") << veltrana << "VELTRANA" << true;
    QTest::newRow("other title") << veltrana << "Katalog" << false;
    // An executable's name may take up all of a file name's 255 bytes.
    const QString longTitle = QString(239, u'k') + u'x';
    QTest::newRow("240 characters") << longTitle << longTitle.toUpper() << true;
    // Index 239 is the last of the 240 characters, so a title cut short anywhere on its way would
    // wrongly match. replace() changes the string in place, hence the copy.
    QTest::newRow("240 characters, the last one differs")
        << longTitle << QString(longTitle).replace(239, 1, u'y') << false;
    // "activate ", the title and the line feed: a request is shorter than maxMessageSize.
    const QString longestTitle(InstanceChannel::maxMessageSize - 11, u'k');
    // 9 bytes for "activate ", maxMessageSize - 11 for the title and one for the line feed make
    // maxMessageSize - 1, which still goes through. The next row is one longer and reaches
    // maxMessageSize. Its title equals the channel's, so only the length can keep it from being
    // found.
    QTest::newRow("longest request") << longestTitle << longestTitle << true;
    QTest::newRow("request a byte too long") << longestTitle + u'k' << longestTitle + u'k' << false;
}

void InstanceChannelTest::lookupByTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, asked);
    QFETCH(bool, found);
    QTemporaryDir dir;
    InstanceChannel channel(title);
    QVERIFY(channel.listen(dir.path()));
    QSignalSpy spy(&channel, &InstanceChannel::activationRequested);

    // A lookup that finds nothing waits for a late listener; a short time keeps the test fast.
    const InstanceChannel::Lookup result = lookUp(asked, dir.path(), {}, found ? 5s : 300ms);

    // Compares only whether the instance was found, so NotFound and TooLarge both satisfy a row
    // that expects false.
    QCOMPARE(result == InstanceChannel::Lookup::Found, found);
    QCOMPARE(spy.count(), found ? 1 : 0);
}

void InstanceChannelTest::longFolder_data()
{
    QTest::addColumn<int>("length");
    // A socket's address holds 107 bytes; the socket's name alone takes about 60 of them.
    QTest::newRow("100 characters") << 100;
    // Here the folder alone is longer than a socket's address can hold; with 100 characters the
    // folder would fit, but not together with the socket's name.
    QTest::newRow("300 characters") << 300;
}

// However long the runtime folder's path, the channel listens there, is found, and removes
// its socket when it ends.
void InstanceChannelTest::longFolder()
{
    QFETCH(int, length);
    QTemporaryDir dir;
    QString folder = dir.path();
    // Adds components of at most 60 characters, well within the limit for one file name, until the
    // length is met. From a temporary folder of 20 characters to 100: the first round adds a slash
    // and 60 characters, making 81, the second a slash and 18, making 100.
    while (folder.size() < length)
        folder += u'/' + QString(std::min<qsizetype>(length - folder.size() - 1, 60), u'f');
    // Fails if the temporary folder's path was longer than the wanted length from the start, as
    // the loop then adds nothing.
    QCOMPARE(folder.size(), length);
    QVERIFY(QDir().mkpath(folder));
    // Held by pointer so that the test can end the channel while the folder is still there, and
    // see that the socket's file has gone.
    auto channel = std::make_unique<InstanceChannel>(QStringLiteral("Veltrana"));
    QVERIFY(channel->listen(folder));
    const QString path = channel->serverPath();
    QCOMPARE(QFileInfo(path).absolutePath(), folder);
    QCOMPARE(InstanceChannel::candidates(folder, QStringLiteral("Veltrana")), QStringList{path});
    QSignalSpy spy(channel.get(), &InstanceChannel::activationRequested);

    QVERIFY(lookUp(QStringLiteral("Veltrana"), folder) == InstanceChannel::Lookup::Found);

    QCOMPARE(spy.count(), 1);
    channel.reset();
    QVERIFY(!QFileInfo::exists(path));
}

void InstanceChannelTest::argumentsAreHandedOver_data()
{
    QTest::addColumn<QStringList>("arguments");
    // A slash and 4095 letters make 4096 bytes.
    const QString pathMax = u'/' + QString(4095, u'p');
    QTest::newRow("none") << QStringList();
    QTest::newRow("one path") << QStringList{"/media/disc"};
    QTest::newRow("spaces") << QStringList{"/home/anna/My Discs/disc one.iso"};
    // The argument contains a line feed and a complete plain request. It has to arrive as one
    // argument, and must neither end the request line early nor count as a second request.
    QTest::newRow("line feed") << QStringList{"/tmp/a\nactivate Veltrana\n"};
    QTest::newRow("tab") << QStringList{"/tmp/a\tb"};
    QTest::newRow("umlauts") << QStringList{QStringLiteral("/home/jörg/Spiele für Kinder.cue")};
    QTest::newRow("looks like a request") << QStringList{"open VmVsdHJhbmE= L2E=", "found"};
    // One empty argument is not the same as none: the receiver has to get a list of one empty
    // string, not an empty list.
    QTest::newRow("empty") << QStringList{QString()};
    QTest::newRow("empty ones among others") << QStringList{"", "/a", ""};
    QTest::newRow("several") << QStringList{"/media/disc", "--fullscreen", "/home/anna/b c"};
    QTest::newRow("a path of PATH_MAX bytes") << QStringList{pathMax};
    // The letter takes two bytes in UTF-8, so 2048 of them make 4096 bytes: limits count bytes,
    // not characters.
    QTest::newRow("umlauts, PATH_MAX bytes") << QStringList{QString(2048, u'\u00e4')};
    // Ties the two limits together. 4096 bytes become 5464 Base64 characters, and a space goes
    // before each argument, so maxMessageSize has to exceed 18 + maxArguments * 5465. Raising
    // maxArguments alone can break this row.
    QTest::newRow("the most arguments, each of PATH_MAX bytes")
        << QStringList(InstanceChannel::maxArguments, pathMax);
    QTest::newRow("the longest request") << QStringList{longestArgument()};
}

// A second start hands what it was given over to the running instance, which gets it as it was.
void InstanceChannelTest::argumentsAreHandedOver()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    InstanceChannel channel(QStringLiteral("Veltrana"));
    QVERIFY(channel.listen(dir.path()));
    QSignalSpy spy(&channel, &InstanceChannel::activationRequested);

    QVERIFY(lookUp(QStringLiteral("VELTRANA"), dir.path(), arguments) ==
            InstanceChannel::Lookup::Found);

    QCOMPARE(spy.count(), 1);
    // The spy keeps one list of parameters per emission: the first first() is the emission, the
    // second its only parameter read here, the arguments.
    QCOMPARE(spy.first().first().toStringList(), arguments);
}

void InstanceChannelTest::argumentsThatDoNotFitAreNotSent_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("one argument too many")
        << QStringList(InstanceChannel::maxArguments + 1, QStringLiteral("/a"));
    // The empty argument's field adds the space.
    QTest::newRow("a byte too long") << QStringList{QString(), longestArgument()};
}

void InstanceChannelTest::argumentsThatDoNotFitAreNotSent()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    InstanceChannel channel(QStringLiteral("Veltrana"));
    QVERIFY(channel.listen(dir.path()));
    QSignalSpy spy(&channel, &InstanceChannel::activationRequested);

    // Told at once, not after the lookup's time has passed in vain.
    QElapsedTimer timer;
    timer.start();
    // With an hour to spare, a lookup that merely timed out would not return TooLarge within the
    // minute allowed below. That minute is generous, so a slow machine does not fail the test.
    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path(), arguments, 1h) ==
            InstanceChannel::Lookup::TooLarge);
    QVERIFY(timer.elapsed() < 60000);

    // A plain lookup afterwards shows that the channel still serves. The single emission, with no
    // arguments, must come from it, so nothing of the refused request had reached the channel.
    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toStringList(), QStringList());
}

// A running instance of an older version understands only the plain request, and should still
// come forward when a newer version starts without arguments.
void InstanceChannelTest::plainRequestKeepsItsFormForOlderVersions()
{
    QTemporaryDir dir;
    QLocalServer older;
    // The server takes a name that the lookup searches for, with this process's id, so that it
    // counts as the socket of a live instance.
    QVERIFY(older.listen(InstanceChannel::socketPath(dir.path(), QStringLiteral("Veltrana"),
                                                     QCoreApplication::applicationPid(), 99)));
    QByteArray received;
    connect(&older, &QLocalServer::newConnection, &older, [&] {
        QLocalSocket* client = older.nextPendingConnection();
        connect(client, &QLocalSocket::readyRead, client, [&received, client] {
            received += client->readAll();
            // The request may arrive in several pieces; answering only after the line feed lets
            // the whole line be recorded for the comparison below.
            if (received.endsWith('\n'))
                client->write("found\n");
        });
    });

    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);

    // The title goes out unencoded and as it was asked for. A Base64 title or the verb "open"
    // would not be understood at the other end.
    QCOMPARE(received, QByteArray("activate Veltrana\n"));
}

void InstanceChannelTest::requestsOnTheWire_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("plain, as older versions send it")
        << QByteArray("activate Veltrana\n") << QStringList();
    QTest::newRow("open, one argument")
        << QByteArray("open VmVsdHJhbmE= L21lZGlhL2Rpc2M=\n") << QStringList{"/media/disc"};
    // The space before the line feed opens one more field, which is empty. A parser that trims the
    // line or skips empty fields would lose the second argument.
    QTest::newRow("open, title in capitals, an empty argument last")
        << QByteArray("open VkVMVFJBTkE= L2E= \n") << QStringList{"/a", ""};
}

void InstanceChannelTest::requestsOnTheWire()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    InstanceChannel channel(QStringLiteral("Veltrana"));
    QVERIFY(channel.listen(dir.path()));
    QSignalSpy spy(&channel, &InstanceChannel::activationRequested);

    // The bytes are written out here rather than made by the client. Were the client and the
    // channel changed together, lookups would still succeed while instances of different versions
    // no longer understood each other.
    QCOMPARE(sendRaw(channel.serverPath(), message), QByteArray("found\n"));

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.first().first().toStringList(), arguments);
}

void InstanceChannelTest::malformedMessagesAreDropped_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("garbage line") << QByteArray("hello\n");
    QTest::newRow("no verb") << QByteArray("Veltrana\n");
    QTest::newRow("empty line") << QByteArray("\n");
    QTest::newRow("title with more") << QByteArray("activate Veltrana x\n");
    QTest::newRow("invalid utf-8") << QByteArray("activate Veltran\xff\n");
    QTest::newRow("oversized") << QByteArray(100000, 'a');
    QTest::newRow("no line end") << QByteArray("activate Veltrana");
    // The length is given because the string would otherwise end at the zero byte: 9 for "activate
    // ", 4, the zero byte, 4 and the line feed make 19.
    QTest::newRow("nul byte") << QByteArray("activate Velt\0rana\n", 19);
    // Each line would be valid by itself, yet neither is carried out: a connection carries one
    // request, and bytes after its line feed spoil the whole message.
    QTest::newRow("two requests") << QByteArray("activate Veltrana\nactivate Veltrana\n");
    // QByteArray's Base64 decoding skips foreign characters by default, so the asterisk would pass
    // unnoticed unless decoding is strict.
    QTest::newRow("open, argument not Base64") << QByteArray("open VmVsdHJhbmE= L2E*\n");
    // Three characters already hold the two bytes of the argument, and a lenient decoder would
    // accept them. The channel insists on the padded form.
    QTest::newRow("open, padding left out") << QByteArray("open VmVsdHJhbmE= L2E\n");
    // The Base64 is correct here; the byte 0xff inside it can't occur in UTF-8, so the check has
    // to come after decoding.
    QTest::newRow("open, argument not utf-8")
        << "open VmVsdHJhbmE= " + QByteArray("/\xff").toBase64() + '\n';
    QTest::newRow("open, title not encoded") << QByteArray("open Veltrana L2E=\n");
    QTest::newRow("open, other title") << QByteArray("open S2F0YWxvZw== L2E=\n");
    QTest::newRow("open, tab between the fields") << QByteArray("open VmVsdHJhbmE=\tL2E=\n");
    QByteArray tooMany = "open VmVsdHJhbmE=";
    // Counts up to and including maxArguments, which makes maxArguments + 1 fields.
    for (qsizetype i = 0; i <= InstanceChannel::maxArguments; ++i)
        tooMany += " L2E=";
    QTest::newRow("open, one argument too many") << tooMany + '\n';
    // Two spaces make an empty first argument. 5 + 12 + 2 bytes, the maxMessageSize - 20 of the
    // long argument and the line feed add up to maxMessageSize, one more than allowed.
    QTest::newRow("open, a byte too long")
        << "open VmVsdHJhbmE=  " + longestArgument().toUtf8().toBase64() + '\n';
    QTest::newRow("open, more after the line") << QByteArray("open VmVsdHJhbmE= L2E=\nx");
}

void InstanceChannelTest::malformedMessagesAreDropped()
{
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    InstanceChannel channel(QStringLiteral("Veltrana"));
    channel.setIdleTimeout(100ms); // a message without its line end is waited for that long
    QVERIFY(channel.listen(dir.path()));
    QSignalSpy spy(&channel, &InstanceChannel::activationRequested);

    const QByteArray answer = sendRaw(channel.serverPath(), message);

    // An empty answer means connected and dropped; the "no connection" of sendRaw would fail here.
    QCOMPARE(answer, QByteArray());
    QCOMPARE(spy.count(), 0);
    // The channel goes on serving.
    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);
    QCOMPARE(spy.count(), 1);
}

void InstanceChannelTest::clientsThatLeaveOrSendInPieces_data()
{
    QTest::addColumn<QByteArrayList>("pieces");
    QTest::addColumn<bool>("waitsForAnswer"); // else it closes right after the last piece
    QTest::addColumn<int>("requests");
    QTest::newRow("closes at once") << QByteArrayList() << false << 0;
    QTest::newRow("half a request, then gone") << QByteArrayList{"activate Vel"} << false << 0;
    // The answer goes to a socket whose peer has closed, which must not raise SIGPIPE.
    QTest::newRow("request, then gone before the answer")
        << QByteArrayList{"activate Veltrana\n"} << false << 1;
    // The cuts fall inside the verb and inside the title, so the channel has to gather the pieces
    // up to the line feed before it judges them.
    QTest::newRow("request in pieces")
        << QByteArrayList{"activ", "ate Velt", "rana\n"} << true << 1;
}

void InstanceChannelTest::clientsThatLeaveOrSendInPieces()
{
    QFETCH(QByteArrayList, pieces);
    QFETCH(bool, waitsForAnswer);
    QFETCH(int, requests);
    QTemporaryDir dir;
    InstanceChannel channel(QStringLiteral("Veltrana"));
    channel.setIdleTimeout(1h); // only a client's own end lets it go here
    QVERIFY(channel.listen(dir.path()));
    QSignalSpy spy(&channel, &InstanceChannel::activationRequested);
    int client = connectedSocket(channel.serverPath());
    QVERIFY(client >= 0);
    // Closes the socket when a failed check returns early. The test sets client to -1 after
    // closing it itself, so that the number is not closed twice, by then perhaps belonging to
    // another file.
    const auto closeClient = qScopeGuard([&client] {
        if (client >= 0)
            ::close(client);
    });

    for (const QByteArray& piece : pieces) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error that the comparison reports,
        // where SIGPIPE would end the test program. Without the wait that follows, the pieces
        // could pile up and be read as one.
        QCOMPARE(::send(client, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL),
                 ssize_t(piece.size()));
        // A client that stays has each piece read before it sends the next.
        if (waitsForAnswer)
            QTRY_COMPARE(unreadByPeer(client), 0);
    }
    if (waitsForAnswer) {
        QByteArray answer;
        QTRY_VERIFY(readUntilClosed(client, &answer));
        QCOMPARE(answer, QByteArray("found\n"));
    } else {
        ::close(client);
        client = -1;
    }

    // The lookup's client comes after this one, so this one was taken in before it is found.
    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);
    // The one added is the lookup's own request. With an idle time of an hour, the count of
    // clients falls to 0 only if the channel lets go of each connection when its client leaves or
    // has been answered.
    QTRY_COMPARE(spy.count(), requests + 1);
    QTRY_COMPARE(channel.clientCount(), 0);
}

void InstanceChannelTest::floodOfIdleClientsLeavesTheChannelServing()
{
    QTemporaryDir dir;
    InstanceChannel channel(QStringLiteral("Veltrana"));
    channel.setIdleTimeout(1h); // only the bound on the places acts here
    QVERIFY(channel.listen(dir.path()));
    const QString path = channel.serverPath();
    QProcess flood;
    flood.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The clients live in a process of their own, so their 500 sockets do not use up the
    // descriptors of this process, whose limit is lowered next.
    flood.start(QStringLiteral(INSTANCE_DRIVER), {QStringLiteral("flood"), path, "500"});
    QVERIFY(flood.waitForStarted());
    // Too few descriptors for a channel that keeps every client it accepts.
    const DescriptorLimit limit(descriptorsInUse() + 3 * rlim_t(channel.maxClients()));

    // The waiting macro runs the event loop, in which the channel takes in the flood while the
    // driver is still connecting.
    QTRY_VERIFY_WITH_TIMEOUT(flood.canReadLine(), 30000);

    QCOMPARE(flood.readLine().trimmed(), QByteArray("connected 500"));
    // The bound on places has to hold while all 500 are connected, and the same path shows that
    // the channel kept its socket throughout.
    QVERIFY(channel.clientCount() <= channel.maxClients());
    QCOMPARE(channel.serverPath(), path);
    QSignalSpy spy(&channel, &InstanceChannel::activationRequested);
    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);
    QCOMPARE(spy.count(), 1);
    flood.closeWriteChannel();
    QVERIFY(flood.waitForFinished());
}

void InstanceChannelTest::channelListensAgainAfterItStopped_data()
{
    QTest::addColumn<bool>("runOutOfDescriptors");
    QTest::newRow("socket file removed") << false;
    QTest::newRow("no descriptor left to accept a client with") << true;
}

void InstanceChannelTest::channelListensAgainAfterItStopped()
{
    QFETCH(bool, runOutOfDescriptors);
    QTemporaryDir dir;
    InstanceChannel channel(QStringLiteral("Veltrana"));
    // The channel looks after its own state at this interval; a short one lets it recover well
    // within the lookup's five seconds.
    channel.setWatchInterval(20ms);
    QVERIFY(channel.listen(dir.path()));
    const QString path = channel.serverPath();
    if (runOutOfDescriptors) {
        // Created before the descriptors run out, since afterwards this client could not get one
        // either.
        const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(client >= 0);
        std::vector<int> taken;
        {
            // The limit is just above the highest number in use. Copies of the client's descriptor
            // then fill the gaps below it until dup() fails, and nothing is left for accept().
            const DescriptorLimit limit(descriptorsInUse());
            for (int fd = ::dup(client); fd >= 0; fd = ::dup(client))
                taken.push_back(fd);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(path);
            std::copy(name.begin(), name.end(), address.sun_path);
            // Connecting needs no further descriptor on this side, and the kernel queues the
            // client before it is accepted. The call succeeds although the server can't take the
            // client in.
            QCOMPARE(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
            // Accepting the client fails, and the server stops.
            QTRY_VERIFY(!channel.isListening());
        }
        // The limit is back to normal once the block has ended. Freeing the descriptors lets the
        // channel open a socket again.
        for (const int fd : taken)
            ::close(fd);
        ::close(client);
    } else {
        // The server still listens on its open socket, but with the file gone no client can reach
        // it. The channel has to notice this by itself, as no error is reported to it.
        QVERIFY(QFile::remove(path));
    }
    QSignalSpy spy(&channel, &InstanceChannel::activationRequested);

    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);

    QCOMPARE(spy.count(), 1);
    QVERIFY(channel.isListening());
    // Just one candidate: the channel that listens again leaves no old socket beside the new one.
    QCOMPARE(InstanceChannel::candidates(dir.path(), QStringLiteral("Veltrana")),
             QStringList{channel.serverPath()});
}

void InstanceChannelTest::deadSocketsAreClearedOnListening()
{
    QTemporaryDir dir;
    // No process can carry the largest ids: killed instances of this title and of another.
    const qint64 dead = 0x7fffffff;
    const QString deadSame = InstanceChannel::socketPath(dir.path(), "Veltrana", dead, 0);
    const QString deadOther = InstanceChannel::socketPath(dir.path(), "Katalog", dead - 1, 3);
    // Refuses connections like the dead ones, but carries the id of this running process, so it
    // must stay. Refusal alone does not make a socket a leftover.
    const QString live = InstanceChannel::socketPath(dir.path(), "Katalog",
                                                     QCoreApplication::applicationPid(), 1000);
    // Begins like a channel's socket without having the full form of its name. Clearing must not
    // touch files that are not the channels' own.
    const QString notAChannels = dir.filePath(QStringLiteral("veltrana-window-notes.sock"));
    for (const QString& path : {deadSame, deadOther, live, notAChannels})
        QVERIFY(leaveSocket(path));

    InstanceChannel channel(QStringLiteral("Veltrana"));
    QVERIFY(channel.listen(dir.path()));

    QVERIFY(!QFileInfo::exists(deadSame));
    QVERIFY(!QFileInfo::exists(deadOther));
    QVERIFY(QFileInfo::exists(live));
    QVERIFY(QFileInfo::exists(notAChannels));
}

void InstanceChannelTest::peerOfAnotherUserIsDropped()
{
    if (::geteuid() != 0)
        QSKIP("taking on another user's identity needs root");
    QTemporaryDir dir;
    InstanceChannel channel(QStringLiteral("Veltrana"));
    QVERIFY(channel.listen(dir.path()));
    QSignalSpy spy(&channel, &InstanceChannel::activationRequested);
    // The file modes would let the other user in; the peer's identity still keeps it out.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::Permissions(0x7711)));
    // Connecting to a socket needs write permission on its file, which the channel gives to its
    // owner alone.
    QVERIFY(::chmod(QFile::encodeName(channel.serverPath()).constData(), 0777) == 0);
    // Encoded before the fork, so that the child needs only plain system calls and a copy.
    // Allocating memory after a fork could hang if another thread held the allocator's lock.
    const QByteArray path = QFile::encodeName(channel.serverPath());

    // 0: connected and dropped without an answer, 1: answered, 2: no connection.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group comes first: once the user id is given up, the process may no longer change
        // its group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(path.begin(), path.end(), address.sun_path);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(2);
        const char request[] = "activate Veltrana\n";
        // Leaves out the string's zero byte. Sent after the line feed, it would have the request
        // dropped as malformed, and the test would pass without checking the peer's identity.
        if (::write(fd, request, sizeof(request) - 1) != ssize_t(sizeof(request) - 1))
            ::_exit(2);
        char answer[16];
        ::_exit(::read(fd, answer, sizeof(answer)) > 0 ? 1 : 0);
    }
    QVERIFY(child > 0);
    int status = -1;
    bool ended = false;
    // Polls with WNOHANG because this thread also has to run the channel that the child is waiting
    // for. A child can be collected only once, so the flag remembers it and waitpid is not called
    // again.
    const auto childEnded = [&] {
        return ended = ended || ::waitpid(child, &status, WNOHANG) == child;
    };
    QTRY_VERIFY(childEnded());

    QVERIFY(WIFEXITED(status));
    // Only 0 passes. A child that could not connect ends with 2, so a barrier in the file modes is
    // not mistaken for the check of the peer.
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(spy.count(), 0);
}

void InstanceChannelTest::everyInstanceAnswersNewestFirst()
{
    QTemporaryDir dir;
    // Copies of the program under other file names each hold a lock of their own and answer.
    InstanceChannel older(QStringLiteral("Veltrana"));
    // The title differs in letter case, so both channels match one lookup, yet each has a socket
    // of its own.
    auto newer = std::make_unique<InstanceChannel>(QStringLiteral("VELTRANA"));
    QVERIFY(older.listen(dir.path()));
    QVERIFY(newer->listen(dir.path()));
    // Ten seconds put the order beyond doubt: both sockets were made within moments and might
    // otherwise bear the same time.
    QVERIFY(makeOlder(older.serverPath(), 10));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(older.serverPath()).permissions() & others, QFile::Permissions());
    QCOMPARE(QFileInfo(newer->serverPath()).permissions() & others, QFile::Permissions());
    QCOMPARE(InstanceChannel::candidates(dir.path(), QStringLiteral("veltrana")),
             QStringList({newer->serverPath(), older.serverPath()}));
    QSignalSpy olderSpy(&older, &InstanceChannel::activationRequested);
    QSignalSpy newerSpy(newer.get(), &InstanceChannel::activationRequested);

    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);
    // One request reaches one instance: the lookup stops at the first answer, so the older channel
    // hears nothing.
    QCOMPARE(newerSpy.count(), 1);
    QCOMPARE(olderSpy.count(), 0);

    // The newer one ends; the older one is still reachable.
    newer.reset();
    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);
    QCOMPARE(olderSpy.count(), 1);

    QVERIFY(!InstanceChannel(QStringLiteral("Veltrana")).listen(QString()));
    QVERIFY(lookUp(QStringLiteral("Veltrana"), QString()) == InstanceChannel::Lookup::NotFound);
}

void InstanceChannelTest::silentInstanceIsAskedOnceThenTheNext()
{
    QTemporaryDir dir;
    InstanceChannel older(QStringLiteral("Veltrana"));
    QVERIFY(older.listen(dir.path()));
    QVERIFY(makeOlder(older.serverPath(), 10));
    // A newer instance that hangs: it takes connections and never answers.
    QLocalServer hanging;
    QVERIFY(hanging.listen(InstanceChannel::socketPath(dir.path(), QStringLiteral("Veltrana"),
                                                       QCoreApplication::applicationPid(), 99)));
    int connections = 0;
    connect(&hanging, &QLocalServer::newConnection, &hanging, [&] {
        while (hanging.nextPendingConnection())
            ++connections;
    });
    QSignalSpy spy(&older, &InstanceChannel::activationRequested);

    // Called directly because lookUp does not pass on the last argument. Its 100 ms are far below
    // the five seconds of the whole lookup, which leaves time for the next instance after the
    // silent one.
    auto result = std::async(std::launch::async, [&dir] {
        return InstanceChannel::requestActivation(QStringLiteral("Veltrana"), dir.path(), {}, 5s,
                                                  100ms);
    });
    while (result.wait_for(0ms) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    QVERIFY(result.get() == InstanceChannel::Lookup::Found);
    // Although time remained, the silent instance was not asked again. Asking it repeatedly could
    // make it handle the same start several times once it wakes.
    QCOMPARE(connections, 1);
    QCOMPARE(spy.count(), 1);
}

void InstanceChannelTest::deadInstancesAreSkipped_data()
{
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<bool>("kindOfSocket"); // else a plain file in a socket's place
    QTest::addColumn<bool>("removed");
    // No process can carry the largest id; a killed instance's socket looks like this.
    QTest::newRow("socket of a dead process") << qint64(0x7fffffff) << true << true;
    QTest::newRow("plain file of a dead process") << qint64(0x7fffffff) << false << true;
    // A socket exists from bind() on but refuses connections until listen(), so a refusal from a
    // live process may be a passing state. It is skipped, and its file stays.
    QTest::newRow("refusing socket of a live process")
        << QCoreApplication::applicationPid() << true << false;
}

void InstanceChannelTest::deadInstancesAreSkipped()
{
    QFETCH(qint64, pid);
    QFETCH(bool, kindOfSocket);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    InstanceChannel running(QStringLiteral("Veltrana"));
    // Listening clears the sockets of dead processes, so the running channel has to listen before
    // the leftover is made; otherwise it would remove the file, and the lookup would have nothing
    // to skip.
    QVERIFY(running.listen(dir.path()));
    QVERIFY(makeOlder(running.serverPath(), 10));
    const QString leftover =
        InstanceChannel::socketPath(dir.path(), QStringLiteral("Veltrana"), pid, 99);
    if (kindOfSocket) {
        QVERIFY(leaveSocket(leftover));
    } else {
        QFile file(leftover);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // Makes sure the leftover is tried first. Were the running instance first, the lookup would
    // succeed without ever meeting the leftover.
    QCOMPARE(InstanceChannel::candidates(dir.path(), QStringLiteral("Veltrana")).first(), leftover);
    QSignalSpy spy(&running, &InstanceChannel::activationRequested);

    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);

    QCOMPARE(spy.count(), 1);
    // The lookup itself tidies up what a dead process left, even a plain file, but removes nothing
    // that carries the id of a live one.
    QCOMPARE(QFileInfo::exists(leftover), !removed);
}

void InstanceChannelTest::lateListenerIsFoundWithinTheTime()
{
    // The running instance holds its lock a moment before it listens.
    QTemporaryDir dir;
    InstanceChannel late(QStringLiteral("Veltrana"));
    QSignalSpy spy(&late, &InstanceChannel::activationRequested);
    // The timer fires in the event loop that lookUp runs, so the first search finds an empty
    // folder, and the lookup has to search again until the channel appears after 200 ms.
    QTimer::singleShot(200, &late, [&late, &dir] { late.listen(dir.path()); });

    QVERIFY(lookUp(QStringLiteral("Veltrana"), dir.path()) == InstanceChannel::Lookup::Found);

    QCOMPARE(spy.count(), 1);
}

void InstanceChannelTest::lockIsPerName_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("shared");
    QTest::newRow("same name") << "veltrana"
                               << "veltrana" << true;
    // Unlike the channel's titles, the lock's names are told apart by letter case: both spellings
    // can be held at once.
    QTest::newRow("case differs") << "veltrana"
                                  << "Veltrana" << false;
    // An executable's name may take up all of a file name's 255 bytes.
    const QString longName = QString(239, u'k') + u'x';
    QTest::newRow("240 characters") << longName << longName << true;
    QTest::newRow("240 characters, the last one differs")
        << longName << QString(longName).replace(239, 1, u'y') << false;
    const QString umlauts = QString(240, u'\u00e4');
    // 480 bytes are more than a file name can hold, so the name can't serve as a file name as it
    // is.
    QTest::newRow("240 umlauts, 480 bytes") << umlauts << umlauts << true;
    // The first 12 characters of the long name must give a lock of their own; cutting long names
    // down to a prefix would make the two collide.
    QTest::newRow("a prefix of the other") << longName << longName.left(12) << false;
}

void InstanceChannelTest::lockIsPerName()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, shared);
    QTemporaryDir dir;
    {
        const InstanceLock held(first, dir.path());
        QCOMPARE(held.state(), InstanceLock::State::Held);
        // The second lock is taken in the same process while the first is held and must still be
        // turned away. POSIX record locks belong to the process and would let it through.
        const InstanceLock again(second, dir.path());
        QCOMPARE(again.state(),
                 shared ? InstanceLock::State::OtherInstance : InstanceLock::State::Held);
    }
    // Both locks ended with the block above. Getting the name again shows that the destructor
    // releases it and that nothing left in the folder blocks a later start.
    const InstanceLock afterRelease(first, dir.path());
    QCOMPARE(afterRelease.state(), InstanceLock::State::Held);
}

void InstanceChannelTest::lockWithoutRuntimeFolderSaysSo()
{
    // Has to be set up before the lock is made. It also demands the warning: Qt Test fails the
    // test if the announced message does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Only one instance should run"));
    const InstanceLock noRuntimeFolder(QStringLiteral("veltrana"), QString());
    // Without a folder nothing is known about other instances, so the state is neither Held nor
    // OtherInstance, and a caller can decide for itself whether to go on.
    QCOMPARE(noRuntimeFolder.state(), InstanceLock::State::Unavailable);
}

// Provides a QCoreApplication, whose event loop and process id the tests use, without needing a
// display. The generated file included below is needed because the Q_OBJECT class is declared in a
// source file rather than a header.
QTEST_GUILESS_MAIN(InstanceChannelTest)
#include "InstanceChannelTest.moc"
