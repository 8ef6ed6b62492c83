#pragma once

// A full-colour picture made by another program for the demosaic tests:
// ImageMagick's built-in "logo:" picture, softened by a one-pixel blur as a
// lens would leave it, 16 bits a sample, as red, green, blue per pixel.

#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <vector>

struct BuiltInTestPicture
{
    int width = 0;
    int height = 0;
    std::vector<double> rgb;

    double at(int x, int y, int c) const { return rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)]; }
};

// Empty when convert is not there.
inline BuiltInTestPicture ConvertBuiltInPicture()
{
    BuiltInTestPicture picture;
    QProcess process;
    process.start(QStringLiteral("convert"), {QStringLiteral("logo:"), QStringLiteral("-blur"), QStringLiteral("0x1"),
                                              QStringLiteral("-depth"), QStringLiteral("16"), QStringLiteral("ppm:-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return picture;
    QByteArray const data = process.readAllStandardOutput();
    int width = 0;
    int height = 0;
    int maximum = 0;
    int headerLength = 0;
    if (std::sscanf(data.constData(), "P6 %d %d %d%n", &width, &height, &maximum, &headerLength) != 3 ||
        maximum != 65535)
        return picture;
    auto const* bytes = reinterpret_cast<const unsigned char*>(data.constData()) + headerLength + 1;
    size_t const count = size_t(width) * size_t(height) * 3;
    if (size_t(data.size()) < size_t(headerLength) + 1 + 2 * count)
        return picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(count);
    for (size_t i = 0; i < count; ++i)
        picture.rgb[i] = double(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    return picture;
}
