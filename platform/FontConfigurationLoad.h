#pragma once

#include <thread>

// Reads the desktop's font configuration (fontconfig: its configuration files and font caches)
// on a thread of its own. That takes a few milliseconds, and Qt does it on the first text
// measurement, which the main window makes before it first shows. Started before the
// application object, it runs while the application loads its plugins and connects to the
// display, so Qt then finds the configuration ready.
//
// Fontconfig makes its configuration once per process and keeps it; a reader that comes
// first simply does the work itself, so nothing waits on this thread but wait() and the
// destructor.
class FontConfigurationLoad
{
public:
    FontConfigurationLoad();
    // Waits for the load, so that it never runs past the application that uses the fonts.
    ~FontConfigurationLoad();

    FontConfigurationLoad(const FontConfigurationLoad&) = delete;
    FontConfigurationLoad& operator=(const FontConfigurationLoad&) = delete;

    // Returns when the configuration has been read (or could not be: Qt then reports that as
    // it would have without this load). Further calls return at once.
    void wait();

private:
    std::thread m_thread;
};
