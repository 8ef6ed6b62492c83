/*
 * Keeps one current colour, m_color, and shows it in a swatch and in groups of fields for HSB,
 * RGB, hex and, if asked for, CMYK. An edit in one group computes m_color from that group,
 * rewrites the other groups without raising their edit signals and emits currentColorChanged; the
 * edited group is left as the user typed it. m_cmykAuthority decides what currentBFColor returns:
 * the components in m_cmyk while it is true, m_color otherwise. The constructor leaves the fields
 * unfilled, so setColor or setColorAndEmitColorChanged has to follow it.
 */
#include "BFColorShower.h"

#include "BFColSpinBox.h"
#include "BFColorShowLabel.h"
#include "BFPercentSpinBox.h"
#include "HexStringValidator.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

enum Name { HueName, SaturationName, BrightnessName, RedName, GreenName, BlueName, HexName, NameCount };

// Writes a spin box without it reporting an edit.
template <typename Box>
void setQuietly(Box* box, int value)
{
    // The earlier state is put back instead of false, so a box the caller had already blocked
    // stays blocked.
    const bool wasBlocked = box->blockSignals(true);
    box->setValue(value);
    box->blockSignals(wasBlocked);
}

} // namespace

BFColorShower::BFColorShower(QWidget* parent, const BFColor& initial, bool cmykFields)
    : QWidget(parent), m_color(initial.toQColor()), m_cmykFields(cmykFields)
{
    auto* column = new QVBoxLayout(this);
    m_swatch = new BFColorShowLabel(this, initial);
    m_swatch->setObjectName(QStringLiteral("swatch"));
    m_swatch->setFixedSize(60, 60);
    column->addWidget(m_swatch);
    connect(m_swatch, &BFColorShowLabel::colorReverted, this, &BFColorShower::setColorAndEmitColorChanged);

    auto* grid = new QGridLayout;
    const int spacing = grid->spacing() < 0 ? 6 : grid->spacing();
    grid->setContentsMargins(spacing, spacing, spacing, spacing);
    column->addLayout(grid);

    static const char* const radioNames[6] = {"hueRadio", "saturationRadio", "brightnessRadio",
                                              "redRadio", "greenRadio", "blueRadio"};
    for (int i = 0; i < 6; ++i) {
        m_radios[i] = new QRadioButton(this);
        m_radios[i]->setObjectName(QLatin1String(radioNames[i]));
        // The loop index is the component id, so radioNames, and fields and rows below, have to
        // keep the same order.
        connect(m_radios[i], &QRadioButton::toggled, this, [this, i](bool on) { chooseComponent(i, on); });
    }
    // Brightness until the dialog sets the stored choice.
    m_radios[ColorComponents::kDefault]->setChecked(true);
    for (int i = 0; i < NameCount; ++i)
        m_names[i] = new QLabel(this);
    for (auto& unit : m_units)
        unit = new QLabel(this);

    m_hue = new BFColSpinBox(this);
    m_hue->setObjectName(QStringLiteral("hueField"));
    m_hue->setRange(0, 359);
    m_saturation = new BFPercentSpinBox(255.0f, this);
    m_saturation->setObjectName(QStringLiteral("saturationField"));
    m_brightness = new BFPercentSpinBox(255.0f, this);
    m_brightness->setObjectName(QStringLiteral("brightnessField"));
    m_red = new BFColSpinBox(this);
    m_red->setObjectName(QStringLiteral("redField"));
    m_green = new BFColSpinBox(this);
    m_green->setObjectName(QStringLiteral("greenField"));
    m_blue = new BFColSpinBox(this);
    m_blue->setObjectName(QStringLiteral("blueField"));

    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    QWidget* const fields[6] = {m_hue, m_saturation, m_brightness, m_red, m_green, m_blue};
    const int rows[6] = {1, 2, 3, 5, 6, 7};
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(m_radios[i], rows[i], 0);
        grid->addWidget(m_names[i], rows[i], 1, left);
        grid->addWidget(fields[i], rows[i], 2);
    }
    for (int i = 0; i < 3; ++i)
        grid->addWidget(m_units[i], rows[i], 3);
    auto* gap = new QLabel(this);
    gap->setContentsMargins(0, 0, 0, 0);
    gap->setMaximumHeight(1);
    grid->addWidget(gap, 4, 1);
    grid->addWidget(m_names[HexName], 8, 0, right);
    m_hex = new QLineEdit(this);
    m_hex->setObjectName(QStringLiteral("hexField"));
    m_hex->setAlignment(left);
    m_hex->setMaximumWidth(78);
    m_hex->setMaxLength(8);
    m_hex->setValidator(new HexStringValidator(m_hex));
    // H demands a hex digit and h allows one, so a partly filled field is possible; six digits and
    // two blanks make the eight characters of the length limit.
    m_hex->setInputMask(QStringLiteral("Hh hh hh"));
    grid->addWidget(m_hex, 8, 1, 1, 2);
    grid->setColumnMinimumWidth(4, 30);

    if (m_cmykFields) {
        static const char* const inkNames[4] = {"cyanField", "magentaField", "yellowField", "blackField"};
        for (int i = 0; i < 4; ++i) {
            m_inkNames[i] = new QLabel(this);
            m_inks[i] = new BFPercentSpinBox(255.0f, this);
            m_inks[i]->setObjectName(QLatin1String(inkNames[i]));
            m_inkUnits[i] = new QLabel(this);
            grid->addWidget(m_inkNames[i], i + 1, 6, right);
            grid->addWidget(m_inks[i], i + 1, 7);
            grid->addWidget(m_inkUnits[i], i + 1, 8);
            connect(m_inks[i], qOverload<int>(&QSpinBox::valueChanged), this, &BFColorShower::CMYKEdited);
        }
    }

    for (QSpinBox* box : {static_cast<QSpinBox*>(m_hue), static_cast<QSpinBox*>(m_saturation),
                          static_cast<QSpinBox*>(m_brightness)})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &BFColorShower::hsvEd);
    for (QSpinBox* box : {m_red, m_green, m_blue})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &BFColorShower::rgbEd);
    connect(m_hex, &QLineEdit::textEdited, this, &BFColorShower::RawHexEdited);
    retranslateUi();
}

