// veltrana-catalog: for people who put a disc together and for scripted checks. It opens
// DIR/programm.DBF through the same table as the program and says why when that fails.
#include "catalog/CatalogError.h"
#include "catalog/CatalogTable.h"
#include "catalog/FilterBuilder.h"
#include "tools/catalog/TerminalText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

enum ExitCode {
    Success = 0,
    NotFound = 1,
    Failure = 2,
    Usage = 64,
};

const char usageText[] =
    "usage: veltrana-catalog DIR\n"
    "       veltrana-catalog --dump [--filter TEXT] DIR\n"
    "       veltrana-catalog --find KEY [--whole] [--case] [--filter TEXT] DIR\n";

enum class Mode { Summary, Dump, Find };

struct Request
{
    Mode mode = Mode::Summary;
    QString directory;
    std::optional<QString> filter;
    QString key;
    bool whole = false;
    bool caseSensitive = false;
};

// Returns nothing when the command line is not one of the three forms.
std::optional<Request> parseArguments(const QStringList& args)
{
    Request request;
    bool haveDirectory = false;
    bool modeSet = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args.at(++i);
        };
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && arg == QLatin1String("--dump")) {
            if (modeSet)
                return std::nullopt;
            request.mode = Mode::Dump;
            modeSet = true;
        } else if (!optionsEnded && arg == QLatin1String("--find")) {
            const std::optional<QString> key = value();
            if (modeSet || !key)
                return std::nullopt;
            request.mode = Mode::Find;
            request.key = *key;
            modeSet = true;
        } else if (!optionsEnded && arg == QLatin1String("--filter")) {
            const std::optional<QString> text = value();
            if (!text || request.filter)
                return std::nullopt;
            request.filter = *text;
        } else if (!optionsEnded && arg == QLatin1String("--whole")) {
            request.whole = true;
        } else if (!optionsEnded && arg == QLatin1String("--case")) {
            request.caseSensitive = true;
        } else if (!optionsEnded && arg.startsWith(u'-') && arg.size() > 1) {
            return std::nullopt;
        } else {
            if (haveDirectory)
                return std::nullopt;
            request.directory = arg;
            haveDirectory = true;
        }
    }
    if (!haveDirectory)
        return std::nullopt;
    if (request.mode != Mode::Find && (request.whole || request.caseSensitive))
        return std::nullopt;
    if (request.mode == Mode::Summary && request.filter)
        return std::nullopt;
    return request;
}

void appendRecord(QByteArray& out, const CatalogTable& table, int position)
{
    for (int i = 0; i < catalogColumnCount; ++i) {
        const auto column = static_cast<CatalogColumn>(i);
        if (i > 0)
            out += '\t';
        switch (table.field(column).kind()) {
        case CatalogField::Kind::Text:
            out += terminalText(table.text(position, column));
            break;
        case CatalogField::Kind::SmallInt:
            out += QByteArray::number(table.integer(position, column));
            break;
        case CatalogField::Kind::Boolean:
            out += table.boolean(position, column) ? 'T' : 'F';
            break;
        }
    }
    out += '\n';
}

void write(FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

void printSummary(CatalogTable& table)
{
    QByteArray out;
    out += "file: " + table.filePath().toUtf8() + '\n';
    out += "records: " + QByteArray::number(table.recordCount()) + '\n';
    out += "code page: " + table.codePageName().toUtf8() + '\n';
    const char* const tabs[] = {"Anwendungen", "Spiele", "Viren-Utilties", "Top 10", "Sonstiges"};
    for (int tab = 0; tab < 5; ++tab) {
        FilterState state;
        state.tabIndex = tab;
        table.setFilter(buildFilterText(state));
        out += QByteArray(tabs[tab]) + ": " + QByteArray::number(table.viewCount()) + '\n';
    }
    write(stdout, out);
}

void printView(const CatalogTable& table)
{
    QByteArray out;
    for (int position = 0; position < table.viewCount(); ++position) {
        appendRecord(out, table, position);
        if (out.size() > (1 << 20)) {
            write(stdout, out);
            out.clear();
        }
    }
    write(stdout, out);
}

int run(const Request& request)
{
    CatalogTable table;
    table.setDatabaseName(request.directory);
    try {
        // The filter is set before opening, so the file is read once under it.
        if (request.filter)
            table.setFilter(*request.filter);
        table.open();
    } catch (const CatalogError& e) {
        std::fprintf(stderr, "veltrana-catalog: %s\n", e.what());
        return Failure;
    }
    for (const QString& warning : table.warnings())
        std::fprintf(stderr, "veltrana-catalog: warning: %s\n", warning.toUtf8().constData());

    switch (request.mode) {
    case Mode::Summary:
        printSummary(table);
        return Success;
    case Mode::Dump:
        printView(table);
        return Success;
    case Mode::Find: {
        CatalogTable::LocateOptions options;
        if (!request.whole)
            options |= CatalogTable::LocateOption::PartialKey;
        if (!request.caseSensitive)
            options |= CatalogTable::LocateOption::CaseInsensitive;
        if (!table.locate(QStringLiteral("NAME"), request.key, options))
            return NotFound;
        QByteArray out = QByteArray::number(table.position() + 1) + '\t';
        appendRecord(out, table, table.position());
        write(stdout, out);
        return Success;
    }
    }
    return Failure;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.size() == 1 &&
        (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))) {
        std::fputs(usageText, stdout);
        return Success;
    }
    const std::optional<Request> request = parseArguments(args);
    if (!request) {
        std::fputs(usageText, stderr);
        return Usage;
    }
    return run(*request);
}
