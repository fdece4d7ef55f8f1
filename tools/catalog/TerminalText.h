#pragma once

#include <QByteArray>
#include <QStringView>

// A value as UTF-8 that is safe to print on a terminal, one record per line and one value per
// tab-separated column: every control character is written as visible text, so that a
// catalog's bytes can neither break the columns nor drive the terminal (ESC sequences set the
// title, clear the screen or write the clipboard). Tab, newline and carriage return become
// \t, \n and \r, a backslash \\, and every other C0 character, DEL and every C1 character
// (U+0080 to U+009F) \xHH with its code in two lower-case hex digits.
QByteArray terminalText(QStringView value);
