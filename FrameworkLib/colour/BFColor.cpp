/*
 * Holds a colour as a model number and four 16-bit components and turns it into other models,
 * pixels, Qt colours and text. Conversions between models go through convertedTo() and the shared
 * convertHook, which starts out as sameModelConvert(); that one takes differing models by way of
 * RGB and yields zeros for a pair it cannot handle. Setters store values unchecked and the byte
 * getters keep only the low 8 bits, so out-of-range components wrap unless constrain() runs first.
 */
#include "BFColor.h"

#include "ColorManager.h"
#include "ColorSpaceConversion.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// Both tables are indexed by the model number. toString() writes the first; fromString() compares
// with the second, which has no blank because QTextStream reads a word only up to white space.
const char* const kPrefixes[5] = {"RGB: ", "HSB: ", "CMYK: ", "Lab: ", "Gray: "};
const char* const kWords[5] = {"RGB:", "HSB:", "CMYK:", "Lab:", "Gray:"};

// Wraps instead of clamping: 256 gives 0 and -1 gives 255.
inline int low8(int v)
{
    return v & 0xff;
}

int16_t clamped(int v, int high)
{
    return int16_t(std::min(high, std::max(0, v)));
}

} // namespace

BFColor::ConvertHook BFColor::convertHook = &BFColor::sameModelConvert;

void BFColor::sameModelConvert(int sourceModel, const int16_t* source, int targetModel, int16_t* target)
{
    if (sourceModel == targetModel) {
        std::copy(source, source + 4, target);
        return;
    }
    int16_t rgb[4] = {0, 0, 0, 0};
    int rgbModel = sourceModel;
    if (sourceModel == HSB) {
        float r, g, b;
        // A hue in degrees needs nine bits, so bit 8 is added back to the low byte: 300 is 44 +
        // 256.
        ColorSpaceConversion::HSBToRGB(r, g, b, float(low8(source[0]) + (source[0] & 0x100)),
                                       float(low8(source[1])) / 255.0f, float(low8(source[2])) / 255.0f);
        rgb[0] = int16_t(std::lround(r * 255.0f));
        rgb[1] = int16_t(std::lround(g * 255.0f));
        rgb[2] = int16_t(std::lround(b * 255.0f));
        rgbModel = RGB;
    } else if (sourceModel == Gray) {
        rgb[0] = rgb[1] = rgb[2] = int16_t(low8(source[0]));
        rgbModel = RGB;
    } else if (sourceModel == CMYK || sourceModel == RGB) {
        ColorManager::convertColorComponents(sourceModel, source, RGB, rgb);
        if (sourceModel == RGB)
            rgb[3] = 0;
        rgbModel = RGB;
    }
    // A Lab source or an unknown model has no route to RGB above and ends as zeros.
    if (rgbModel != RGB) {
        std::fill(target, target + 4, int16_t(0));
        return;
    }
    switch (targetModel) {
    case RGB:
        std::copy(rgb, rgb + 3, target);
        target[3] = 0;
        break;
    case Gray:
        ColorManager::convertColorComponents(RGB, rgb, Gray, target);
        target[1] = target[2] = target[3] = 0;
        break;
    case HSB: {
        float h, s, v;
        ColorSpaceConversion::RGBToHSB(h, s, v, float(rgb[0]) / 255.0f, float(rgb[1]) / 255.0f, float(rgb[2]) / 255.0f);
        // Rounding can lift a hue of 359.6 to 360, which the remainder brings back to 0.
        target[0] = int16_t(std::lround(h) % 360);
        target[1] = int16_t(std::lround(s * 255.0f));
        target[2] = int16_t(std::lround(v * 255.0f));
        target[3] = 0;
        break;
    }
    // CMYK and Lab targets land here too, unless the source already had that model.
    default:
        std::fill(target, target + 4, int16_t(0));
        break;
    }
}

// Light grey, which is also what constrain() falls back to for an unknown model.
BFColor::BFColor()
    : BFColor(RGB, 192, 192, 192)
{
}

BFColor::BFColor(int model, int c0, int c1, int c2, int c3)
    : m_model(model)
    , m_components{int16_t(c0), int16_t(c1), int16_t(c2), int16_t(c3)}
{
}

// toRgb() comes first because a QColor may be held in another spec; its alpha is dropped.
BFColor::BFColor(const QColor& color)
    : BFColor(RGB, color.toRgb().red(), color.toRgb().green(), color.toRgb().blue())
{
}

int BFColor::componentCount() const
{
    switch (m_model) {
    case CMYK:
        return 4;
    case Gray:
        return 1;
    default:
        return 3;
    }
}

BFColor& BFColor::setRGB(int red, int green, int blue)
{
    m_model = RGB;
    m_components = {int16_t(red), int16_t(green), int16_t(blue), 0};
    return *this;
}

BFColor& BFColor::setRGB(unsigned char red, unsigned char green, unsigned char blue)
{
    return setRGB(int(red), int(green), int(blue));
}

BFColor& BFColor::setRGB(unsigned short red, unsigned short green, unsigned short blue)
{
    return setRGB(int(red), int(green), int(blue));
}

