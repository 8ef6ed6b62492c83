/*
 * Shows one shortcut as a row with its text, a warning sign and three buttons. The row changes
 * nothing by itself: a click only emits a signal with the index last given to setEntry(), and the
 * owner does the moving or removing. Which buttons are usable and whether a warning shows is
 * likewise set from outside.
 */
#include "ShortcutEntry.h"

#include <QVariant>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace {

// The images "<name>-normal", "-disabled" and "-active" for the three modes.
QIcon rowIcon(const QString& name)
{
    // The button picks the image by its state, so setUpEnabled() and setDownEnabled() need not
    // change the icon themselves.
    QIcon icon(QStringLiteral("res:%1-normal.png").arg(name));
    icon.addFile(QStringLiteral("res:%1-disabled.png").arg(name), QSize(), QIcon::Disabled);
    icon.addFile(QStringLiteral("res:%1-active.png").arg(name), QSize(), QIcon::Active);
    return icon;
}

QToolButton* rowButton(QWidget* parent, const QString& iconName, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setFixedSize(22, 22);
    button->setIcon(rowIcon(iconName));
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    button->setProperty("MenuIndicator", false);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

ShortcutEntry::ShortcutEntry(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ShortcutEntry"));
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(5, 0, 0, 0);

    warningLabel_ = new QLabel(this);
    warningLabel_->setObjectName(QStringLiteral("warningLabel"));
    warningLabel_->setFixedSize(20, 20);
    warningLabel_->setPixmap(QPixmap(QStringLiteral("res:warning.png")));
    // Fits the picture to the fixed 20 by 20 label whatever its own size.
    warningLabel_->setScaledContents(true);
    // Hidden until setWarning() gets a text; the layout gives a hidden label no room, so the
    // shortcut text starts further left without it.
    warningLabel_->hide();
    shortcutLabel_ = new QLabel(this);
    shortcutLabel_->setObjectName(QStringLiteral("shortcutLabel"));
    moveUpButton_ = rowButton(this, QStringLiteral("move-up"), tr("Move up"));
    moveUpButton_->setObjectName(QStringLiteral("moveUpButton"));
    moveDownButton_ = rowButton(this, QStringLiteral("move-down"), tr("Move down"));
    moveDownButton_->setObjectName(QStringLiteral("moveDownButton"));
    removeButton_ = rowButton(this, QStringLiteral("trash-icon"), tr("Remove this shortcut"));
    removeButton_->setObjectName(QStringLiteral("removeButton"));

    layout->addWidget(warningLabel_);
    // The stretch gives the text all spare width and keeps the buttons at the right edge.
    layout->addWidget(shortcutLabel_, 1);
    layout->addWidget(moveUpButton_);
    layout->addWidget(moveDownButton_);
    layout->addWidget(removeButton_);

    // The lambdas read index_ at the moment of the click, so a row renumbered through setEntry()
    // reports its new place without being connected again.
    connect(moveUpButton_, &QToolButton::clicked, this, [this] { emit upClicked(index_); });
    connect(moveDownButton_, &QToolButton::clicked, this, [this] { emit downClicked(index_); });
    connect(removeButton_, &QToolButton::clicked, this, [this] { emit removeClicked(index_); });
}

void ShortcutEntry::setEntry(int index, const QKeySequence& sequence)
{
    index_ = index;
    // An empty sequence shows as a blank row; others use the platform's own notation for keys.
    shortcutLabel_->setText(sequence.isEmpty() ? QString() : sequence.toString(QKeySequence::NativeText));
}

void ShortcutEntry::setUpEnabled(bool enabled)
{
    moveUpButton_->setEnabled(enabled);
}

void ShortcutEntry::setDownEnabled(bool enabled)
{
    moveDownButton_->setEnabled(enabled);
}

void ShortcutEntry::setWarning(const QString& text)
{
    // The text decides both things: an empty one hides the sign and clears its tooltip, any other
    // shows the sign with the reason on hover.
    warningLabel_->setVisible(!text.isEmpty());
    warningLabel_->setToolTip(text);
}
