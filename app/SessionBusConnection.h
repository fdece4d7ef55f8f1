#pragma once

#include <QString>

#include <thread>

// Connects the program to the desktop session's message bus on a thread of its own.
//
// Qt's accessibility bridge connects to that bus when the first control is given a name,
// on the main thread, and waits there: for the bus's answers, or, where no session bus is
// known, for libdbus's attempt to start one, which forks the whole process. Begun as soon as
// the application object exists, the connection is made while the main window is being
// built, and the bridge finds it made: Qt keeps one session bus connection per process, and
// a second asker waits for the first instead of connecting again.
class SessionBusConnection
{
public:
    // Starts only on the platforms whose accessibility bridge uses the session bus (X11 and
    // Wayland), and not when AT_SPI_BUS_ADDRESS names the accessibility bus directly.
    explicit SessionBusConnection(const QString& platformName);
    // Waits for the attempt, so that it never outlives the application object.
    ~SessionBusConnection();

    SessionBusConnection(const SessionBusConnection&) = delete;
    SessionBusConnection& operator=(const SessionBusConnection&) = delete;

    static bool isUsedByAccessibility(const QString& platformName);

    // Returns when the attempt has ended, connected or not; at once when none was started.
    void wait();

private:
    std::thread m_thread;
};
