#pragma once

#include <QColor>
#include <QString>
#include <QToolButton>

// An item's colour label: none, red, yellow, green, blue or purple, held in
// the catalog and in the items' data as its English name. This form carries
// the conversions every thumbnail, header and menu shares; the picking
// button comes with the thumbnails' overlay controls.
class ColorLabelPicker : public QToolButton
{
    Q_OBJECT

public:
    enum ColorLabel {
        ColorLabelUnset = 0,
        ColorLabelRed = 1,
        ColorLabelYellow = 2,
        ColorLabelGreen = 3,
        ColorLabelBlue = 4,
        ColorLabelPurple = 5
    };
    Q_ENUM(ColorLabel)

    explicit ColorLabelPicker(QWidget* parent = nullptr);

    // 1 to 5 for exactly "Red" ... "Purple"; 0 for anything else.
    static int colorLabelFromString(const QString& text);
    static QString colorLabelName(int label);
    // Invalid for 0 and anything outside 1 to 5.
    static QColor colorLabelColor(int label);
};
