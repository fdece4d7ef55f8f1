// Draws the window's pictures and writes them in the old 16-colour formats: the banner as a
// 4-bit BMP and the window icon as a 4-bit ICO, each also at twice the size (banner@2x.bmp,
// icon@2x.ico) for screens of device pixel ratio 2, drawn at that size rather than enlarged.
// The output is committed in ui/widgets/images and built into the program as a resource; run
// this again only to change the pictures:
//
//     veltrana-make-images ui/widgets/images
//
// The same disc, drawn smooth and in full grey, is the desktop's icon in the sizes of the
// freedesktop icon theme (FOLDER/16x16/apps/veltrana.png and so on); the build makes those:
//
//     veltrana-make-images --hicolor FOLDER

#include <QDir>
#include <QImage>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Indexed
{
    int width;
    int height;
    std::vector<std::uint8_t> pixels; // palette index per pixel, rows from the top
    std::vector<bool> transparent;    // per pixel; only the icon uses it
};

void put16(Bytes& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xffU));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xffU));
}

void put32(Bytes& out, std::uint32_t value)
{
    put16(out, value & 0xffffU);
    put16(out, value >> 16);
}

// Sixteen greys from a dark slate to a pale silver: enough steps for a soft texture.
std::vector<std::uint8_t> greyLevels()
{
    std::vector<std::uint8_t> levels;
    for (int i = 0; i < 16; ++i)
        levels.push_back(static_cast<std::uint8_t>(0x48 + i * 9));
    return levels;
}

void putPalette(Bytes& out)
{
    for (std::uint8_t level : greyLevels()) {
        out.push_back(level); // blue, green, red, reserved
        out.push_back(level);
        out.push_back(level);
        out.push_back(0);
    }
}

int rowBytes(int width, int bitsPerPixel)
{
    return ((width * bitsPerPixel + 31) / 32) * 4;
}

// The 4-bit pixel rows of a device-independent bitmap, bottom row first.
void putPixelRows(Bytes& out, const Indexed& image)
{
    const int stride = rowBytes(image.width, 4);
    for (int y = image.height - 1; y >= 0; --y) {
        Bytes row(static_cast<std::size_t>(stride), 0);
        for (int x = 0; x < image.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * image.width + x);
            const auto index = static_cast<std::uint8_t>(
                image.transparent.empty() || !image.transparent[i] ? image.pixels[i] & 0x0fU : 0U);
            auto& byte = row[static_cast<std::size_t>(x / 2)];
            byte = static_cast<std::uint8_t>(byte | (x % 2 == 0 ? index << 4 : index));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

void putInfoHeader(Bytes& out, int width, int storedHeight, std::uint32_t imageSize,
                   std::uint32_t dotsPerMetre)
{
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(storedHeight));
    put16(out, 1); // planes
    put16(out, 4); // bits per pixel
    put32(out, 0); // no compression
    put32(out, imageSize);
    put32(out, dotsPerMetre);
    put32(out, dotsPerMetre);
    put32(out, 16);
    put32(out, 16);
}

// 96 dots per inch, in dots per metre, for a picture of scale 1.
constexpr std::uint32_t dotsPerMetre = 3780;

Bytes bmpFile(const Indexed& image, int scale)
{
    const auto imageSize = static_cast<std::uint32_t>(rowBytes(image.width, 4) * image.height);
    const std::uint32_t offset = 14 + 40 + 16 * 4;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + imageSize);
    put32(out, 0);
    put32(out, offset);
    putInfoHeader(out, image.width, image.height, imageSize,
                  dotsPerMetre * static_cast<std::uint32_t>(scale));
    putPalette(out);
    putPixelRows(out, image);
    return out;
}

Bytes icoFile(const Indexed& image, int scale)
{
    Bytes bitmap;
    const int maskStride = rowBytes(image.width, 1);
    const auto imageSize =
        static_cast<std::uint32_t>((rowBytes(image.width, 4) + maskStride) * image.height);
    // An icon's bitmap is stored twice as high: the colour rows, then the transparency mask.
    putInfoHeader(bitmap, image.width, image.height * 2, imageSize,
                  dotsPerMetre * static_cast<std::uint32_t>(scale));
    putPalette(bitmap);
    putPixelRows(bitmap, image);
    for (int y = image.height - 1; y >= 0; --y) {
        Bytes row(static_cast<std::size_t>(maskStride), 0);
        for (int x = 0; x < image.width; ++x) {
            if (image.transparent[static_cast<std::size_t>(y * image.width + x)])
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80U >> (x % 8));
        }
        bitmap.insert(bitmap.end(), row.begin(), row.end());
    }

    Bytes out;
    put16(out, 0); // reserved
    put16(out, 1); // icon
    put16(out, 1); // one image
    out.push_back(static_cast<std::uint8_t>(image.width));
    out.push_back(static_cast<std::uint8_t>(image.height));
    out.push_back(16); // colours
    out.push_back(0);
    put16(out, 1); // planes
    put16(out, 4); // bits per pixel
    put32(out, static_cast<std::uint32_t>(bitmap.size()));
    put32(out, 6 + 16);
    out.insert(out.end(), bitmap.begin(), bitmap.end());
    return out;
}

