#pragma once

#include <QString>

#include <stdexcept>

// A picture file that was read but cannot be shown; the message is the decoder's own.
class InvalidGraphicError : public std::runtime_error
{
public:
    explicit InvalidGraphicError(const QString& message)
        : std::runtime_error(message.toStdString())
    {}
};
