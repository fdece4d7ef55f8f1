#pragma once

#include <QString>

// Text layout takes time that grows much faster than the length of a line: a description of a
// single 20 MB line held the window for minutes, and one line of 256 Ki characters without
// blanks still holds it for seconds. 1 MiB in lines of 4096 characters is shown in a few tens of
// milliseconds, blanks or none (bench/ui/DescriptionWindowBench.cpp). Descriptions are written
// in lines of 80 columns, and a paragraph on one line stays far below 4096 characters; only
// what is no real description has longer lines, and those are broken before they are shown.
class LongLines
{
public:
    static constexpr qsizetype maximumLength = 4096;

    // The text with line breaks inserted into every line longer than `longest` (at least 2):
    // after the last blank of the piece's second half, or where `longest` is reached when that
    // half holds none, never between the two halves of a surrogate pair. Nothing else changes:
    // a text without such lines is returned as it is, and without the inserted breaks the
    // result is the text.
    static QString broken(const QString& text, qsizetype longest = maximumLength);
};
