// The catalog table on arbitrary bytes: whatever a file holds, opening it either fails with a
// CatalogError or gives a table whose view, position, values and key searches keep their rules
// through any sequence of filters, moves, reads and searches.
//
// Input: one byte N, then N bytes of steps (an operation byte and an argument byte each), then
// the file. The seeds are catalogs of the project's writer behind a few steps.
#include "catalog/CatalogError.h"
#include "catalog/CatalogTable.h"
#include "catalog/FilterError.h"
#include "fuzz/FuzzCheck.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr CatalogColumn textColumns[] = {CatalogColumn::Name,    CatalogColumn::Autor,
                                         CatalogColumn::Version, CatalogColumn::Beschr,
                                         CatalogColumn::Pfad,    CatalogColumn::Verz};
// Four entries, so that an index masked with 3 stays in range.
constexpr CatalogColumn comparedColumns[] = {CatalogColumn::System, CatalogColumn::Typ,
                                             CatalogColumn::Setup, CatalogColumn::Top};

// The file lives in memory: nothing is written to disk for each input.
int catalogFile()
{
    // Made once and kept open for the whole process: each input reuses the same descriptor, whose
    // number serves as the table's name.
    static const int fd = memfd_create("programm.DBF", MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    return fd;
}

void putFile(std::span<const uint8_t> bytes)
{
    const int fd = catalogFile();
    // Emptied first, or a short input would be followed by the tail of a longer one before it.
    FUZZ_CHECK(ftruncate(fd, 0) == 0);
    size_t done = 0;
    while (done < bytes.size()) {
        // pwrite may take fewer bytes than offered, so the loop goes on from what is done.
        const ssize_t n =
            pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        FUZZ_CHECK(n > 0);
        done += static_cast<size_t>(n);
    }
}

// One comparison of a filter. The number counts only for System and Typ; Setup and Top are
// compared with 'true' whatever it holds.
struct Comparison
{
    CatalogColumn column;
    bool equal;
    int number;
};

// Joins the comparisons into the table's filter language. An empty list gives the empty text,
// which lets all records through.
QString filterText(const QList<Comparison>& comparisons)
{
    QStringList parts;
    for (const Comparison& c : comparisons) {
        const bool logical = c.column == CatalogColumn::Setup || c.column == CatalogColumn::Top;
        parts.append(QStringLiteral("%1 %2 '%3'")
                         .arg(QLatin1String(catalogColumnShape(c.column).name),
                              c.equal ? QStringLiteral("=") : QStringLiteral("<>"),
                              logical ? QStringLiteral("true") : QString::number(c.number)));
    }
    return parts.join(QStringLiteral(" and "));
}

// What the fuzzer has asked of the table, to check its answers against.
struct Expected
{
    QList<Comparison> filter;
    bool filtered = true;
};

// Whether the record meets the comparison by the table's own values: a Top of false gives same ==
// false, which passes "<>" and fails "=".
bool passes(const CatalogTable& table, int position, const Comparison& c)
{
    bool same = false;
    if (c.column == CatalogColumn::System || c.column == CatalogColumn::Typ)
        same = table.integer(position, c.column) == c.number;
    else
        same = table.boolean(position, c.column);
    return same == c.equal;
}

// Reads one position in all columns through each accessor and checks that the answers agree.
// Positions outside the view are allowed and must read as blank and null.
void checkValues(const CatalogTable& table, int position)
{
    const bool inView = position >= 0 && position < table.viewCount();
    for (int i = 0; i < catalogColumnCount; ++i) {
        const auto column = static_cast<CatalogColumn>(i);
        const QString text = table.text(position, column);
        const int integer = table.integer(position, column);
        const bool boolean = table.boolean(position, column);
        const bool null = table.isNull(position, column);
        if (!inView) {
            FUZZ_CHECK(text.isEmpty() && integer == 0 && !boolean && null);
            continue;
        }
        switch (table.field(column).kind()) {
        case CatalogField::Kind::Text:
            // For text, null and empty are the same thing, and the padding of blanks or NULs at
            // the end must be gone.
            FUZZ_CHECK(null == text.isEmpty());
            FUZZ_CHECK(text.size() <= table.field(column).size());
            FUZZ_CHECK(!text.endsWith(u' ') && !text.endsWith(QChar(0)));
            break;
        case CatalogField::Kind::SmallInt:
            FUZZ_CHECK(integer >= -32768 && integer <= 32767);
            FUZZ_CHECK(text == (null ? QString() : QString::number(integer)));
            FUZZ_CHECK(boolean == (integer != 0));
            break;
        case CatalogField::Kind::Boolean:
            FUZZ_CHECK(text == QLatin1String(null ? "" : boolean ? "True" : "False"));
            FUZZ_CHECK(integer == (boolean ? 1 : 0));
            break;
        }
    }
}

// The rules that hold after any step, whatever it was. An empty view has position -1 and is at
// both ends at once; otherwise the position is a record of the view.
void checkTable(const CatalogTable& table, const Expected& expected)
{
    FUZZ_CHECK(table.isActive());
    const int count = table.viewCount();
    const int position = table.position();
    FUZZ_CHECK(count >= 0 && count <= table.recordCount());
    FUZZ_CHECK(table.isEmpty() == (count == 0));
    if (count == 0) {
        FUZZ_CHECK(position == -1 && table.isBof() && table.isEof());
    } else {
        FUZZ_CHECK(position >= 0 && position < count);
    }
    const bool narrowed = expected.filtered && !expected.filter.isEmpty();
    if (!narrowed)
        FUZZ_CHECK(count == table.recordCount());
    // Shows that no record in view fails the filter; that none is missing from it is left to the
    // counts in partition().
    if (narrowed) {
        for (int p = 0; p < count; ++p) {
            for (const Comparison& c : expected.filter)
                FUZZ_CHECK(passes(table, p, c));
        }
    }
    // The field objects read the current record.
    for (int i = 0; i < catalogColumnCount; ++i) {
        const auto column = static_cast<CatalogColumn>(i);
        // On an empty view the position is -1, and the fields must then give the same blank
        // answers as the table does for it.
        FUZZ_CHECK(table.field(column).asString() == table.text(position, column));
        FUZZ_CHECK(table.field(column).isNull() == table.isNull(position, column));
        FUZZ_CHECK(table.field(column).asInteger() == table.integer(position, column));
        FUZZ_CHECK(table.field(column).asBoolean() == table.boolean(position, column));
    }
    checkValues(table, position);
}

// Carries out the steps on the table and notes in Expected what each should have changed, so that
// checkTable() can compare the two. Both are held by reference and must outlive this object.
class Steps
{
public:
    Steps(CatalogTable& table, Expected& expected)
        : m_table(table)
        , m_expected(expected)
    {}

    void run(uint8_t operation, uint8_t argument)
    {
        switch (operation % 10) {
        case 0:
            setFilter(argument);
            break;
        case 1:
            rejectFilter(argument);
            break;
        case 2:
            m_expected.filtered = argument & 1;
            m_table.setFiltered(m_expected.filtered);
            // Switching goes back to the first record, even when the switch already stood that
            // way.
            FUZZ_CHECK(m_table.position() == (m_table.isEmpty() ? -1 : 0) && m_table.isBof());
            break;
        case 3:
            m_table.first();
            FUZZ_CHECK(m_table.position() == (m_table.isEmpty() ? -1 : 0) && m_table.isBof());
            break;
        case 4:
            m_table.last();
            // Holds for an empty view too, where the count less one is -1.
            FUZZ_CHECK(m_table.position() == m_table.viewCount() - 1 && m_table.isEof());
            break;
        case 5:
            move(argument);
            break;
        case 6:
            // With 5 records in view the remainder is 0 to 7 and the position -2 to 5, so both
            // sides just outside the view are read. The 3 also keeps the divisor from being zero.
            checkValues(m_table, argument % (m_table.viewCount() + 3) - 2);
            break;
        case 7:
            findOwnValue(argument);
            break;
        case 8:
            findPrefix(argument);
            break;
        default:
            // The lowest bit makes the choice, and partition() takes its values from the bits
            // above it.
            if (argument & 1)
                reopen();
            else
                partition(argument);
            break;
        }
        checkTable(m_table, m_expected);
    }

private:
    // Cuts up to three comparisons out of one byte, with overlapping bits. 70 gives two: column 17
    // & 3 = 1 with "=" and 8 % 5 = 3, then column 4 & 3 = 0 with "<>" and 4, so Typ = '3' and
    // System <> '4'.
    void setFilter(uint8_t argument)
    {
        QList<Comparison> comparisons;
        const int count = argument % 4; // 0: the empty text
        for (int i = 0; i < count; ++i) {
            const CatalogColumn column = comparedColumns[(argument >> (2 + 2 * i)) & 3];
            comparisons.append({column, ((argument >> i) & 1) == 0, (argument >> (3 + i)) % 5});
        }
        m_table.setFilter(filterText(comparisons));
        m_expected.filter = comparisons;
    }

    void rejectFilter(uint8_t argument)
    {
        // Each text breaks one rule: an unknown operator, a letter outside ASCII whose upper case
        // is S, a missing comparison, 'TRUE' in capitals, a column that filters do not take, and a
        // number above 32767.
        static const QString texts[] = {
            QStringLiteral("TYP > '1'"),     QStringLiteral("ſystem <> '1'"),
            QStringLiteral("TYP = '1' and"), QStringLiteral("TOP = 'TRUE'"),
            QStringLiteral("NAME = 'x'"),    QStringLiteral("TYP = '32768'"),
        };
        const int count = m_table.viewCount();
        const int position = m_table.position();
        const QString before = m_table.filter();
        bool rejected = false;
        try {
            m_table.setFilter(texts[argument % std::size(texts)]);
        } catch (const FilterError&) {
            rejected = true;
        }
        // A refused text must leave the old filter, view and position as they were.
        FUZZ_CHECK(rejected);
        FUZZ_CHECK(m_table.filter() == before && m_table.viewCount() == count &&
                   m_table.position() == position);
    }

    void move(uint8_t argument)
    {
        const auto step = static_cast<int8_t>(argument);
        // The ends of the byte's range stand for the ends of int, to try distances whose sum with
        // the position does not fit an int.
        const int distance = step == INT8_MIN ? INT_MIN : step == INT8_MAX ? INT_MAX : step;
        const int before = m_table.position();
        const bool bof = m_table.isBof();
        const bool eof = m_table.isEof();
        const int moved = m_table.moveBy(distance);
        FUZZ_CHECK(m_table.position() == before + moved);
        // A move of zero, or one further past an end already reached, changes nothing. An empty
        // view is at both ends, so it always returns here and the clamp below never sees a last of
        // -1.
        if (distance == 0 || (distance > 0 && eof) || (distance < 0 && bof)) {
            FUZZ_CHECK(moved == 0 && m_table.isBof() == bof && m_table.isEof() == eof);
            return;
        }
        // In 64 bits, as before + INT_MAX would overflow an int.
        const qint64 wanted = static_cast<qint64>(before) + distance;
        const int last = m_table.viewCount() - 1;
        FUZZ_CHECK(m_table.position() == std::clamp<qint64>(wanted, 0, last));
        // Only a move past the end sets the flag. With 5 records, from position 3 a move of 1
        // lands on 4 without Eof; a move of 2 wants 5, stops at 4 and sets it.
        FUZZ_CHECK(m_table.isEof() == (wanted > last));
        FUZZ_CHECK(m_table.isBof() == (wanted < 0));
    }

    // A record's own value, whole and in its case, is found at its position or before.
    void findOwnValue(uint8_t argument)
    {
        // Nothing to look for, and the remainder below would divide by zero.
        if (m_table.isEmpty())
            return;
        const int target = argument % m_table.viewCount();
        const CatalogColumn column = textColumns[(argument >> 4) % std::size(textColumns)];
        const QString name = QLatin1String(catalogColumnShape(column).name);
        const QString value = m_table.text(target, column);
        if (value.contains(QChar(QChar::ReplacementCharacter)))
            return; // a byte the code page leaves undefined: no key can name it
        FUZZ_CHECK(m_table.locate(name, value, {}));
        // An earlier record may hold the same value, so the position can be before the target but
        // not after it.
        FUZZ_CHECK(m_table.position() <= target && !m_table.isBof() && !m_table.isEof());
        FUZZ_CHECK(m_table.text(m_table.position(), column) == value);
    }

    // A beginning of a value, in any case, is found at its record or before.
    void findPrefix(uint8_t argument)
    {
        if (m_table.isEmpty()) {
            FUZZ_CHECK(!m_table.locate(QStringLiteral("NAME"), QStringLiteral("a"), {}));
            return;
        }
        const int target = argument % m_table.viewCount();
        const QString value = m_table.text(target, CatalogColumn::Name);
        if (value.contains(QChar(QChar::ReplacementCharacter)))
            return;
        // ASCII letters only change case: Unicode's upper case need not be a letter of the
        // code page ('ß' becomes "SS").
        QString key = value.left(argument >> 5);
        // The key has 0 to 7 characters, from the top three bits of the argument.
        for (QChar& c : key) {
            if (c >= u'a' && c <= u'z')
                c = QChar(c.unicode() - u'a' + u'A');
        }
        // A search that finds nothing must not move the table.
        const int before = m_table.position();
        using O = CatalogTable::LocateOption;
        const bool found =
            m_table.locate(QStringLiteral("name"), key, O::PartialKey | O::CaseInsensitive);
        if (key.isEmpty()) {
            // The empty key is always compared whole: it finds the first blank value.
            FUZZ_CHECK(!found || m_table.text(m_table.position(), CatalogColumn::Name).isEmpty());
        } else {
            FUZZ_CHECK(found && m_table.position() <= target);
        }
        if (!found)
            FUZZ_CHECK(m_table.position() == before);
        bool refused = false;
        try {
            // SYSTEM is no text column, so the search must be refused for any key, the empty one
            // included.
            m_table.locate(QStringLiteral("SYSTEM"), key, {});
        } catch (const CatalogError&) {
            refused = true;
        }
        FUZZ_CHECK(refused);
    }

    // "=" and "<>" of one value divide the records between them.
    void partition(uint8_t argument)
    {
        const CatalogColumn column = comparedColumns[(argument >> 1) & 3];
        const int number = argument >> 3;
        // Without this both counts could be of all records, and their sum twice the total.
        m_table.setFiltered(true);
        m_table.setFilter(filterText({{column, true, number}}));
        const int equal = m_table.viewCount();
        m_table.setFilter(filterText({{column, false, number}}));
        // With 10 records of which 4 are equal, the second view must have 6: none lost, none in
        // both.
        FUZZ_CHECK(equal + m_table.viewCount() == m_table.recordCount());
        // The second filter stays set on the table, and the checkTable() that follows in run()
        // must know it.
        m_expected = {{{column, false, number}}, true};
    }

    void reopen()
    {
        // The filter outlives close(), so opening the unchanged file again must give the same
        // view.
        const int count = m_table.viewCount();
        const int records = m_table.recordCount();
        m_table.close();
        FUZZ_CHECK(!m_table.isActive() && m_table.viewCount() == 0 && m_table.position() == -1);
        m_table.open();
        FUZZ_CHECK(m_table.viewCount() == count && m_table.recordCount() == records);
    }

    CatalogTable& m_table;
    Expected& m_expected;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The length byte is cut to what is there. Of 20 bytes starting with 4, the next 4 are two
    // steps and the last 15 the file; starting with 255, all 19 are steps and the file is empty.
    const size_t stepBytes = std::min<size_t>(data[0], size - 1);
    const std::span<const uint8_t> steps(data + 1, stepBytes);
    putFile({data + 1 + stepBytes, size - 1 - stepBytes});

    CatalogTable table;
    // Folder and name together form the path of the memory file's descriptor, so the table opens
    // it by name like any other file.
    table.setDatabaseName(QStringLiteral("/proc/self/fd"));
    table.setTableName(QString::number(catalogFile()));
    Expected expected;
    table.setFilter(QString());
    expected.filter = {};
    try {
        // Only a CatalogError is an allowed refusal; any other exception leaves this function and
        // ends the run.
        table.open();
    } catch (const CatalogError&) {
        FUZZ_CHECK(!table.isActive() && table.viewCount() == 0 && table.position() == -1);
        return 0;
    }
    checkTable(table, expected);
    Steps run(table, expected);
    // Steps are pairs, so an odd byte at the end is dropped.
    for (size_t i = 0; i + 1 < steps.size(); i += 2)
        run.run(steps[i], steps[i + 1]);
    return 0;
}
