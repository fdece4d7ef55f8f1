// veltrana-catalog: for people who put a disc together and for scripted checks. It opens
// DIR/programm.DBF (or the one at the root of a disc image) through the same table as the
// program and says why when that fails, and makes one from the table that its --dump prints.
#include "catalog/CatalogError.h"
#include "catalog/CatalogTable.h"
#include "catalog/FilterBuilder.h"
#include "collection/DiscCatalog.h"
#include "collection/IndexLocation.h"
#include "disc/ExtractionCache.h"
#include "tools/catalog/CreateCodePage.h"
#include "tools/catalog/CreateCommand.h"
#include "tools/catalog/IndexCommand.h"
#include "tools/catalog/SearchCommand.h"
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

// The exit status of the process. run() returns these itself except for --index and --search,
// where it passes on the number their command returns.
enum ExitCode {
    Success = 0,
    NotFound = 1,
    Failure = 2,
    Usage = 64,
};

// Printed to stdout in front of helpText for --help, and alone to stderr when the command line is
// refused.
const char usageText[] =
    "usage: veltrana-catalog DIR|IMAGE\n"
    "       veltrana-catalog --dump [--filter TEXT] DIR|IMAGE\n"
    "       veltrana-catalog --find KEY [--whole] [--case] [--filter TEXT] DIR|IMAGE\n"
    "       veltrana-catalog --create DIR [--code-page cp437|cp850|cp1252] [--force] [FILE]\n"
    "       veltrana-catalog --index COLLECTION\n"
    "       veltrana-catalog --search TEXT [--collection COLLECTION] [--filter TEXT] [--limit N]\n";

// Starts with an empty line because it follows usageText directly. It repeats the numbers of
// ExitCode and the rules parseArguments enforces, so a change to either has to be made here as
// well.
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
    "  --index COLLECTION  indexes every disc below the folder COLLECTION (.iso, .cue,\n"
    "                 folders holding a catalog) for --search; a second run reads only\n"
    "                 the discs that changed. The index is kept in\n"
    "                 $XDG_CACHE_HOME/veltrana/collections\n"
    "  --search TEXT  entries whose NAME, AUTOR or BESCHR hold TEXT (letter case, accents\n"
    "                 and the spelling of umlauts aside; one or two letters: NAME begins\n"
    "                 with them), in every indexed collection or in --collection's, one a\n"
    "                 line: disc, NAME, VERSION, AUTOR, platform, category; --filter\n"
    "                 narrows them (no SETUP), --limit N prints the first N (50)\n"
    "  --help, --version\n"
    "Control characters in values are printed as \\t, \\n, \\r, \\\\ and \\xHH; --create\n"
    "reads the same escapes.\n"
    "Exit status: 0 done, 1 not found, 2 the catalog does not open, 64 usage.\n"
    "  (--create: 2 a line refused, a catalog already there or the file not written.)\n"
    "Example: every record of a disc's catalog, edited, as a new catalog:\n"
    "  veltrana-catalog --dump --filter \"\" /media/cdrom > katalog.txt\n"
    "  editor katalog.txt\n"
    "  veltrana-catalog --create disc --code-page cp850 katalog.txt\n";

enum class Mode { Summary, Dump, Find, Create, Index, Search };

// One accepted command line. The mode decides which fields count: create for Create, search for
// Search, and directory for the others, where Index keeps its collection folder in it. Dump and
// Find also use filter, and Find alone uses key, whole and caseSensitive.
struct Request
{
    Mode mode = Mode::Summary;
    QString directory;
    CreateRequest create;
    SearchRequest search;
    // Unset means that --filter was not given; set but empty means --filter "", which asks for no
    // filter. The two must stay distinct on the way to DiscCatalog::open.
    std::optional<QString> filter;
    QString key;
    bool whole = false;
    bool caseSensitive = false;
};

// Holds references to options that are local to parseArguments, so it must not be kept beyond that
// call. The struct lets parseCollectionArguments ask the parser with the same option objects that
// were added to it.
struct CollectionOptions
{
    const QCommandLineOption& index;
    const QCommandLineOption& search;
    const QCommandLineOption& collection;
    const QCommandLineOption& limit;
    const QCommandLineOption& filter;
};

