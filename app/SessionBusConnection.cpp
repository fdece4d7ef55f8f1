/*
 * Starts at most one thread in the constructor to make the session bus connection, and joins it in
 * wait(), which the destructor also calls.
 */
#include "app/SessionBusConnection.h"

#include <QDBusConnection>

#include <cstdlib>
#include <system_error>

SessionBusConnection::SessionBusConnection(const QString& platformName)
{
    if (!isUsedByAccessibility(platformName))
        return;
    try {
        // The answer is dropped: the call itself makes the connection Qt keeps.
        m_thread = std::thread([] { (void)QDBusConnection::sessionBus().isConnected(); });
    } catch (const std::system_error&) {
        // No thread to spare: the bridge connects by itself, as it would have.
    }
}

SessionBusConnection::~SessionBusConnection()
{
    wait();
}

bool SessionBusConnection::isUsedByAccessibility(const QString& platformName)
{
    const char* accessibilityBus = std::getenv("AT_SPI_BUS_ADDRESS");
    // Set but empty counts as unset.
    if (accessibilityBus != nullptr && *accessibilityBus != '\0')
        return false;
    // Prefixes, so "wayland-egl" matches too.
    return platformName.startsWith(QLatin1String("xcb")) ||
           platformName.startsWith(QLatin1String("wayland"));
}

void SessionBusConnection::wait()
{
    // False when no thread started or an earlier wait() joined it; join() would then throw.
    if (m_thread.joinable())
        m_thread.join();
}
