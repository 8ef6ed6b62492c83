/*
 * Builds a strip of three buttons and ties it to a preview widget that owns the state. The
 * constructor makes the buttons and the split menu, but nothing reaches the preview until
 * setMainWidget connects both directions. Clicks and menu choices call into the preview, and its
 * signals come back to set the icon, the pressed look and the checked state, so changes made
 * elsewhere show here too.
 */
#include "BeforeAfterWidget.h"

#include "LvPushButton.h"
#include "MainWidget.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>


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
    QIcon spotlight;
    spotlight.addFile(QStringLiteral("res:spotlight.png"), QSize(), QIcon::Normal, QIcon::Off);
    spotlight.addFile(QStringLiteral("res:spotlight-on.png"), QSize(), QIcon::Normal, QIcon::On);
    auditionButton_->setIcon(spotlight);
    auditionButton_->setIconSize(QSize(20, 20));
    auditionButton_->setFixedSize(24, 24);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(beforeButton_);
    row->addWidget(splitButton_);
    row->addWidget(auditionButton_);

    // The mode travels as the action's integer data and must equal a MainScene::SPLITMODE value.
    // Menu order is independent of it: the third entry, "After/Before Horizontal", carries 4.
    struct Split
    {
        const char* text;
        const char* icon;
        int mode;
    };
    // Each icon shows its split, the before half dark.
    static const Split splits[] = {{QT_TR_NOOP("No Split"), "res:split_none_24_normal.png", 0},
                                   {QT_TR_NOOP("Before/After Horizontal"), "res:split_vertical_AB_24_normal.png", 2},
                                   {QT_TR_NOOP("After/Before Horizontal"), "res:split_vertical_BA_24_normal.png", 4},
                                   {QT_TR_NOOP("Before/After Vertical"), "res:split_horizontal_BA_24_normal.png", 1},
                                   {QT_TR_NOOP("After/Before Vertical"), "res:split_horizontal_AB_24_normal.png", 3}};
    auto* menu = new QMenu(this);
    for (const Split& split : splits) {
        QAction* action = splitModeGroup_->addAction(QIcon(QLatin1String(split.icon)), tr(split.text));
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
    // Refusing a second call keeps the connections below from being doubled.
    if (!mainWidget || mainWidget_)
        return;
    mainWidget_ = mainWidget;
    // The current mode is read once here, since the signal reports only later changes; until then
    // the split button has no icon.
    onSplitModeChanged(mainWidget->splitMode());
    connect(mainWidget, &MainWidget::splitModeChanged, this, &BeforeAfterWidget::onSplitModeChanged);
    // The preview is also the context object, so these connections end with it and the captured
    // pointer is not used afterwards.
    connect(beforeButton_, &QPushButton::pressed, mainWidget, [mainWidget] { mainWidget->setShowOriginal(true); });
    connect(beforeButton_, &QPushButton::released, mainWidget, [mainWidget] { mainWidget->setShowOriginal(false); });
    // setDown emits neither pressed nor released, so mirroring the state does not call
    // setShowOriginal again.
    connect(mainWidget, &MainWidget::showOriginalChanged, beforeButton_, &QPushButton::setDown);
    // The clicked signal carries the state after the toggle and is not emitted by setChecked, so
    // the corrections here and below cannot start or end auditioning themselves.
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
    // The icon is left alone here; it follows when the preview reports the new mode.
    if (action && mainWidget_)
        mainWidget_->setSplitMode(MainScene::SPLITMODE(action->data().toInt()));
}

void BeforeAfterWidget::onSplitModeChanged(MainScene::SPLITMODE splitMode)
{
    // A mode that matches no menu entry leaves the previous icon and shownSplitMode_ in place.
    for (QAction* action : splitModeGroup_->actions())
        if (action->data().toInt() == int(splitMode)) {
            splitButton_->setIcon(action->icon());
            shownSplitMode_ = int(splitMode);
            return;
        }
}