void BFColorShower::retranslateUi()
{
    m_names[HueName]->setText(tr("H:"));
    m_names[SaturationName]->setText(tr("S:"));
    m_names[BrightnessName]->setText(tr("B:", "HSB Brightness"));
    m_names[RedName]->setText(tr("R:"));
    m_names[GreenName]->setText(tr("G:"));
    m_names[BlueName]->setText(tr("B:", "RGB Blue"));
    m_names[HexName]->setText(tr("#"));
    m_units[0]->setText(QString(QChar(0x00B0)));
    m_units[1]->setText(tr("%"));
    m_units[2]->setText(tr("%"));
    if (m_cmykFields) {
        const QString inks[4] = {tr("C:"), tr("M:"), tr("Y:"), tr("K:")};
        for (int i = 0; i < 4; ++i) {
            m_inkNames[i]->setText(inks[i]);
            m_inkUnits[i]->setText(tr("%"));
        }
    }
}

// Black is the smallest of the three complements, and the other inks are what remains of theirs,
// scaled by 1 - k. Red (255, 0, 0) has k = 0 and inks 0, 1, 1, 0, which come out as 255, 0, 0,
// 255.
void BFColorShower::cmykComponentsOf(const QColor& color, float out[4])
{
    const double r = color.red() / 255.0;
    const double g = color.green() / 255.0;
    const double b = color.blue() / 255.0;
    const double k = std::min({1.0 - r, 1.0 - g, 1.0 - b});
    double inks[4] = {0.0, 0.0, 0.0, k};
    // Pure black has k = 1 and would divide by zero; its other inks stay 0, giving 255, 255, 255,
    // 0.
    if (k < 1.0) {
        inks[0] = (1.0 - r - k) / (1.0 - k);
        inks[1] = (1.0 - g - k) / (1.0 - k);
        inks[2] = (1.0 - b - k) / (1.0 - k);
    }
    for (int i = 0; i < 4; ++i)
        out[i] = float(std::trunc(255.0 * (1.0 - inks[i])));
}

BFColor BFColorShower::currentBFColor() const
{
    // m_cmyk may hold leftovers of an earlier CMYK colour, so it counts only while the flag is
    // set. Adding 0.5 before floor rounds to the nearest integer.
    if (m_cmykAuthority)
        return BFColor(BFColor::CMYK, int(std::floor(m_cmyk[0] + 0.5f)), int(std::floor(m_cmyk[1] + 0.5f)),
                       int(std::floor(m_cmyk[2] + 0.5f)), int(std::floor(m_cmyk[3] + 0.5f)));
    return BFColor(m_color);
}

BFColor BFColorShower::initialColor() const
{
    return m_swatch->initialColor();
}

void BFColorShower::setDominantComponent(DominantComponentId id)
{
    id = ColorComponents::sanitized(id);
    {
        // The radio is checked silently so that chooseComponent does not emit as well; the signal
        // below goes out once, even if the radio was already checked. The radio that loses its
        // mark reports off, which chooseComponent ignores.
        const bool wasBlocked = m_radios[id]->blockSignals(true);
        m_radios[id]->setChecked(true);
        m_radios[id]->blockSignals(wasBlocked);
    }
    m_dominant = id;
    emit DominantColorComponentChanged(id);
}

void BFColorShower::chooseComponent(DominantComponentId id, bool on)
{
    if (!on)
        return;
    m_dominant = id;
    emit DominantColorComponentChanged(id);
}

void BFColorShower::updateHsbFields()
{
    // QColor gives a grey the hue -1, which the field's range of 0 to 359 raises to 0.
    setQuietly(m_hue, m_color.hsvHue());
    m_saturation->setScaledValue(m_color.hsvSaturation());
    m_brightness->setScaledValue(m_color.value());
}