BFColor& BFColor::setRGB(float red, float green, float blue)
{
    // Truncates after clamping: 0.5 gives 127 and 1.0 gives 255. The argument order makes a NaN
    // come out as 0.
    const auto scaled = [](float v) { return int(std::min(1.0f, std::max(0.0f, v)) * 255.0f); };
    return setRGB(scaled(red), scaled(green), scaled(blue));
}

std::array<int16_t, 4> BFColor::convertedTo(int model) const
{
    // Zeroed, so that a hook that writes nothing gives black, never garbage.
    std::array<int16_t, 4> out{0, 0, 0, 0};
    // With the hook set to null only the colour's own model can be answered; another one stays
    // zero.
    if (convertHook)
        convertHook(m_model, m_components.data(), model, out.data());
    else if (model == m_model)
        out = m_components;
    return out;
}

void BFColor::getRGB(unsigned char& red, unsigned char& green, unsigned char& blue) const
{
    const auto rgb = convertedTo(RGB);
    red = (unsigned char)low8(rgb[0]);
    green = (unsigned char)low8(rgb[1]);
    blue = (unsigned char)low8(rgb[2]);
}

// Goes through the byte version, so the result has just 256 possible steps.
void BFColor::getRGB(double& red, double& green, double& blue) const
{
    unsigned char r, g, b;
    getRGB(r, g, b);
    red = r / 255.0;
    green = g / 255.0;
    blue = b / 255.0;
}

void BFColor::getRGB(float& red, float& green, float& blue) const
{
    unsigned char r, g, b;
    getRGB(r, g, b);
    red = float(r) / 255.0f;
    green = float(g) / 255.0f;
    blue = float(b) / 255.0f;
}

void BFColor::getComponents(int model, unsigned char out[4]) const
{
    // The colour's own model bypasses the hook, so a replaced hook cannot alter these values.
    const auto c = model == m_model ? m_components : convertedTo(model);
    for (int i = 0; i < 4; ++i)
        out[i] = (unsigned char)low8(c[size_t(i)]);
}

void BFColor::getComponents(int model, double out[4]) const
{
    unsigned char bytes[4];
    getComponents(model, bytes);
    for (int i = 0; i < 4; ++i)
        out[i] = bytes[i] / 255.0;
}

QColor BFColor::toQColor() const
{
    unsigned char r, g, b;
    getRGB(r, g, b);
    return QColor(r, g, b);
}

template <typename T>
void BFColor::toScaledPixel(Pixel<T>& pixel, double scale) const
{
    // The pixel's organization must be set beforehand, since it selects the target model. Channels
    // beyond the colour channels, or beyond four, keep their values.
    const auto c = convertedTo(pixel.organization.colorModel);
    const int channels = std::min(4, pixel.organization.colorChannels);
    for (int i = 0; i < channels; ++i)
        pixel.values[i] = T(low8(c[size_t(i)]) * scale);
}

void BFColor::toPixel(Pixel<float>& pixel) const
{
    toScaledPixel(pixel, 1.0 / 255.0);
}

void BFColor::toPixel(Pixel<double>& pixel) const
{
    toScaledPixel(pixel, 1.0 / 255.0);
}

void BFColor::toPixel(Pixel<unsigned short>& pixel) const
{
    // Full scale is 32768 here, not 65535, and adding 128 rounds to the nearest step: 128 gives
    // (4194304 + 128) / 255 = 16448, and 255 gives 32768.
    const auto c = convertedTo(pixel.organization.colorModel);
    const int channels = std::min(4, pixel.organization.colorChannels);
    for (int i = 0; i < channels; ++i)
        pixel.values[i] = (unsigned short)((low8(c[size_t(i)]) * 32768 + 128) / 255);
}

void BFColor::toPixel(Pixel<unsigned char>& pixel) const
{
    const auto c = convertedTo(pixel.organization.colorModel);
    const int channels = std::min(4, pixel.organization.colorChannels);
    // Writing starts at ColorStart(), so channels in front of the colour keep their values.
    const int first = pixel.organization.ColorStart();
    for (int i = 0; i < channels; ++i)
        pixel.values[first + i] = (unsigned char)low8(c[size_t(i)]);
}

// Components are neither masked nor scaled, so a hue of 300 arrives as 300.0.
void BFColor::toPixelRaw(Pixel<double>& pixel) const
{
    const auto c = convertedTo(pixel.organization.colorModel);
    const int channels = std::min(4, pixel.organization.colorChannels);
    for (int i = 0; i < channels; ++i)
        pixel.values[i] = double(c[size_t(i)]);
}

void BFColor::convertPixel(const Pixel<double>& from, Pixel<double>& to)
{
    BFColor colour(from.organization.colorModel, 0, 0, 0, 0);
    const int channels = std::min(4, from.organization.colorChannels);
    // floor(v + 0.5) rounds halves upward for negative values too: -1.5 becomes -1, where lround
    // would give -2.
    for (int i = 0; i < channels; ++i)
        colour.m_components[size_t(i)] = int16_t(std::floor(from.values[i] + 0.5));
    colour.m_components[3] = 0;
    colour.toPixelRaw(to);
}

