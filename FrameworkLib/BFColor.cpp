/*
 * Holds a colour as a model number plus four doubles and converts it to and from text and 0..1
 * floats. One table ties each model to its text prefix and component count, and both parsing and
 * writing go through it. Changing between models is left to the process-wide hook, which is called
 * only when a colour that is not RGB is asked for RGB floats.
 */
#include "BFColor.h"

#include <QStringList>

#include <algorithm>

namespace {

struct ModelName
{
    const char *prefix;
    int model;
    int count;
};

// A model missing here has a component count of 0, gives an empty text and cannot be parsed.
const ModelName kModels[] = {
    {"RGB:", BFColor::RGB, 3}, {"HSB:", BFColor::HSB, 3}, {"CMYK:", BFColor::CMYK, 4},
    {"Lab:", BFColor::Lab, 3}, {"Gray:", BFColor::Gray, 1},
};

const ModelName *modelEntry(int model)
{
    for (const ModelName &entry : kModels) {
        if (entry.model == model)
            return &entry;
    }
    return nullptr;
}

} // namespace

BFColor::ConversionHook BFColor::conversionHook = nullptr;

void BFColor::copyWhenSameModel(int sourceModel, const double *source, int targetModel,
                                double *target)
{
    if (sourceModel != targetModel)
        return;
    // Copies four values whatever the model uses, so both arrays must have room for four.
    std::copy(source, source + 4, target);
}

BFColor::BFColor()
    : BFColor(RGB, 192, 192, 192)
{
}

BFColor::BFColor(int model, double c0, double c1, double c2, double c3)
    : m_model(model)
    , m_components{c0, c1, c2, c3}
{
}

int BFColor::componentCount() const
{
    const ModelName *entry = modelEntry(m_model);
    return entry ? entry->count : 0;
}

void BFColor::fromString(const QString &text)
{
    for (const ModelName &entry : kModels) {
        const QString prefix = QString::fromLatin1(entry.prefix);
        if (!text.startsWith(prefix))
            continue;
        const QStringList parts
            = text.mid(prefix.size()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() < entry.count)
            return;
        // Parsed into a local array first, so a bad number leaves the colour as it was. Components
        // the model lacks become 0, and surplus numbers are ignored: "Gray: 128 7" gives 128, 0,
        // 0, 0.
        std::array<double, 4> values{0.0, 0.0, 0.0, 0.0};
        for (int i = 0; i < entry.count; ++i) {
            bool ok = false;
            values[i] = parts.at(i).toDouble(&ok);
            if (!ok)
                return;
        }
        m_model = entry.model;
        m_components = values;
        return;
    }
}

QString BFColor::toString() const
{
    const ModelName *entry = modelEntry(m_model);
    if (!entry)
        return QString();
    QString text = QString::fromLatin1(entry->prefix);
    // QString::number keeps six significant digits, so 123.45678 is written as 123.457 and does
    // not read back exactly.
    for (int i = 0; i < entry->count; ++i)
        text += QLatin1Char(' ') + QString::number(m_components[i]);
    return text;
}

std::array<float, 4> BFColor::toPixel() const
{
    std::array<float, 4> pixel{};
    for (int i = 0; i < 4; ++i)
        pixel[i] = static_cast<float>(m_components[i] / 255.0);
    return pixel;
}

std::array<float, 3> BFColor::toRgbFloats() const
{
    std::array<double, 4> rgb = m_components;
    if (m_model != RGB) {
        // Starts from black, which remains the result when no hook is installed or the hook leaves
        // its target untouched.
        rgb = {0.0, 0.0, 0.0, 0.0};
        if (conversionHook)
            conversionHook(m_model, m_components.data(), RGB, rgb.data());
    }
    return {static_cast<float>(rgb[0] / 255.0), static_cast<float>(rgb[1] / 255.0),
            static_cast<float>(rgb[2] / 255.0)};
}

void BFColor::setRgbFloats(float red, float green, float blue)
{
    // The cast to int drops the fraction: 0.5 gives 127.5 and is stored as 127, while 1.2 is
    // clamped and stored as 255.
    auto scaled = [](float v) { return static_cast<double>(static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    m_model = RGB;
    m_components = {scaled(red), scaled(green), scaled(blue), 0.0};
}

bool BFColor::operator==(const BFColor &other) const
{
    return m_model == other.m_model && m_components == other.m_components;
}
