#include "ThumbnailHeaderFlagPresentation.h"

#include "ClickableGraphicsWidget.h"
#include "HiDpiPixmap.h"

#include <QGraphicsLinearLayout>

ThumbnailHeaderFlagPresentation::ThumbnailHeaderFlagPresentation(QGraphicsItem* parent)
    : ThumbnailHeaderPresentation(parent)
{
}

void ThumbnailHeaderFlagPresentation::createContents()
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_icon = makeLabel(true);
    m_iconName = QStringLiteral("res:flag-unset-20x20.png");
    m_icon->setPixmap(loadHiDpiPixmap(m_iconName));
    layout->addItem(m_icon);
    layout->addStretch(1);
    setLayout(layout);
}

void ThumbnailHeaderFlagPresentation::setValue(int, int, const QVariant& value)
{
    const int flag = value.toInt();
    m_iconName = flag == 1   ? QStringLiteral("res:flag-on-20x20.png")
                 : flag == 2 ? QStringLiteral("res:flag-off-20x20.png")
                             : QStringLiteral("res:flag-unset-20x20.png");
    if (m_icon)
        m_icon->setPixmap(loadHiDpiPixmap(m_iconName));
}
