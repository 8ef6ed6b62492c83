#include "BeforeAfterWidget.h"

#include "LvPushButton.h"
#include "MainWidget.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

// A frame split as the mode splits the preview, the "before" half light.
QIcon splitIcon(int mode)
{
    QPixmap pixmap(48, 48);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QRectF frame(3, 5, 18, 14);
    const QColor light(0xd8, 0xd8, 0xd8);
    painter.setPen(QPen(light, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    if (mode != 0) {
        const bool sideBySide = mode == 2 || mode == 4;
        const bool beforeFirst = mode == 2 || mode == 1;
        QRectF before = frame;
        if (sideBySide)
            before.setWidth(frame.width() / 2);
        else
            before.setHeight(frame.height() / 2);
        if (!beforeFirst)
            before.translate(sideBySide ? frame.width() / 2 : 0, sideBySide ? 0 : frame.height() / 2);
        painter.fillRect(before, light.darker(160));
        painter.drawLine(sideBySide ? QLineF(frame.center().x(), frame.top(), frame.center().x(), frame.bottom())
                                    : QLineF(frame.left(), frame.center().y(), frame.right(), frame.center().y()));
    }
    painter.end();
    return QIcon(pixmap);
}

QIcon spotlightIcon()
{
    QIcon icon;
    for (const bool on : {false, true}) {
        QPixmap pixmap(40, 40);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = on ? QColor(0xf0, 0xb0, 0x30) : QColor(0xd8, 0xd8, 0xd8);
        painter.setPen(QPen(colour, 1.5));
        painter.setBrush(on ? colour : Qt::transparent);
        painter.drawEllipse(QRectF(5, 3, 10, 10));
        painter.drawLine(QLineF(10, 13, 10, 17));
        painter.end();
        icon.addPixmap(pixmap, QIcon::Normal, on ? QIcon::On : QIcon::Off);
    }
    return icon;
}

} // namespace

BeforeAfterWidget::BeforeAfterWidget(QWidget* parent)
    : QWidget(parent)
    , splitModeGroup_(new QActionGroup(this))
{
    beforeButton_ = new LvPushButton(tr("Before"), this);
    beforeButton_->setToolTip(tr("Press \\ to show original image"));
    splitButton_ = new QToolButton(this);
    splitButton_->setToolTip(tr("Split Preview"));
    splitButton_->setIconSize(QSize(20, 20));
    splitButton_->setFixedSize(24, 24);
    splitButton_->setProperty("MenuIndicator", false);
    splitButton_->setPopupMode(QToolButton::InstantPopup);
    auditionButton_ = new QToolButton(this);
    auditionButton_->setObjectName(QStringLiteral("auditionButton"));
    auditionButton_->setToolTip(tr("Audition presets with this image"));
    auditionButton_->setCheckable(true);
    auditionButton_->setAutoRaise(true);
    auditionButton_->setIcon(spotlightIcon());
    auditionButton_->setIconSize(QSize(20, 20));
    auditionButton_->setFixedSize(24, 24);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(beforeButton_);
    row->addWidget(splitButton_);
    row->addWidget(auditionButton_);

    struct Split
    {
        const char* text;
        int mode;
    };
    static const Split splits[] = {{QT_TR_NOOP("No Split"), 0},
                                   {QT_TR_NOOP("Before/After Horizontal"), 2},
                                   {QT_TR_NOOP("After/Before Horizontal"), 4},
                                   {QT_TR_NOOP("Before/After Vertical"), 1},
                                   {QT_TR_NOOP("After/Before Vertical"), 3}};
    auto* menu = new QMenu(this);
    for (const Split& split : splits) {
        QAction* action = splitModeGroup_->addAction(splitIcon(split.mode), tr(split.text));
        action->setData(split.mode);
        menu->addAction(action);
    }
    splitButton_->setMenu(menu);
    connect(splitModeGroup_, &QActionGroup::triggered, this, &BeforeAfterWidget::splitTriggered);
}

QList<QAction*> BeforeAfterWidget::splitActions() const
{
    return splitModeGroup_->actions();
}

void BeforeAfterWidget::setMainWidget(MainWidget* mainWidget)
{
    if (!mainWidget || mainWidget_)
        return;
    mainWidget_ = mainWidget;
    onSplitModeChanged(mainWidget->splitMode());
    connect(mainWidget, &MainWidget::splitModeChanged, this, &BeforeAfterWidget::onSplitModeChanged);
    connect(beforeButton_, &QPushButton::pressed, mainWidget, [mainWidget] { mainWidget->setShowOriginal(true); });
    connect(beforeButton_, &QPushButton::released, mainWidget, [mainWidget] { mainWidget->setShowOriginal(false); });
    connect(mainWidget, &MainWidget::showOriginalChanged, beforeButton_, &QPushButton::setDown);
    connect(auditionButton_, &QToolButton::clicked, mainWidget, [this, mainWidget](bool checked) {
        if (checked)
            mainWidget->auditionSetting(QString(), false);
        else
            mainWidget->endAuditioning();
        // A preview that is not shown starts nothing: the button stays off.
        auditionButton_->setChecked(mainWidget->isAuditioning());
    });
    connect(mainWidget, &MainWidget::auditioningStarted, auditionButton_, [this] { auditionButton_->setChecked(true); });
    connect(mainWidget, &MainWidget::auditioningFinished, auditionButton_, [this] { auditionButton_->setChecked(false); });
}

void BeforeAfterWidget::setSplitButtonVisible(bool visible)
{
    splitButton_->setVisible(visible);
}

void BeforeAfterWidget::splitTriggered(QAction* action)
{
    if (action && mainWidget_)
        mainWidget_->setSplitMode(MainScene::SPLITMODE(action->data().toInt()));
}

void BeforeAfterWidget::onSplitModeChanged(MainScene::SPLITMODE splitMode)
{
    for (QAction* action : splitModeGroup_->actions())
        if (action->data().toInt() == int(splitMode)) {
            splitButton_->setIcon(action->icon());
            shownSplitMode_ = int(splitMode);
            return;
        }
}
