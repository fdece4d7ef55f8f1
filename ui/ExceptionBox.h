#pragma once

#include <QString>

#include <exception>
#include <utility>

// The application's default exception box for every exception that leaves an event handler:
// the message (with a full stop added when its last character sorts after "."), the
// application title as caption, the stop icon, one OK button; the program then goes on.
class ExceptionBox
{
public:
    static QString messageText(const QString& message);
    static QString messageOf(std::exception_ptr exception);

    // Shows the box for the exception. An exception reported while a box is open gets its box
    // after that one is closed; several follow one another in the order they came.
    static void report(std::exception_ptr exception);

    // Runs f; anything it throws goes to the box instead of into Qt's event code.
    template <class F> static void guard(F&& f)
    {
        try {
            std::forward<F>(f)();
        } catch (...) {
            report(std::current_exception());
        }
    }

    static constexpr const char* objectName = "ExceptionBox";

private:
    static void show(const QString& text);
};