// --index COLLECTION alone, or --search TEXT with --collection, --filter and --limit at most
// once each; nothing else.
std::optional<Request> parseCollectionArguments(const QCommandLineParser& parser,
                                                const CollectionOptions& options)
{
    const QStringList known{QStringLiteral("index"), QStringLiteral("search"),
                            QStringLiteral("collection"), QStringLiteral("limit"),
                            QStringLiteral("filter")};
    // Looks at the options that were given, not at those the parser knows: --search x --dump
    // parses without error and is refused here because of dump.
    for (const QString& name : parser.optionNames()) {
        if (!known.contains(name))
            return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty())
        return std::nullopt;
    Request request;
    const QStringList indexes = parser.values(options.index);
    if (!indexes.isEmpty()) {
        // --index takes nothing beside it, not even the options known to this function: --index a
        // --limit 5 gives two option names and is refused.
        if (indexes.size() > 1 || parser.optionNames().size() > 1)
            return std::nullopt;
        request.mode = Mode::Index;
        request.directory = indexes.first();
        return request;
    }
    const QStringList texts = parser.values(options.search);
    const QStringList collections = parser.values(options.collection);
    const QStringList limits = parser.values(options.limit);
    const QStringList filters = parser.values(options.filter);
    // Exactly one --search is needed from here on. This also refuses --collection or --limit on
    // their own, since parseArguments sends a line here for either of them even without --search.
    if (texts.size() != 1 || collections.size() > 1 || limits.size() > 1 || filters.size() > 1)
        return std::nullopt;
    request.mode = Mode::Search;
    request.search.text = texts.first();
    if (!collections.isEmpty())
        request.search.collectionFolder = collections.first();
    if (!filters.isEmpty())
        request.search.filter = filters.first();
    if (!limits.isEmpty()) {
        bool number = false;
        // toInt clears number for text such as "ten" and for a value beyond int. 0 and -3 do
        // convert and are caught by the test for less than 1. Without --limit the default of
        // SearchRequest stays.
        request.search.limit = limits.first().toInt(&number);
        if (!number || request.search.limit < 1)
            return std::nullopt;
    }
    return request;
}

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
    const QCommandLineOption index(QStringLiteral("index"), QString(),
                                   QStringLiteral("COLLECTION"));
    const QCommandLineOption search(QStringLiteral("search"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption collection(QStringLiteral("collection"), QString(),
                                        QStringLiteral("COLLECTION"));
    const QCommandLineOption limit(QStringLiteral("limit"), QString(), QStringLiteral("N"));
    parser.addOptions({dump, find, filter, whole, caseSensitive, create, codePage, force, index,
                       search, collection, limit});
    // parse() only reports an error, whereas process() would print Qt's own message and exit;
    // main() can so print the usage text and return 64. The name is put in front because the
    // parser skips the first element as the program's, and main() has already removed the real
    // one.
    if (!parser.parse(QStringList{QStringLiteral("veltrana-catalog")} + args))
        return std::nullopt;
    // These four options settle the form before the others are looked at. --filter is not among
    // them because --dump and --find take it too, so on its own it must not lead here.
    if (parser.isSet(index) || parser.isSet(search) || parser.isSet(collection) ||
        parser.isSet(limit))
        return parseCollectionArguments(parser, {index, search, collection, limit, filter});

    const QStringList creates = parser.values(create);
    const QStringList codePages = parser.values(codePage);
    if (!creates.isEmpty()) {
        // A FILE, not a DIR, is the positional argument here, and no option of the others.
        const QStringList inputs = parser.positionalArguments();
        // The directory is the value of --create itself, so --create disc list.txt leaves one
        // positional argument, the input. With none, create.input keeps its default.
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
            // A name that createCodePageNamed does not know refuses the whole line, so a misspelt
            // code page never falls back to the default one.
            const std::optional<CreateCodePage> page = createCodePageNamed(codePages.first());
            if (!page)
                return std::nullopt;
            request.create.codePage = *page;
        }
        if (parser.isSet(force))
            request.create.existing = CatalogFileWriter::Existing::Replace;
        return request;
    }
    // There is no --create from here on, and --code-page and --force only matter to it. Refusing
    // them shows the user that they would have had no effect.
    if (!codePages.isEmpty() || parser.isSet(force))
        return std::nullopt;

    const QStringList directories = parser.positionalArguments();
    const QStringList keys = parser.values(find);
    const QStringList filters = parser.values(filter);
    // The remaining forms need exactly one DIR or IMAGE. Repeated --find or --filter options are
    // refused rather than letting one of them win.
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
    // --whole and --case change how KEY is compared, so they need --find. The test has to follow
    // the lines that set the mode.
    if (request.mode != Mode::Find && (request.whole || request.caseSensitive))
        return std::nullopt;
    // The summary sets a filter of its own for each tab, so a --filter text could not affect its
    // counts.
    if (request.mode == Mode::Summary && request.filter)
        return std::nullopt;
    return request;
}

