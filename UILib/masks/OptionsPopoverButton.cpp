/*
 * Keeps one content widget alive for the life of the button and lends it to a window built anew at
 * each opening. open() raises inProgress, announces the opening, moves the widget into a popover
 * or dialog and waits in that window's exec(), then takes the widget back and deletes the window.
 * A timer lowers inProgress afterwards, and until then open() returns at once.
 */
#include "OptionsPopoverButton.h"

#include "PicklistWidget.h"
#include "Popover.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

OptionsPopoverButton::OptionsPopoverButton(const QString& objectName, const QString& toolTip, QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(objectName);
    setFixedSize(20, 20);
    setFocusPolicy(Qt::NoFocus);
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/manage_preset.png"), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral(":/res/manage_preset_disabled.png"), QSize(), QIcon::Disabled);
    icon.addFile(QStringLiteral(":/res/manage_preset_active.png"), QSize(), QIcon::Active);
    setIcon(icon);
    setIconSize(QSize(16, 16));
    setToolTip(toolTip);
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setProperty("MenuIndicator", false);
    contentWidget = new QWidget;
    contentWidget->setMinimumWidth(270);
    auto* layout = new QVBoxLayout(contentWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(this, &QToolButton::clicked, this, &OptionsPopoverButton::open);
}

OptionsPopoverButton::~OptionsPopoverButton()
{
    // Runs before the base destructor deletes the child widgets, a dialog among them, so the
    // content is deleted once and detaches itself from its window.
    delete contentWidget;
}

PicklistWidget* OptionsPopoverButton::makeColourOptionPicklist(QWidget* parent)
{
    auto* picklist = new PicklistWidget(parent);
    picklist->setObjectName(QStringLiteral("colorOptionPicklist"));
    picklist->addItem(tr("Color"), false);
    picklist->addItem(tr("Black && White"), true);
    return picklist;
}

int OptionsPopoverButton::sliderLabelWidth(const QWidget* widget)
{
    const QFontMetrics metrics = widget->fontMetrics();
    // With advances of 24, 58 and 45 pixels the result is 58 + 3 = 61, so the sliders line up
    // whichever label each one shows.
    return std::max({ metrics.horizontalAdvance(tr("Hue")), metrics.horizontalAdvance(tr("Greyscale")),
                      metrics.horizontalAdvance(tr("Opacity")) })
        + 3;
}

void OptionsPopoverButton::closePopover()
{
    // For the dialog, close() ends the exec() that open() waits in; the clean-up is left to
    // open().
    if (shownIn)
        shownIn->close();
}

void OptionsPopoverButton::open()
{
    if (inProgress)
        return;
    inProgress = true;
    emit popupInProgressChanged(true);
    emit aboutToOpen();
    // The button can be destroyed while exec() runs its event loop, so both branches test this
    // before they touch a member again.
    QPointer<OptionsPopoverButton> self(this);
    if (dialogMode && dialogMode()) {
        auto* dialog = new QDialog(this);
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(contentWidget);
        contentWidget->show();
        shownIn = dialog;
        dialog->exec();
        if (!self)
            return;
        layout->removeWidget(contentWidget);
        contentWidget->setParent(nullptr);
        delete dialog;
    } else {
        auto* popover = new Popover;
        QPointer<Popover> guard(popover);
        popover->setWidget(contentWidget);
        contentWidget->show();
        shownIn = popover;
        popover->exec(QRect(mapToGlobal(QPoint(0, 0)), size()), 0, 0);
        if (!self)
            return;
        // Taken back before the popover goes, which would take its children.
        if (guard)
            guard->setWidget(nullptr);
        contentWidget->setParent(nullptr);
        delete guard.data();
    }
    shownIn = nullptr;
    // The click that closed the options must not open them again.
    QTimer::singleShot(500, this, [this] {
        // The button is the timer's context object, so this does not run once the button is gone.
        inProgress = false;
        emit popupInProgressChanged(false);
    });
}
