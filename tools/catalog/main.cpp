// veltrana-catalog: for people who put a disc together and for scripted checks. It opens
// DIR/programm.DBF (or the one at the root of a disc image) through the same table as the
// program and says why when that fails, and makes one from the table that its --dump prints.
#include "catalog/CatalogError.h"
#include "catalog/CatalogTable.h"
#include "catalog/FilterBuilder.h"
#include "disc/DiscFile.h"
#include "disc/ExtractionCache.h"
#include "disc/ImageVolume.h"
#include "tools/catalog/CreateCodePage.h"
#include "tools/catalog/CreateCommand.h"
#include "tools/catalog/StoredText.h"
#include "tools/catalog/ViewPrinter.h"

#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

enum ExitCode {
    Success = 0,
    NotFound = 1,
    Failure = 2,
    Usage = 64,
};

const char usageText[] =
    "usage: veltrana-catalog DIR|IMAGE\n"
    "       veltrana-catalog --dump [--filter TEXT] DIR|IMAGE\n"
    "       veltrana-catalog --find KEY [--whole] [--case] [--filter TEXT] DIR|IMAGE\n"
    "       veltrana-catalog --create DIR [--code-page cp437|cp850|cp1252] [--force] [FILE]\n";

const char helpText[] =
    "\n"
    "Opens DIR/programm.DBF as the program does and says why when that fails, or makes\n"
    "one from a table (--create). IMAGE is a disc image (.iso, or .bin with its .cue,\n"
    "either given), read without mounting; its catalog is the one at its root.\n"
    "  DIR            the file, its record count, code page and entries per tab\n"
    "  --dump         every record of the view, one per line, columns separated by tabs\n"
    "  --find KEY     the first record of the view whose NAME begins with KEY, with its\n"
    "                 position; exit status 1 when there is none\n"
    "  --whole        KEY must be the whole NAME\n"
    "  --case         letter case counts\n"
    "  --filter TEXT  the view's filter text instead of the first tab's (\"\" for none)\n"
    "  --create DIR   writes DIR/programm.DBF (dBASE III+) from FILE or standard input:\n"
    "                 one record a line as --dump prints it, ten values, no header line;\n"
    "                 a line that cannot be stored is named with its column and nothing\n"
    "                 is written\n"
    "  --code-page CP the new catalog's code page: cp437, cp850 (the default) or cp1252\n"
    "  --force        --create replaces a catalog that is already there\n"
    "  --help, --version\n"
    "Control characters in values are printed as \\t, \\n, \\r, \\\\ and \\xHH; --create\n"
    "reads the same escapes.\n"
    "Exit status: 0 done, 1 not found, 2 the catalog does not open, 64 usage.\n"
    "  (--create: 2 a line refused, a catalog already there or the file not written.)\n"
    "Example: every record of a disc's catalog, edited, as a new catalog:\n"
    "  veltrana-catalog --dump --filter \"\" /media/cdrom > katalog.txt\n"
    "  editor katalog.txt\n"
    "  veltrana-catalog --create disc --code-page cp850 katalog.txt\n";

enum class Mode { Summary, Dump, Find, Create };

struct Request
{
    Mode mode = Mode::Summary;
    QString directory;
    CreateRequest create;
    std::optional<QString> filter;
    QString key;
    bool whole = false;
    bool caseSensitive = false;
};