std::uint8_t level(double v)
{
    const double clamped = std::fmin(1.0, std::fmax(0.0, v));
    return static_cast<std::uint8_t>(std::lround(clamped * 15.0));
}

// A small deterministic hash noise in [-1, 1], so every run draws the same picture.
double noise(int x, int y)
{
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 374761393U + static_cast<std::uint32_t>(y) * 668265263U;
    h = (h ^ (h >> 13)) * 1274126177U;
    h ^= h >> 16;
    return static_cast<double>(h & 0xffffU) / 32767.5 - 1.0;
}

// Ripples of several crossing waves, each bent by another, look like water. `scale` pixels
// make one pixel of the picture at scale 1; the waves are the same, the grain finer.
Indexed banner(int scale)
{
    Indexed image{610 * scale, 68 * scale, {}, {}};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double fx = (x + 0.5) / scale - 0.5;
            const double fy = (y + 0.5) / scale - 0.5;
            const double v = 0.55 + 0.17 * std::sin(fx * 0.085 + 2.4 * std::sin(fy * 0.12)) +
                             0.13 * std::sin(fy * 0.27 + 1.8 * std::sin(fx * 0.045)) +
                             0.08 * std::sin((fx + 2.0 * fy) * 0.16) + 0.05 * noise(x, y);
            image.pixels.push_back(level(v));
        }
    }
    return image;
}

// A grey disc with a centre hole and a light sheen, as a compact disc looks at this size.
Indexed icon(int scale)
{
    Indexed image{32 * scale, 32 * scale, {}, {}};
    const double centre = 15.5;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const double dx = (x + 0.5) / scale - 0.5 - centre;
            const double dy = (y + 0.5) / scale - 0.5 - centre;
            const double r = std::sqrt(dx * dx + dy * dy);
            const bool outside = r > 15.6 || r < 2.6;
            image.transparent.push_back(outside);
            double v = 0.0; // outline
            if (r < 14.8 && r > 3.4) {
                const double angle = std::atan2(dy, dx);
                v = 0.5 + 0.3 * std::cos(2.0 * angle - 0.8) + (r < 6.0 ? 0.15 : 0.0);
            } else if (r <= 3.4) {
                v = 0.35;
            }
            image.pixels.push_back(outside ? 0 : level(v));
        }
    }
    return image;
}

// The icon's disc at any size, each pixel sampled 4 x 4 times so that the edges are smooth:
// the outline, the sheen and the hub are those of the 32-pixel icon, scaled.
QImage smoothIcon(int size)
{
    constexpr int samples = 4;
    const double unit = size / 32.0; // one pixel of the 32-pixel icon
    const double centre = size / 2.0;
    const std::vector<std::uint8_t> greys = greyLevels();
    const double dark = greys.front();
    const double light = greys.back();
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double covered = 0.0;
            double grey = 0.0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double dx = (x + (sx + 0.5) / samples - centre) / unit;
                    const double dy = (y + (sy + 0.5) / samples - centre) / unit;
                    const double r = std::sqrt(dx * dx + dy * dy);
                    if (r > 15.6 || r < 2.6)
                        continue;
                    double v = 0.0; // outline
                    if (r < 14.8 && r > 3.4)
                        v = 0.5 + 0.3 * std::cos(2.0 * std::atan2(dy, dx) - 0.8) +
                            (r < 6.0 ? 0.15 : 0.0);
                    else if (r <= 3.4)
                        v = 0.35;
                    covered += 1.0;
                    grey += dark + v * (light - dark);
                }
            }
            const int alpha = static_cast<int>(std::lround(255.0 * covered / (samples * samples)));
            const int level = covered > 0.0 ? static_cast<int>(std::lround(grey / covered)) : 0;
            image.setPixel(x, y, qRgba(level, level, level, alpha));
        }
    }
    return image;
}

bool writeHicolor(const QString& folder)
{
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = folder + QStringLiteral("/%1x%1/apps").arg(size);
        if (!QDir().mkpath(dir) || !smoothIcon(size).save(dir + QStringLiteral("/veltrana.png")))
            return false;
    }
    return true;
}

bool write(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--hicolor") {
        if (!writeHicolor(QString::fromLocal8Bit(argv[2]))) {
            std::fprintf(stderr, "%s: cannot write the icons into %s\n", argv[0], argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n       %s --hicolor <folder>\n", argv[0],
                     argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    if (!write(folder + "/banner.bmp", bmpFile(banner(1), 1)) ||
        !write(folder + "/icon.ico", icoFile(icon(1), 1)) ||
        !write(folder + "/banner@2x.bmp", bmpFile(banner(2), 2)) ||
        !write(folder + "/icon@2x.ico", icoFile(icon(2), 2))) {
        std::fprintf(stderr, "%s: cannot write into %s\n", argv[0], folder.c_str());
        return 1;
    }
    return 0;
}
