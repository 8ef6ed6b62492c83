/*
 * Folds a group of controls away under a header row with an arrow button, and remembers for each
 * key whether it was open. SetOpen() does the work for both the stored state and a click: it sets
 * the icon, shows or hides the controls and saves the state. SetHeader() puts the button and the
 * controls' layout into this layout, which ends the destructor's duty to delete them.
 */
#include "DisclosureLayout.h"

#include <QHBoxLayout>
#include <QSettings>
#include <QStyle>
#include <QToolButton>
#include <QWidget>

namespace amplon {

DisclosureLayout::DisclosureLayout(int disclosureKey) : key(disclosureKey)
{
    controlsLayout = new QVBoxLayout;
    controlsLayout->setContentsMargins(20, controlsTopMargin, 3, 0);
    controlsLayout->setSpacing(3);
    disclosureButton = new QToolButton;
    disclosureButton->setObjectName(QStringLiteral("DisclosureButton"));
    disclosureButton->setContentsMargins(0, 0, 0, 0);
    disclosureButton->setIconSize(QSize(12, 12));
    disclosureButton->setAutoRaise(true);
    disclosureButton->setStyleSheet(QStringLiteral("QToolButton{ border:none }"));
    connect(disclosureButton, &QToolButton::clicked, this, &DisclosureLayout::OpenControlsButtonClicked);
    QSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    // Closed when nothing is stored. The button must exist by now, as SetOpen() sets its icon;
    // there are no controls yet, so AddWidget() applies the state to each later.
    SetOpen(settings.value(settingsKey(key), false).toBool());
}

// Until the header is set, the button and the controls' layout are in no
// layout and belong to nobody else.
DisclosureLayout::~DisclosureLayout()
{
    if (headerRow)
        return;
    delete controlsLayout;
    delete disclosureButton;
}

QString DisclosureLayout::settingsKey(int disclosureKey)
{
    // Key 3 gives "Disclosure Control (3)". Changing this text would lose the states users have
    // stored.
    return QStringLiteral("Disclosure Control (%1)").arg(disclosureKey);
}

void DisclosureLayout::SetHeader(QLayout* header)
{
    headerRow = new QHBoxLayout;
    headerRow->addLayout(header);
    headerRow->addWidget(disclosureButton);
    addLayout(headerRow);
    addLayout(controlsLayout);
}

void DisclosureLayout::AddWidget(QWidget* widget, bool visibleAlways)
{
    controlsLayout->addWidget(widget);
    // Both lists grow together: SetOpen() uses one index for a control and its flag.
    alwaysVisible.append(visibleAlways);
    controls.append(widget);
    if (!open && !visibleAlways)
        widget->hide();
}

void DisclosureLayout::SetOpen(bool nowOpen)
{
    open = nowOpen;
    QIcon icon(open ? QStringLiteral(":/icons/disclosure_opened.png") : QStringLiteral(":/icons/disclosure_closed.png"));
    // Where the pictures are not installed, the style's arrows say the same.
    if (icon.availableSizes().isEmpty())
        icon = disclosureButton->style()->standardIcon(open ? QStyle::SP_ArrowDown : QStyle::SP_ArrowRight);
    disclosureButton->setIcon(icon);
    for (int i = 0; i < controls.size(); ++i)
    {
        // Opening shows every control; closing passes over those marked as always visible.
        if (open)
            controls[i]->show();
        else if (!alwaysVisible[i])
            controls[i]->hide();
    }
    QSettings settings;
    settings.beginGroup(QStringLiteral("FilterDialog"));
    settings.setValue(settingsKey(key), open);
}

void DisclosureLayout::OpenControlsButtonClicked()
{
    SetOpen(!open);
    // SetOpen() has already flipped the state, so the signal carries the new one. Calling
    // SetOpen() directly emits nothing.
    emit disclosureClicked(open);
}

} // namespace amplon
