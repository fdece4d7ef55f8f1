#include "tools/catalog/CreateCommand.h"

#include "catalog/CodePage.h"
#include "tools/catalog/StoredColumn.h"
#include "tools/catalog/TableLineEncoder.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// Refusals printed before the rest are only counted, so that a file that is no table at all
// does not flood the terminal.
constexpr int shownRefusals = 20;
// A line of the table is a few KiB at most; one without a newline in this much is none.
constexpr size_t bufferBytes = 1 << 20;

void printError(const QString& text)
{
    std::fprintf(stderr, "veltrana-catalog: %s\n", text.toUtf8().constData());
}

// Reads the input in large blocks and hands out its lines without their newline (LF or CR LF); a
// failure to read names the input and the line it stopped at.
class LineSource
{
public:
    // Standard input for an empty name or "-"; throws std::runtime_error when the file does
    // not open.
    explicit LineSource(const QString& input)
        : m_data(bufferBytes)
    {
        if (input.isEmpty() || input == QLatin1String("-")) {
            m_name = QStringLiteral("stdin");
            return;
        }
        m_name = input;
        m_fd = ::open(QFile::encodeName(input).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            throw std::runtime_error(
                (m_name + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)))
                    .toStdString());
    }

    ~LineSource()
    {
        if (m_fd > 0)
            ::close(m_fd);
    }

    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    QString name() const { return m_name; }
    qint64 lineNumber() const { return m_lineNumber; }

    // False at the end of the input.
    bool next(std::string_view& line)
    {
        for (;;) {
            const char* start = m_data.data() + m_begin;
            const auto* newline =
                static_cast<const char*>(std::memchr(start, '\n', m_end - m_begin));
            if (newline) {
                const auto length = static_cast<size_t>(newline - start);
                m_begin += length + 1;
                ++m_lineNumber;
                // A table saved by a Windows editor ends its lines with CR LF; the CR is no
                // part of the last value, which --dump would have printed as \r.
                line = std::string_view(start, length);
                if (line.ends_with('\r'))
                    line.remove_suffix(1);
                return true;
            }
            if (m_atEnd) {
                if (m_begin == m_end)
                    return false;
                line = std::string_view(start, m_end - m_begin); // the last line, unterminated
                m_begin = m_end;
                ++m_lineNumber;
                return true;
            }
            std::memmove(m_data.data(), start, m_end - m_begin);
            m_end -= m_begin;
            m_begin = 0;
            if (m_end == m_data.size())
                fail(QStringLiteral("a line longer than 1 MiB: this is no table of catalog "
                                    "records"));
            const ssize_t got = ::read(m_fd, m_data.data() + m_end, m_data.size() - m_end);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                fail(QString::fromLocal8Bit(std::strerror(errno)));
            m_atEnd = got == 0;
            m_end += static_cast<size_t>(got);
        }
    }

private:
    [[noreturn]] void fail(const QString& reason) const
    {
        throw std::runtime_error(QStringLiteral("%1:%2: %3")
                                     .arg(m_name)
                                     .arg(m_lineNumber + 1)
                                     .arg(reason)
                                     .toStdString());
    }

    QString m_name;
    int m_fd = 0;
    std::vector<char> m_data;
    size_t m_begin = 0;
    size_t m_end = 0;
    qint64 m_lineNumber = 0;
    bool m_atEnd = false;
};

} // namespace

bool createCatalog(const CreateRequest& request)
{
    try {
        const TableLineEncoder encoder(CodePage::fromName(request.codePage.iconvName),
                                       QLatin1String(request.codePage.label));
        CatalogFileWriter writer(request.directory, request.codePage.languageDriver,
                                 request.existing);
        writer.begin();
        LineSource source(request.input);
        std::array<char, storedRecordLength> record{};
        std::string_view line;
        qint64 refused = 0;
        while (source.next(line)) {
            const std::optional<TableLineEncoder::Refusal> refusal =
                encoder.encode(line, record.data());
            if (!refusal) {
                if (refused == 0)
                    writer.append(record.data());
                continue;
            }
            if (++refused > shownRefusals)
                continue;
            const QString column =
                refusal->column <= catalogColumnCount
                    ? QStringLiteral("column %1 (%2)")
                          .arg(refusal->column)
                          .arg(QLatin1String(
                              storedColumns[static_cast<size_t>(refusal->column - 1)].name))
                    : QStringLiteral("column %1").arg(refusal->column);
            printError(QStringLiteral("%1:%2: %3: %4")
                           .arg(source.name())
                           .arg(source.lineNumber())
                           .arg(column, refusal->reason));
        }
        if (refused > 0) {
            if (refused > shownRefusals)
                printError(QStringLiteral("%1 more lines refused").arg(refused - shownRefusals));
            printError(QStringLiteral("%1 of %2 lines refused; no catalog written")
                           .arg(refused)
                           .arg(source.lineNumber()));
            return false;
        }
        writer.commit();
        return true;
    } catch (const std::exception& e) {
        // CatalogError (a code page iconv lacks), the input's and the writer's failures alike;
        // the writer has removed its temporary file by now.
        printError(QString::fromUtf8(e.what()));
        return false;
    }
}
