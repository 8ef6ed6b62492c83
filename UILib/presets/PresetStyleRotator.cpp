/*
 * Puts a RotatorButton behind a tool button: the rotator holds the choices and the current value,
 * and this class converts that value to and from PresetStyle. A click is passed to the rotator,
 * whose signals come back as presetStyleChanged, a new button icon and an analytics event. They
 * are connected before the items are added, so an icon change raised while filling reaches the
 * button too.
 */
#include "PresetStyleRotator.h"

#include "Analytics.h"
#include "RotatorButton.h"
#include "WindowUtils.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QPainter>

namespace {

// The style's picture drawn here when the program's pictures lack it: rows
// of names, or one to three columns of tiles.
QIcon drawnIcon(int style, const QColor& colour)
{
    QPixmap pixmap(36, 36);
    // At ratio 2 the 36 pixels span 18 logical units, the icon size the button sets, and the
    // coordinates below are in those units.
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    if (style == 0) {
        for (int row = 0; row < 4; ++row)
            painter.drawRect(QRectF(2, 2.5 + row * 4, 14, 1.5));
    } else {
        const qreal gap = 1.5;
        // The columns share 16 units less the gaps: two are (16 - 1.5) / 2 = 7.25 wide, at x = 1
        // and x = 9.75. The style is the divisor, so 0 has to take the branch above.
        const qreal width = (16 - gap * (style - 1)) / style;
        for (int column = 0; column < style; ++column)
            for (int row = 0; row < 2; ++row)
                painter.drawRect(QRectF(1 + column * (width + gap), 2 + row * 7.5, width, 6));
    }
    return QIcon(pixmap);
}

QIcon styleIcon(const char* file, int style, const QColor& colour)
{
    const QString name = QLatin1String(file);
    // mid(4) drops the "res:" prefix: "res:one_column_normal.png" is looked up as
    // ":/res/one_column_normal.png".
    const QString resource = QStringLiteral(":/res/") + name.mid(4);
    if (QFile::exists(resource) || QFile::exists(name))
        return QIcon(name);
    return drawnIcon(style, colour);
}

} // namespace

PresetStyleRotator::PresetStyleRotator(QWidget* parent) : QToolButton(parent), rotator_(new RotatorButton(this))
{
    setObjectName(QStringLiteral("presetStyleRotator"));
    setAutoRaise(true);
    setIconSize(QSize(18, 18));
    setFixedSize(22, 22);
    connect(this, &QToolButton::clicked, rotator_, &RotatorButton::click);
    // One change, one signal: a click reports its new style once.
    connect(rotator_, &RotatorButton::valueChanged, this,
            [this](int value) { emit presetStyleChanged(PresetStyle(value)); });
    connect(rotator_, &RotatorButton::clicked, this, [](int value) {
        if (Analytics* analytics = Analytics::instance())
            analytics->trackEvent(QStringLiteral("Presets"), QStringLiteral("Columns %1").arg(value));
    });
    connect(rotator_, &RotatorButton::changeIcon, this, [this](const QIcon& icon, qreal) { setIcon(icon); });
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    const struct
    {
        const char* text;
        const char* normal;
        const char* active;
    } styles[] = {
        {QT_TR_NOOP("Name Only"), "res:text_columns_normal.png", "res:text_columns_active.png"},
        {QT_TR_NOOP("One Column"), "res:one_column_normal.png", "res:one_column_active.png"},
        {QT_TR_NOOP("Two Columns"), "res:two_columns_normal.png", "res:two_columns_active.png"},
        {QT_TR_NOOP("Three Columns"), "res:three_columns_normal.png", "res:three_columns_active.png"},
    };
    // The loop value is both the table index and the PresetStyle number, so the table must keep
    // the enum's order.
    for (int value = 0; value < 4; ++value)
        rotator_->addItem(tr(styles[value].text), styleIcon(styles[value].normal, value, QColor(170, 170, 170)),
                          QIcon(), value, ratio);
    for (int value = 0; value < 4; ++value) {
        // Active pictures have no drawn substitute; where the resource is absent, no active icon
        // is set.
        if (QFile::exists(QStringLiteral(":/res/") + QLatin1String(styles[value].active).mid(4)))
            rotator_->setActiveIcon(value, QLatin1String(styles[value].active));
    }
}

PresetStyleRotator::PresetStyle PresetStyleRotator::presetStyle() const
{
    return PresetStyle(rotator_->value());
}

void PresetStyleRotator::setPresetStyle(PresetStyleRotator::PresetStyle presetStyle)
{
    rotator_->setValue(int(presetStyle));
}

void PresetStyleRotator::contextMenuEvent(QContextMenuEvent* event)
{
    // A point off every screen would put the menu where nobody sees it.
    const QPoint at = nearestPointOnAScreen(event->globalPos());
    rotator_->showMenu(this, at);
}
