#include "ThumbnailHeaderColorPresentation.h"

#include "ClickableGraphicsWidget.h"
#include "ColorLabelPicker.h"
#include "HiDpiPixmap.h"

#include <QGraphicsLinearLayout>

ThumbnailHeaderColorPresentation::ThumbnailHeaderColorPresentation(QGraphicsItem* parent)
    : ThumbnailHeaderPresentation(parent)
{
}

void ThumbnailHeaderColorPresentation::createContents()
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_icon = makeLabel(true);
    m_iconName = QStringLiteral("res:color-square-unset-20x20.png");
    m_icon->setPixmap(loadHiDpiPixmap(m_iconName));
    layout->addItem(m_icon);
    layout->addStretch(1);
    setLayout(layout);
}

void ThumbnailHeaderColorPresentation::setValue(int, int, const QVariant& value)
{
    static const char* const letters[] = {"unset", "r", "y", "g", "b", "p"};
    const int label = ColorLabelPicker::colorLabelFromString(value.toString());
    m_iconName = QStringLiteral("res:color-square-%1-20x20.png").arg(QLatin1String(letters[label]));
    if (m_icon)
        m_icon->setPixmap(loadHiDpiPixmap(m_iconName));
}
