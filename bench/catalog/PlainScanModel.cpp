// The plain model that the catalog tool's whole-process figures are held against: one thread,
// no Qt, read() of the file in blocks of 1 MiB, and per record the deletion flag, SYSTEM and
// TYP compared as the filter "SYSTEM <> '1' and TYP = '2'" does and NAME compared with a key
// as `--find KEY` does (first bytes, ASCII letter case ignored). It checks nothing of what the
// program checks (code page, column kinds, damaged records) and prints two counts: records
// that pass the filter, and of those the ones whose NAME begins with the key.
//
// Run: veltrana_plain_scan_model FILE [KEY]
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Column
{
    int offset = -1;
    int width = 0;
};

int number(const char* p, int width)
{
    int value = 0;
    bool negative = false;
    for (int i = 0; i < width; ++i) {
        if (p[i] == '-')
            negative = true;
        else if (p[i] >= '0' && p[i] <= '9')
            value = value * 10 + (p[i] - '0');
    }
    return negative ? -value : value;
}

bool readAll(int fd, char* into, size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, into, size);
        if (got <= 0)
            return false;
        into += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fputs("usage: veltrana_plain_scan_model FILE [KEY]\n", stderr);
        return 64;
    }
    const std::string key = argc == 3 ? argv[2] : "zzz";
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    unsigned char head[32];
    if (fd < 0 || !readAll(fd, reinterpret_cast<char*>(head), sizeof head)) {
        std::perror(argv[1]);
        return 2;
    }
    const unsigned records = head[4] | head[5] << 8 | head[6] << 16 | unsigned(head[7]) << 24;
    const int headerLength = head[8] | head[9] << 8;
    const int recordLength = head[10] | head[11] << 8;
    std::vector<char> descriptors(static_cast<size_t>(headerLength - 32));
    if (recordLength < 1 || !readAll(fd, descriptors.data(), descriptors.size())) {
        std::fprintf(stderr, "%s: no header\n", argv[1]);
        return 2;
    }
    Column name;
    Column system;
    Column typ;
    int offset = 1;
    for (size_t at = 0; at + 32 <= descriptors.size() && descriptors[at] != '\r'; at += 32) {
        const std::string field(descriptors.data() + at, strnlen(descriptors.data() + at, 11));
        const int width = static_cast<unsigned char>(descriptors[at + 16]);
        if (field == "NAME")
            name = {offset, width};
        else if (field == "SYSTEM")
            system = {offset, width};
        else if (field == "TYP")
            typ = {offset, width};
        offset += width;
    }
    if (name.offset < 0 || system.offset < 0 || typ.offset < 0 ||
        key.size() > static_cast<size_t>(name.width)) {
        std::fprintf(stderr, "%s: not a catalog\n", argv[1]);
        return 2;
    }

    const size_t recordBytes = static_cast<size_t>(recordLength);
    const size_t perBlock = std::max<size_t>(1, (size_t{1} << 20) / recordBytes);
    std::vector<char> buffer(perBlock * recordBytes);
    unsigned long passed = 0;
    unsigned long found = 0;
    for (unsigned first = 0; first < records;) {
        const size_t count = std::min<size_t>(perBlock, records - first);
        if (!readAll(fd, buffer.data(), count * recordBytes)) {
            std::fprintf(stderr, "%s: shorter than its header says\n", argv[1]);
            return 2;
        }
        for (size_t i = 0; i < count; ++i) {
            const char* r = buffer.data() + i * recordBytes;
            if (r[0] != ' ' || number(r + system.offset, system.width) == 1 ||
                number(r + typ.offset, typ.width) != 2)
                continue;
            ++passed;
            bool same = true;
            for (size_t k = 0; same && k < key.size(); ++k)
                same = std::tolower(
                           static_cast<unsigned char>(r[static_cast<size_t>(name.offset) + k])) ==
                       std::tolower(static_cast<unsigned char>(key[k]));
            found += same;
        }
        first += static_cast<unsigned>(count);
    }
    std::printf("%lu passed, %lu found\n", passed, found);
    ::close(fd);
    return found > 0 ? 0 : 1;
}
