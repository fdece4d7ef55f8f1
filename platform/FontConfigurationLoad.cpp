#include "platform/FontConfigurationLoad.h"

#include <fontconfig/fontconfig.h>
#include <system_error>

FontConfigurationLoad::FontConfigurationLoad()
{
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to spare: Qt reads the configuration itself when it first needs it.
    }
}

FontConfigurationLoad::~FontConfigurationLoad()
{
    wait();
}

void FontConfigurationLoad::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
