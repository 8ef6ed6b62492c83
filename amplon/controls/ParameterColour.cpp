/*
 * Reads a colour text into a model number and up to four integers, writes them back as text, and
 * makes a QColor of them. Reading and writing walk the same table of prefixes and component
 * counts, so both keep to one format.
 */
#include "ParameterColour.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace amplon {

namespace {

struct ModelName
{
    int model;
    char const* prefix;
    int count;
};

ModelName const kModels[] = {{ParameterColour::RGB, "RGB", 3},
                             {ParameterColour::HSB, "HSB", 3},
                             {ParameterColour::CMYK, "CMYK", 4},
                             {ParameterColour::Lab, "Lab", 3},
                             {ParameterColour::Gray, "Gray", 1}};

} // namespace

ParameterColour::ParameterColour(QColor const& colour)
    : model(RGB), components{colour.red(), colour.green(), colour.blue(), 0}
{
}

ParameterColour ParameterColour::fromText(QString const& text)
{
    ParameterColour out;
    out.read(text);
    return out;
}

bool ParameterColour::read(QString const& text)
{
    // Colour texts come from settings files: short, or no colour of ours.
    QStringList const words = text.left(256).split(QRegularExpression(QStringLiteral("[:\\s]+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    for (ModelName const& m : kModels)
    {
        // The prefix must match in case. "RGB: 1 2" is one number short and is refused; words past
        // the last component are ignored.
        if (words[0] != QLatin1String(m.prefix) || words.size() < 1 + m.count)
            continue;
        // Filled apart from this colour, so that a bad number halfway through changes nothing.
        ParameterColour got;
        got.model = m.model;
        got.components[3] = 0;
        for (int i = 0; i < m.count; ++i)
        {
            bool ok = false;
            int const v = words[1 + i].toInt(&ok);
            if (!ok)
                return false;
            // Numbers out of range are clamped, not refused: 300 becomes 255, and -200 becomes
            // -128 in Lab's second and third components but 0 elsewhere.
            got.components[i] = std::clamp(v, m.model == Lab && i > 0 ? -128 : 0, 255);
        }
        *this = got;
        return true;
    }
    return false;
}

QString ParameterColour::text() const
{
    for (ModelName const& m : kModels)
        if (m.model == model)
        {
            QString out = QLatin1String(m.prefix) + QStringLiteral(": ");
            for (int i = 0; i < m.count; ++i)
                out += QString::number(components[i]) + QLatin1Char(' ');
            return out;
        }
    return QString();
}

QColor ParameterColour::toQColor() const
{
    int const* c = components;
    switch (model)
    {
    case HSB:
        // The hue is stored as 0 to 255 and Qt wants degrees: 128 gives 180, 255 gives 359.
        return QColor::fromHsv(c[0] * 359 / 255, c[1], c[2]);
    case CMYK:
        return QColor::fromCmyk(c[0], c[1], c[2], c[3]);
    case Gray:
        return QColor(c[0], c[0], c[0]);
    case Lab:
        // Lightness alone: enough for a swatch.
        return QColor(c[0], c[0], c[0]);
    default:
        return QColor(c[0], c[1], c[2]);
    }
}

bool ParameterColour::operator==(ParameterColour const& o) const
{
    // Components the model does not use are compared too; read() leaves them at their defaults, so
    // equal Gray texts compare equal.
    return model == o.model && std::equal(components, components + 4, o.components);
}

} // namespace amplon
