/*
 * Draws the header of a thumbnail group as one line of text, and gives derived headers the font,
 * colour and building blocks for their own contents. createContents makes the label, and until
 * then setValue has no effect and text() is empty. setValue passes the value through formatValue,
 * which treats a few photo roles specially and otherwise formats by the value's type.
 */
#include "ThumbnailHeaderPresentation.h"

#include "ClickableGraphicsWidget.h"
#include "HiDpiPixmap.h"
#include "StyleManager.h"

#include <QDateTime>
#include <QGraphicsLinearLayout>
#include <QRegularExpression>
#include <QSize>

namespace {

constexpr int Focal35mmRole = 271;
constexpr int FocalLengthRole = 272;
constexpr int IsoRole = 284;
constexpr int FStopRole = 285;

// Falls back to white when there is no style manager or it has no valid colour for text.
QColor styleTextColor()
{
    StyleManager* style = StyleManager::instance();
    const QColor colour = style ? style->color(QStringLiteral("Text")) : QColor();
    return colour.isValid() ? colour : QColor(Qt::white);
}

// The grouping level counts only for plain dates: 0 gives the full date, 1 month and year, 2 the
// year. In English, 5 March 2020 at level 1 becomes March 2020. Another level gives an empty text.
QString textByType(int groupBy, const QVariant& value, const QLocale& locale)
{
    switch (value.userType()) {
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (groupBy == 0)
            return locale.toString(date, QLocale::LongFormat);
        if (groupBy == 1)
            return locale.toString(date, QStringLiteral("MMMM yyyy"));
        if (groupBy == 2)
            return locale.toString(date, QStringLiteral("yyyy"));
        return QString();
    }
    case QMetaType::QDateTime: {
        // Converted to local time before it is split, since the date can differ from the one in
        // UTC.
        const QDateTime local = value.toDateTime().toLocalTime();
        if (!local.isValid())
            return QString();
        return QStringLiteral("%1 \u2022 %2")
            .arg(locale.toString(local.date(), QLocale::LongFormat), locale.toString(local.time(), QLocale::LongFormat));
    }
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        if (size.width() > 0 && size.height() > 0)
            return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
        return QString();
    }
    default:
        return value.toString();
    }
}

}  // namespace

ThumbnailHeaderPresentation::ThumbnailHeaderPresentation(QGraphicsItem* parent)
    : QGraphicsWidget(parent), m_textColor(styleTextColor()), m_font(font())
{
    // A font set in points reports a pixel size of -1, so the size is raised in the unit it was
    // set in: 12 pixels become 14, 9 points become 10.5.
    if (m_font.pixelSize() > 0)
        m_font.setPixelSize(m_font.pixelSize() + 2);
    else
        m_font.setPointSizeF(m_font.pointSizeF() + 1.5);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape);
}

ClickableGraphicsWidget* ThumbnailHeaderPresentation::makeLabel(bool clickable)
{
    auto* label = new ClickableGraphicsWidget(this);
    label->setClickable(clickable);
    label->setTextColor(m_textColor);
    label->setFont(m_font);
    return label;
}

void ThumbnailHeaderPresentation::createContents()
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = makeLabel(false);
    layout->addItem(m_label);
    setLayout(layout);
}

// Builds a row with one clickable icon; the stretch after it takes the spare width and keeps the
// icon at the start. The caller keeps the pointer to change the pixmap later, while the header
// owns the widget as its parent.
ClickableGraphicsWidget* ThumbnailHeaderPresentation::createIconContents(const QString& pixmapName)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    ClickableGraphicsWidget* icon = makeLabel(true);
    icon->setPixmap(loadHiDpiPixmap(pixmapName));
    layout->addItem(icon);
    layout->addStretch(1);
    setLayout(layout);
    return icon;
}

void ThumbnailHeaderPresentation::setValue(int role, int groupBy, const QVariant& value)
{
    // Elided on the left, so a text that is too long keeps its end.
    if (m_label)
        m_label->setText(formatValue(role, groupBy, value, m_locale), Qt::ElideLeft);
}

QString ThumbnailHeaderPresentation::text() const
{
    return m_label ? m_label->text() : QString();
}

// Photo values that are not numbers, or are zero or less, give an empty text rather than a
// misleading figure.
QString ThumbnailHeaderPresentation::formatValue(int role, int groupBy, const QVariant& value, const QLocale& locale)
{
    const QString typed = textByType(groupBy, value, locale);
    bool ok = false;
    switch (role) {
    case Focal35mmRole:
    case FocalLengthRole: {
        const double length = value.toDouble(&ok);
        if (!ok || length <= 1e-7)
            return QString();
        QString number = QString::number(length, 'f', 5);
        // Removes trailing zeros, and the point if nothing is left after it: 50.00000 becomes 50
        // and 4.25000 becomes 4.25.
        number.remove(QRegularExpression(QStringLiteral("\\.?0+$")));
        return number + QStringLiteral(" mm");
    }
    case IsoRole: {
        const int iso = value.toInt(&ok);
        // The number is only checked here; the text shown is the value's own.
        return ok && iso >= 1 ? tr("ISO %1").arg(typed) : QString();
    }
    case FStopRole: {
        const float stop = value.toFloat(&ok);
        if (!ok || stop <= 1e-7f)
            return QString();
        // Six significant digits hide the rounding of the float, so 2.8 does not show as
        // 2.79999995.
        return QStringLiteral("\u0192 / ") + QString::number(double(stop), 'g', 6);
    }
    default:
        return typed;
    }
}
