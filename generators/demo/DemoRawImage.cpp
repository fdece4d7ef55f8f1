// Writes the demo disc's .bin/.cue (MODE1/2352, with EDC and ECC) from its .iso.
#include "generators/imagewriter/RawImageWriter.h"

#include <QString>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fputs("usage: veltrana-demo-raw-image ISO BIN CUE\n", stderr);
        return 64;
    }
    const auto arg = [argv](int i) { return QString::fromLocal8Bit(argv[i]); };
    if (!RawImageWriter::write(arg(1), arg(2), arg(3), RawImageWriter::Mode::Mode1)) {
        std::fprintf(stderr, "veltrana-demo-raw-image: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
