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

// The language driver bytes that dBASE itself and the common readers (GDAL, shapelib,
// dbfread, python-dbf) all read as these code pages; 0x57, which GDAL reads as ISO-8859-1,
// is not used for cp1252.
constexpr CreateCodePage createCodePages[] = {
    {"cp437", "CP437", 0x01},
    {"cp850", "CP850", 0x02},
    {"cp1252", "WINDOWS-1252", 0x03},
};

// Refusals printed before the rest are only counted, so that a file that is no table at all
// does not flood the terminal.
constexpr int shownRefusals = 20;
// A line of the table is a few KiB at most; one without a newline in this much is none.
constexpr size_t bufferBytes = 1 << 20;

void printError(const QString& text)
{
    std::fprintf(stderr, "veltrana-catalog: %s\n", text.toUtf8().constData());
}

// Reads the input in large blocks and hands out its lines without their newline.
class LineSource
{
public:
    explicit LineSource(int fd)
        : m_fd(fd)
        , m_data(bufferBytes)
    {}

    // False at the end of the input; throws std::runtime_error when it cannot be read.
    bool next(std::string_view& line)
    {
        for (;;) {
            const char* start = m_data.data() + m_begin;
            const auto* newline =
                static_cast<const char*>(std::memchr(start, '\n', m_end - m_begin));
            if (newline) {
                line = std::string_view(start, static_cast<size_t>(newline - start));
                m_begin += line.size() + 1;
                return true;
            }
            if (m_atEnd) {
                if (m_begin == m_end)
                    return false;
                line = std::string_view(start, m_end - m_begin); // the last line, unterminated
                m_begin = m_end;
                return true;
            }
            std::memmove(m_data.data(), start, m_end - m_begin);
            m_end -= m_begin;
            m_begin = 0;
            if (m_end == m_data.size())
                throw std::runtime_error("a line longer than 1 MiB: this is no table of catalog "
                                         "records");
            const ssize_t got = ::read(m_fd, m_data.data() + m_end, m_data.size() - m_end);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw std::runtime_error(std::strerror(errno));
            m_atEnd = got == 0;
            m_end += static_cast<size_t>(got);
        }
    }

private:
    int m_fd;
    std::vector<char> m_data;
    size_t m_begin = 0;
    size_t m_end = 0;
    bool m_atEnd = false;
};

} // namespace

std::optional<CreateCodePage> createCodePageNamed(const QString& label)
{
    for (const CreateCodePage& page : createCodePages) {
        if (label.compare(QLatin1String(page.label), Qt::CaseInsensitive) == 0)
            return page;
    }
    return std::nullopt;
}

CreateCodePage defaultCreateCodePage()
{
    return createCodePages[1];
}

bool createCatalog(const CreateRequest& request)
{
    const bool fromStdin = request.input.isEmpty() || request.input == QLatin1String("-");
    const QString inputName = fromStdin ? QStringLiteral("stdin") : request.input;
    try {
        const TableLineEncoder encoder(CodePage::fromName(request.codePage.iconvName),
                                       QLatin1String(request.codePage.label));
        CatalogFileWriter writer(request.directory, request.codePage.languageDriver,
                                 request.existing);
        writer.begin();

        int fd = 0;
        if (!fromStdin) {
            fd = ::open(QFile::encodeName(request.input).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                throw std::runtime_error(
                    (inputName + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno)))
                        .toStdString());
        }
        LineSource source(fd);
        std::array<char, storedRecordLength> record{};
        std::string_view line;
        qint64 lineNumber = 0;
        qint64 refused = 0;
        try {
            while (source.next(line)) {
                ++lineNumber;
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
                               .arg(inputName)
                               .arg(lineNumber)
                               .arg(column, refusal->reason));
            }
        } catch (const std::runtime_error& e) {
            if (fd > 0)
                ::close(fd);
            throw std::runtime_error((QStringLiteral("%1:%2: ").arg(inputName).arg(lineNumber + 1) +
                                      QString::fromUtf8(e.what()))
                                         .toStdString());
        }
        if (fd > 0)
            ::close(fd);
        if (refused > 0) {
            if (refused > shownRefusals)
                printError(QStringLiteral("%1 more lines refused").arg(refused - shownRefusals));
            printError(QStringLiteral("%1 of %2 lines refused; no catalog written")
                           .arg(refused)
                           .arg(lineNumber));
            return false;
        }
        writer.commit();
        return true;
    } catch (const std::exception& e) {
        // CatalogError (a code page iconv lacks) and the writer's failures alike.
        printError(QString::fromUtf8(e.what()));
        return false;
    }
}
