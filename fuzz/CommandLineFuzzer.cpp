// The splitter of the disc's command lines: the program and the argument text are parts of the
// line as written, and the arguments survive being quoted and split again.
#include "fuzz/FuzzCheck.h"
#include "launch/CommandLine.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const CommandLine line(text);
    const QString program = line.program();
    const QString argumentText = line.argumentText();

    FUZZ_CHECK(text.endsWith(argumentText));
    FUZZ_CHECK(argumentText.isEmpty() || !isBlank(argumentText.front()));
    qsizetype start = 0;
    while (start < text.size() && isBlank(text.at(start)))
        ++start;
    const QString rest = text.mid(start);
    if (rest.startsWith(u'"')) {
        FUZZ_CHECK(!program.contains(u'"'));
        FUZZ_CHECK(rest.mid(1).startsWith(program));
    } else {
        FUZZ_CHECK(rest.startsWith(program));
        FUZZ_CHECK(!program.contains(u' ') && !program.contains(u'\t'));
    }

    const QStringList arguments = line.arguments();
    for (const QString& argument : arguments)
        FUZZ_CHECK(!argument.contains(u'"'));
    if (!argumentText.contains(u'"')) {
        static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
        FUZZ_CHECK(arguments == argumentText.split(blanks, Qt::SkipEmptyParts));
    }

    // Each argument quoted and the program quoted: split again, both come back unchanged.
    QStringList quoted;
    for (const QString& argument : arguments)
        quoted.append(u'"' + argument + u'"');
    if (!program.contains(u'"')) {
        const CommandLine again(u'"' + program + QStringLiteral("\" ") +
                                quoted.join(QLatin1Char(' ')));
        FUZZ_CHECK(again.program() == program);
        FUZZ_CHECK(again.arguments() == arguments);
    }
    return 0;
}