// The four forms on top of Qt's parser, which knows "--" and option values; the usage text
// stays the one scripts have always matched. Returns nothing when the command line is not one
// of the four forms.
std::optional<Request> parseArguments(QCommandLineParser& parser, const QStringList& args)
{
    const QCommandLineOption dump(QStringLiteral("dump"));
    const QCommandLineOption find(QStringLiteral("find"), QString(), QStringLiteral("KEY"));
    const QCommandLineOption filter(QStringLiteral("filter"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption whole(QStringLiteral("whole"));
    const QCommandLineOption caseSensitive(QStringLiteral("case"));
    const QCommandLineOption create(QStringLiteral("create"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption codePage(QStringLiteral("code-page"), QString(), QStringLiteral("CP"));
    const QCommandLineOption force(QStringLiteral("force"));
    parser.addOptions({dump, find, filter, whole, caseSensitive, create, codePage, force});
    if (!parser.parse(QStringList{QStringLiteral("veltrana-catalog")} + args))
        return std::nullopt;

    const QStringList creates = parser.values(create);
    const QStringList codePages = parser.values(codePage);
    if (!creates.isEmpty()) {
        // A FILE, not a DIR, is the positional argument here, and no option of the others.
        const QStringList inputs = parser.positionalArguments();
        if (creates.size() > 1 || codePages.size() > 1 || inputs.size() > 1 || parser.isSet(dump) ||
            parser.isSet(find) || parser.isSet(filter) || parser.isSet(whole) ||
            parser.isSet(caseSensitive))
            return std::nullopt;
        Request request;
        request.mode = Mode::Create;
        request.create.directory = creates.first();
        if (!inputs.isEmpty())
            request.create.input = inputs.first();
        if (!codePages.isEmpty()) {
            const std::optional<CreateCodePage> page = createCodePageNamed(codePages.first());
            if (!page)
                return std::nullopt;
            request.create.codePage = *page;
        }
        if (parser.isSet(force))
            request.create.existing = CatalogFileWriter::Existing::Replace;
        return request;
    }
    if (!codePages.isEmpty() || parser.isSet(force))
        return std::nullopt;

    const QStringList directories = parser.positionalArguments();
    const QStringList keys = parser.values(find);
    const QStringList filters = parser.values(filter);
    if (directories.size() != 1 || keys.size() > 1 || filters.size() > 1)
        return std::nullopt;

    Request request;
    request.directory = directories.first();
    if (parser.isSet(dump) && parser.isSet(find))
        return std::nullopt;
    if (parser.isSet(dump))
        request.mode = Mode::Dump;
    if (parser.isSet(find)) {
        request.mode = Mode::Find;
        request.key = keys.first();
    }
    if (!filters.isEmpty())
        request.filter = filters.first();
    request.whole = parser.isSet(whole);
    request.caseSensitive = parser.isSet(caseSensitive);
    if (request.mode != Mode::Find && (request.whole || request.caseSensitive))
        return std::nullopt;
    if (request.mode == Mode::Summary && request.filter)
        return std::nullopt;
    return request;
}

void appendRecord(QByteArray& out, const CatalogTable& table, const StoredText& texts, int position)
{
    std::string text;
    for (int i = 0; i < catalogColumnCount; ++i) {
        const auto column = static_cast<CatalogColumn>(i);
        if (i > 0)
            out += '\t';
        switch (table.field(column).kind()) {
        case CatalogField::Kind::Text:
            texts.append(text, table.storedBytes(position, column));
            out.append(text.data(), static_cast<qsizetype>(text.size()));
            text.clear();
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
    out += "code page: " + codePageLabel(table.codePageName()).toUtf8() + '\n';
    const char* const tabs[] = {"Anwendungen", "Spiele", "Viren-Utilties", "Top 10", "Sonstiges"};
    for (int tab = 0; tab < 5; ++tab) {
        FilterState state;
        state.tabIndex = tab;
        table.setFilter(buildFilterText(state));
        out += QByteArray(tabs[tab]) + ": " + QByteArray::number(table.viewCount()) + '\n';
    }
    write(stdout, out);
}

int run(const Request& request)
{
    if (request.mode == Mode::Create)
        return createCatalog(request.create) ? Success : Failure;

    CatalogTable table;
    table.setDatabaseName(request.directory);
    const QFileInfo given(request.directory);
    std::shared_ptr<ImageVolume> image;
    // Anything that exists but is no folder is taken as an image, so that a FIFO or a device
    // is named for what it is rather than as a folder without a catalog.
    if (given.exists() && !given.isDir() && !ImageVolume::isImageName(request.directory)) {
        std::fprintf(stderr, "veltrana-catalog: %s: %s\n", request.directory.toUtf8().constData(),
                     given.isFile() ? "not a folder, nor an image (.iso, .bin, .cue)"
                                    : "not a plain file");
        return Failure;
    }
    if (given.exists() && !given.isDir()) {
        // Only the catalog is read: nothing is extracted into the cache.
        image = ImageVolume::open(request.directory, ExtractionCache::defaultRoot());
        if (!image->errorString().isEmpty()) {
            std::fprintf(stderr, "veltrana-catalog: %s: %s\n",
                         request.directory.toUtf8().constData(),
                         image->errorString().toUtf8().constData());
            return Failure;
        }
        table.setSourceOpener([image](const QString& tableName) {
            ByteSource source;
            source.name = image->nominalPath({tableName});
            std::shared_ptr<const DiscFile> file = image->open({tableName});
            if (file) {
                source.size = file->size();
                source.read = [file](char* into, qint64 size, qint64 offset) {
                    return file->read(into, size, offset);
                };
            }
            return source;
        });
    }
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
        try {
            printView(table, stdout);
        } catch (const CatalogError& e) {
            std::fflush(stdout);
            std::fprintf(stderr, "veltrana-catalog: %s\n", e.what());
            return Failure;
        }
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
        appendRecord(out, table, StoredText(*table.codePage()), table.position());
        write(stdout, out);
        return Success;
    }
    case Mode::Create:
        break; // handled above
    }
    return Failure;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltrana-catalog"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRANA_VERSION));
    const QStringList args = QCoreApplication::arguments().mid(1);

    if (args.size() == 1 &&
        (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h"))) {
        std::fputs(usageText, stdout);
        std::fputs(helpText, stdout);
        return Success;
    }
    if (args.size() == 1 && args.first() == QLatin1String("--version")) {
        std::printf("veltrana-catalog %s\n", VELTRANA_VERSION);
        return Success;
    }
    QCommandLineParser parser;
    const std::optional<Request> request = parseArguments(parser, args);
    if (!request) {
        std::fputs(usageText, stderr);
        return Usage;
    }
    return run(*request);
}
