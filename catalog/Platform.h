#pragma once

#include <optional>

// The system an entry was written for, as its SYSTEM column holds it. The catalog knows three;
// a blank SYSTEM reads 0, and other codes (an OS/2 program's 7) name none of them.
enum class Platform {
    Dos = 1,
    Windows31 = 2,
    Windows95 = 3,
};

// The platform a SYSTEM value names, if any.
constexpr std::optional<Platform> platformOf(int system)
{
    switch (system) {
    case static_cast<int>(Platform::Dos):
    case static_cast<int>(Platform::Windows31):
    case static_cast<int>(Platform::Windows95):
        return static_cast<Platform>(system);
    default:
        return std::nullopt;
    }
}
