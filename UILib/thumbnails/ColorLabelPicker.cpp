#include "ColorLabelPicker.h"

#include <QStringList>

namespace {

const QStringList& names()
{
    static const QStringList english{QStringLiteral("Red"), QStringLiteral("Yellow"), QStringLiteral("Green"),
                                     QStringLiteral("Blue"), QStringLiteral("Purple")};
    return english;
}

}  // namespace

ColorLabelPicker::ColorLabelPicker(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setIconSize(QSize(20, 20));
    setFixedSize(24, 24);
}

int ColorLabelPicker::colorLabelFromString(const QString& text)
{
    return names().indexOf(text) + 1;
}

QString ColorLabelPicker::colorLabelName(int label)
{
    return label >= 1 && label <= 5 ? names().at(label - 1) : QString();
}

QColor ColorLabelPicker::colorLabelColor(int label)
{
    switch (label) {
    case ColorLabelRed:
        return QColor(240, 48, 48);
    case ColorLabelYellow:
        return QColor(240, 240, 48);
    case ColorLabelGreen:
        return QColor(48, 240, 48);
    case ColorLabelBlue:
        return QColor(152, 220, 251);
    case ColorLabelPurple:
        return QColor(144, 48, 240);
    default:
        return QColor();
    }
}