// No model conversion takes place: these are the stored components divided by 255, so a value
// above 255 comes out above 1.
std::array<float, 4> BFColor::toPixel() const
{
    std::array<float, 4> pixel{};
    for (int i = 0; i < 4; ++i)
        pixel[size_t(i)] = float(m_components[size_t(i)]) / 255.0f;
    return pixel;
}

QString BFColor::toString() const
{
    QString text;
    QTextStream out(&text);
    // An unknown model is written as bare numbers, which fromString() will not accept. The default
    // colour reads "RGB: 192 192 192 ", with the blank at the end.
    if (m_model >= 0 && m_model <= 4)
        out << kPrefixes[m_model];
    for (int i = 0; i < componentCount(); ++i)
        out << m_components[size_t(i)] << ' ';
    // The stream buffers its output, so text is complete only after the flush.
    out.flush();
    return text;
}

void BFColor::fromString(const QString& text)
{
    if (text.isEmpty())
        return;
    QString copy = text;
    QTextStream in(&copy, QIODevice::ReadOnly);
    QString word;
    in >> word;
    int model = -1;
    for (int m = 0; m < 5; ++m)
        if (word == QLatin1String(kWords[m])) {
            model = m;
            break;
        }
    // Nothing has been changed so far, so text without a known prefix leaves the colour as it was.
    if (model < 0)
        return;
    // Set before the loop, because componentCount() depends on it.
    m_model = model;
    for (int i = 0; i < componentCount(); ++i) {
        qint16 value = 0;
        in >> value;
        // A missing or unreadable number counts as 0, so "RGB: 10 20" gives 10, 20, 0. Without the
        // reset the stream would stay in its error state and the numbers after it would be lost as
        // well.
        if (in.status() != QTextStream::Ok) {
            value = 0;
            in.resetStatus();
        }
        m_components[size_t(i)] = value;
    }
}

void BFColor::constrain()
{
    auto& c = m_components;
    switch (m_model) {
    case RGB:
    case Lab:
        for (int i = 0; i < 3; ++i)
            c[size_t(i)] = clamped(c[size_t(i)], 255);
        c[3] = 0;
        break;
    case HSB:
        // The hue is clamped, not wrapped: 360 becomes 359 rather than 0.
        c[0] = clamped(c[0], 359);
        c[1] = clamped(c[1], 255);
        c[2] = clamped(c[2], 255);
        c[3] = 0;
        break;
    case CMYK:
        for (auto& v : c)
            v = clamped(v, 255);
        break;
    case Gray:
        c[0] = clamped(c[0], 255);
        c[1] = c[2] = c[3] = 0;
        break;
    default:
        *this = BFColor();
        break;
    }
}

void BFColor::makeContrasting()
{
    unsigned char r8, g8, b8;
    getRGB(r8, g8, b8);
    int r = r8, g = g8, b = b8;
    const int high = std::max(r, std::max(g, b));
    const int low = std::min(r, std::max(g, b));
    // Inverting hardly moves a mid-tone, since 128 becomes 127, so colours in the middle range are
    // shifted by 100 instead.
    if (high > 153 || low <= 102) {
        r = 255 - r;
        g = 255 - g;
        b = 255 - b;
    } else if (high - 128 > 128 - low) {
        // Adding 156 modulo 256 takes 100 away: 120, 150, 150 becomes 20, 50, 50.
        r = (r + 156) & 255;
        g = (g + 156) & 255;
        b = (b + 156) & 255;
    } else {
        r = (r + 100) & 255;
        g = (g + 100) & 255;
        b = (b + 100) & 255;
    }
    setRGB(r, g, b);
}

// Ink runs against the stored value: 255 is no ink and 0 is full ink, so 51 gives 80 percent.
double BFColor::inkPercent(int value)
{
    return double((255 - std::min(255, std::max(0, value))) * 100) / 255.0;
}

int BFColor::componentFromInkPercent(double percent)
{
    if (percent < 0.0)
        return 255;
    // Rounds to the nearest component, so 80 percent returns to 51; above 100 percent the result
    // stays 0.
    return int((100.0 - std::min(percent, 100.0)) * 255.0 / 100.0 + 0.5);
}

double BFColor::percent(int value)
{
    return double(std::min(255, std::max(0, value))) * 100.0 / 255.0;
}

int BFColor::componentFromPercent(double percent)
{
    if (percent < 0.0)
        return 0;
    // Adding 0.5 rounds to nearest: 50 percent is 127.5 and gives 128.
    return int(std::min(percent, 100.0) * 255.0 / 100.0 + 0.5);
}

// Compares just the components the model uses, so leftovers in the others do not matter. The same
// visible colour held in two models counts as different.
bool BFColor::operator==(const BFColor& other) const
{
    if (m_model != other.m_model)
        return false;
    for (int i = 0; i < componentCount(); ++i)
        if (m_components[size_t(i)] != other.m_components[size_t(i)])
            return false;
    return true;
}
