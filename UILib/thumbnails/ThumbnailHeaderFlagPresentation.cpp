/*
 * Shows a group's flag as one of three icons, chosen by the number in the value. createContents
 * comes before setValue, since it resets the name to the unset flag.
 */
#include "ThumbnailHeaderFlagPresentation.h"

#include "ClickableGraphicsWidget.h"
#include "FlagPicker.h"
#include "HiDpiPixmap.h"


ThumbnailHeaderFlagPresentation::ThumbnailHeaderFlagPresentation(QGraphicsItem* parent)
    : ThumbnailHeaderPresentation(parent)
{
    // The pickers' shared icons are ready before the header's first value.
    FlagPicker::loadIcons();
}

void ThumbnailHeaderFlagPresentation::createContents()
{
    m_iconName = QStringLiteral("res:flag-unset-20x20.png");
    m_icon = createIconContents(m_iconName);
}

void ThumbnailHeaderFlagPresentation::setValue(int, int, const QVariant& value)
{
    // Text that is not a number converts to 0, so it shows the unset flag, as does any number
    // other than 1 and 2.
    const int flag = value.toInt();
    m_iconName = flag == 1   ? QStringLiteral("res:flag-on-20x20.png")
                 : flag == 2 ? QStringLiteral("res:flag-off-20x20.png")
                             : QStringLiteral("res:flag-unset-20x20.png");
    if (m_icon)
        m_icon->setPixmap(loadHiDpiPixmap(m_iconName));
}