// Builds the same line as appendRecord in ViewPrinter.cpp, but asks the table for one field at a
// time instead of reading a StoredRecord. A change to the line's format has to be made in both, or
// --find and --dump would print the same record differently.
void appendRecord(QByteArray& out, const CatalogTable& table, const StoredText& texts, int position)
{
    std::string text;
    for (int i = 0; i < catalogColumnCount; ++i) {
        const auto column = static_cast<CatalogColumn>(i);
        if (i > 0)
            out += '\t';
        switch (table.field(column).kind()) {
        case CatalogField::Kind::Text:
            // StoredText appends to a std::string, so each text goes through this buffer. It is
            // emptied after the copy, as the next text would otherwise start with the previous
            // one.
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

// Writes by length and not as a C string, so a zero byte among the bytes would not cut the output
// short.
void write(FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

// Counts the entries of each tab by setting that tab's filter and asking for the size of the view.
// The table is left with the filter of the last tab, so a caller that still needs its view must
// set the filter again; run() returns straight afterwards.
void printSummary(CatalogTable& table)
{
    QByteArray out;
    out += "file: " + table.filePath().toUtf8() + '\n';
    out += "records: " + QByteArray::number(table.recordCount()) + '\n';
    out += "code page: " + codePageLabel(table.codePageName()).toUtf8() + '\n';
    // The place in this array is the tabIndex the filter is built from: "Top 10" at index 3 is
    // counted with tabIndex 3. Reordering the names alone would put them beside the wrong counts.
    const char* const tabs[] = {"Anwendungen", "Spiele", "Viren-Utilties", "Top 10", "Sonstiges"};
    for (int tab = 0; tab < 5; ++tab) {
        FilterState state;
        state.tabIndex = tab;
        table.setFilter(buildFilterText(state));
        out += QByteArray(tabs[tab]) + ": " + QByteArray::number(table.viewCount()) + '\n';
    }
    write(stdout, out);
}

// Carries out an accepted request and returns the exit status. Create, Index and Search leave
// before a catalog is opened here; Summary, Dump and Find share the opening, its refusal and its
// warnings.
int run(const Request& request)
{
    if (request.mode == Mode::Create)
        return createCatalog(request.create) ? Success : Failure;
    if (request.mode == Mode::Index)
        return runIndexCommand(request.directory, IndexLocation::ofUser());
    if (request.mode == Mode::Search)
        return runSearchCommand(request.search, IndexLocation::ofUser());

    DiscCatalog catalog(request.directory, ExtractionCache::defaultRoot());
    // Only the catalog is read from an image: nothing is extracted into the cache.
    if (const QString refusal = catalog.open(request.filter, CatalogTable::RecordReading::Whole);
        !refusal.isEmpty()) {
        std::fprintf(stderr, "veltrana-catalog: %s\n", refusal.toUtf8().constData());
        return Failure;
    }
    CatalogTable& table = catalog.table();
    // Warnings go to stderr, so that the output of --dump on stdout stays a plain table that
    // --create can read.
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
            // The records before the failing one may still be in stdout's buffer. Flushing puts
            // them ahead of the message when both streams end in the same place.
            std::fflush(stdout);
            std::fprintf(stderr, "veltrana-catalog: %s\n", e.what());
            return Failure;
        }
        return Success;
    case Mode::Find: {
        // Both options are widenings that the command line takes away: plain --find ab matches a
        // NAME that begins with "ab" or "AB", --whole drops PartialKey and --case drops
        // CaseInsensitive.
        CatalogTable::LocateOptions options;
        if (!request.whole)
            options |= CatalogTable::LocateOption::PartialKey;
        if (!request.caseSensitive)
            options |= CatalogTable::LocateOption::CaseInsensitive;
        // A successful locate leaves the table on the record it found, which is where position()
        // gets its value below.
        if (!table.locate(QStringLiteral("NAME"), request.key, options))
            return NotFound;
        // Positions count from 0 in the table and from 1 in the output, so the first record of the
        // view is printed with a 1 in front of its ten values.
        QByteArray out = QByteArray::number(table.position() + 1) + '\t';
        appendRecord(out, table, StoredText(*table.codePage()), table.position());
        write(stdout, out);
        return Success;
    }
    // Naming these modes instead of using a default lets a compiler that checks enum switches
    // report a Mode added later.
    case Mode::Create:
    case Mode::Index:
    case Mode::Search:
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
    // QCoreApplication::arguments() needs the application object created above. mid(1) drops the
    // program name, so args.size() counts real arguments only.
    const QStringList args = QCoreApplication::arguments().mid(1);

    // Taken only as the single argument. --dump --help goes on to the parser, which has no such
    // option, and ends with the usage text and status 64.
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
    // A call without any argument ends here too, since parseArguments then finds no DIR.
    if (!request) {
        std::fputs(usageText, stderr);
        return Usage;
    }
    return run(*request);
}