void BFColorShower::updateRgbFields()
{
    setQuietly(m_red, m_color.red());
    setQuietly(m_green, m_color.green());
    setQuietly(m_blue, m_color.blue());
}

void BFColorShower::updateHexField()
{
    const bool wasBlocked = m_hex->blockSignals(true);
    // The mask drops the alpha byte of rgb(); zero padding keeps six digits, so (0, 128, 255)
    // becomes 0080ff.
    m_hex->setText(QStringLiteral("%1").arg(m_color.rgb() & 0xFFFFFFu, 6, 16, QLatin1Char('0')));
    m_hex->blockSignals(wasBlocked);
}

void BFColorShower::updateCmykFields()
{
    if (!m_cmykFields)
        return;
    float components[4];
    cmykComponentsOf(m_color, components);
    // Components count down from 255, so the subtraction gives the ink: component 0 is 255 of ink
    // and shows 100 %.
    for (int i = 0; i < 4; ++i)
        m_inks[i]->setScaledValue(255.0 - double(components[i]));
}

// Shows the stored components themselves. Deriving them from m_color, as updateCmykFields does,
// could show another ink mix, since different mixes can give the same RGB colour.
void BFColorShower::showCmykValues()
{
    if (!m_cmykFields)
        return;
    for (int i = 0; i < 4; ++i)
        m_inks[i]->setScaledValue(255.0 - double(m_cmyk[i]));
}

void BFColorShower::updateSwatch()
{
    m_swatch->setColor(m_color);
    m_swatch->update();
}

void BFColorShower::rgbEd()
{
    m_color = QColor(m_red->value(), m_green->value(), m_blue->value());
    m_cmykAuthority = false;
    updateHsbFields();
    updateCmykFields();
    updateHexField();
    updateSwatch();
    emit currentColorChanged(m_color);
}

void BFColorShower::hsvEd()
{
    m_color = QColor::fromHsv(m_hue->value(), m_saturation->scaledValue(), m_brightness->scaledValue());
    m_cmykAuthority = false;
    updateRgbFields();
    updateCmykFields();
    updateHexField();
    updateSwatch();
    emit currentColorChanged(m_color);
}

void BFColorShower::RawHexEdited(QString value)
{
    // The text carries the blanks of the input mask, which toUInt would refuse inside the number.
    value.remove(QLatin1Char(' '));
    bool ok = false;
    // Empty text does not parse and leaves the colour as it is. Fewer than six digits fill from
    // the right: ff alone is 0x0000FF, red 0, green 0, blue 255.
    const uint number = value.toUInt(&ok, 16);
    if (!ok)
        return;
    m_color = QColor(int((number >> 16) & 0xFF), int((number >> 8) & 0xFF), int(number & 0xFF));
    m_cmykAuthority = false;
    updateHsbFields();
    updateRgbFields();
    updateCmykFields();
    updateSwatch();
    emit currentColorChanged(m_color);
}

void BFColorShower::CMYKEdited()
{
    // Turns ink percent into a component: 50 * 255 / 100 is 127.5, truncated to 127, and 255 - 127
    // stores 128.
    for (int i = 0; i < 4; ++i)
        m_cmyk[i] = 255.0f - float(std::trunc(double(m_inks[i]->percentValue() * 255.0f) / 100.0));
    m_color = BFColor(BFColor::CMYK, int(int16_t(m_cmyk[0])), int(int16_t(m_cmyk[1])), int(int16_t(m_cmyk[2])),
                      int(int16_t(m_cmyk[3])))
                  .toQColor();
    // From here m_color is just the RGB rendering for the swatch and the other fields, while the
    // typed inks are what currentBFColor returns.
    m_cmykAuthority = true;
    updateRgbFields();
    updateHsbFields();
    updateHexField();
    updateSwatch();
    emit currentColorChanged(m_color);
}

// Emits nothing, unlike setColorAndEmitColorChanged, and drops the CMYK authority: the ink fields
// then show values derived from RGB.
void BFColorShower::setColor(QColor new_color)
{
    m_color = new_color;
    m_cmykAuthority = false;
    updateHsbFields();
    updateRgbFields();
    updateHexField();
    updateCmykFields();
    updateSwatch();
}

void BFColorShower::setColorAndEmitColorChanged(BFColor new_color)
{
    m_color = new_color.toQColor();
    // A CMYK colour keeps its own components instead of ones recomputed from RGB, so it leaves as
    // it came; showCmykValues needs m_cmyk filled first.
    if (new_color.model() == BFColor::CMYK) {
        for (int i = 0; i < 4; ++i)
            m_cmyk[i] = float(new_color.component(i));
        m_cmykAuthority = true;
        showCmykValues();
    } else {
        m_cmykAuthority = false;
        updateCmykFields();
    }
    updateHsbFields();
    updateRgbFields();
    updateHexField();
    updateSwatch();
    emit currentColorChanged(m_color);
}

void BFColorShower::currentColorRequested()
{
    emit currentColorChanged(m_color);
}
