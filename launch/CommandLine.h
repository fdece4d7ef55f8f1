#pragma once

#include <QString>
#include <QStringList>

// A command line in the disc's notation, split the way the old system's program starter
// splits it: the program is the first token, in double quotes or up to the first blank;
// the rest (after the blanks that follow it) is the argument text.
class CommandLine
{
public:
    explicit CommandLine(const QString& text);

    QString program() const { return m_program; }
    QString argumentText() const { return m_argumentText; }

    // The argument text as separate arguments: blanks separate, double quotes group.
    QStringList arguments() const;

private:
    QString m_program;
    QString m_argumentText;
};
