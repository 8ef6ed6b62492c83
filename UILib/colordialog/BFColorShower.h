#pragma once

#include "BFColor.h"
#include "BFColorComponentValue.h"

#include <QColor>
#include <QWidget>

class BFColSpinBox;
class BFColorShowLabel;
class BFPercentSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The colour dialog's panel: a swatch of the new and the initial colour and
// the current colour's fields in HSB (degrees and percent), RGB, hex and,
// for a host plug-in, CMYK ink percent. Each field edits the colour and the
// others follow; the radio buttons choose the pickers' component. A colour
// that came in or was last edited as CMYK leaves as CMYK, unconverted.
class BFColorShower : public QWidget
{
    Q_OBJECT
public:
    BFColorShower(QWidget* parent, const BFColor& initial, bool cmykFields);

    QColor currentQColor() const { return m_color; }
    BFColor currentBFColor() const;
    BFColor initialColor() const;
    DominantComponentId dominantComponent() const { return m_dominant; }
    void setDominantComponent(DominantComponentId id);
    void retranslateUi();

    // RGB to the CMYK components (255 minus the ink on 0..255), in the
    // order cyan, magenta, yellow, black.
    static void cmykComponentsOf(const QColor& color, float out[4]);

signals:
    void currentColorChanged(QColor color);
    void DominantColorComponentChanged(DominantComponentId new_component);

public slots:
    void setColor(QColor new_color);
    void setColorAndEmitColorChanged(BFColor new_color);
    void currentColorRequested();

private slots:
    void rgbEd();
    void hsvEd();
    void CMYKEdited();
    void RawHexEdited(QString value);

private:
    void updateHsbFields();
    void updateRgbFields();
    void updateHexField();
    void updateCmykFields();
    void showCmykValues();
    void updateSwatch();
    void chooseComponent(DominantComponentId id, bool on);

    float m_cmyk[4] = {255.0f, 255.0f, 255.0f, 255.0f};
    QColor m_color;
    bool m_cmykAuthority = false;
    bool m_cmykFields = false;
    DominantComponentId m_dominant = ColorComponents::kDefault;

    BFColorShowLabel* m_swatch = nullptr;
    BFColSpinBox* m_hue = nullptr;
    BFPercentSpinBox* m_saturation = nullptr;
    BFPercentSpinBox* m_brightness = nullptr;
    BFColSpinBox* m_red = nullptr;
    BFColSpinBox* m_green = nullptr;
    BFColSpinBox* m_blue = nullptr;
    QLineEdit* m_hex = nullptr;
    BFPercentSpinBox* m_inks[4] = {};
    QRadioButton* m_radios[6] = {};
    QLabel* m_names[10] = {};
    QLabel* m_units[3] = {};
    QLabel* m_inkNames[4] = {};
    QLabel* m_inkUnits[4] = {};
};
