/*
 * Registers a negative lookahead, which matches a warning unless its whole text is an exempted
 * note.
 */
#include "tests/support/UnexpectedWarnings.h"

#include <QRegularExpression>
#include <QTest>

void failOnUnexpectedWarnings()
{
    static const QRegularExpression unexpected(
        QStringLiteral(R"(^(?!This plugin does not support (\w+\(\)|grabbing the \w+)$))"));
    QTest::failOnWarning(unexpected);
}
