/*
 * Shows a group's colour label as a square icon, picked by resource name from the label's number.
 * createContents comes before setValue, since it resets the name to the unset square.
 */
#include "ThumbnailHeaderColorPresentation.h"

#include "ClickableGraphicsWidget.h"
#include "ColorLabelPicker.h"
#include "HiDpiPixmap.h"


ThumbnailHeaderColorPresentation::ThumbnailHeaderColorPresentation(QGraphicsItem* parent)
    : ThumbnailHeaderPresentation(parent)
{
    // The pickers' shared icons are ready before the header's first value.
    ColorLabelPicker::initIcons();
}

void ThumbnailHeaderColorPresentation::createContents()
{
    m_iconName = QStringLiteral("res:color-square-unset-20x20.png");
    m_icon = createIconContents(m_iconName);
}

void ThumbnailHeaderColorPresentation::setValue(int, int, const QVariant& value)
{
    // Indexed by the label's number, so the order must match ColorLabelPicker: 2 gives y and
    // res:color-square-y-20x20.png.
    static const char* const letters[] = {"unset", "r", "y", "g", "b", "p"};
    const int label = ColorLabelPicker::colorLabelFromString(value.toString());
    m_iconName = QStringLiteral("res:color-square-%1-20x20.png").arg(QLatin1String(letters[label]));
    if (m_icon)
        m_icon->setPixmap(loadHiDpiPixmap(m_iconName));
}
