/*
 * Shows the selected preset of an attached PresetManager and turns button clicks into that
 * manager's signals. Attaching fills the row once and records the connections that serve the
 * manager, so that detaching can undo exactly those; the connections of the menu and the timer
 * last as long as the row. Later changes of selection, name or category, and removals, lead to
 * updatePresetControls, which reads the manager afresh. The gear menu is filled as it opens and
 * emptied after it closes.
 */
#include "PresetControls.h"

#include "ElidedLabel.h"
#include "LvPushButton.h"
#include "Preset.h"
#include "PresetManager.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kChangesSavedMs = 4000;

QIcon gearIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/gear_normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/res/gear_active.png"), QSize(), QIcon::Active, QIcon::Off);
    return icon;
}

LvPushButton* flatButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new LvPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    return button;
}

} // namespace

PresetControls::PresetControls(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PresetControls"));
    setProperty("PresetControls", true);
    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    auto* nameHolder = new QWidget(this);
    nameHolder->setObjectName(QStringLiteral("presetNameHolder"));
    auto* nameRow = new QHBoxLayout(nameHolder);
    nameRow->setObjectName(QStringLiteral("horizontalLayout"));
    nameRow->setSpacing(4);
    nameRow->setContentsMargins(0, 0, 0, 0);
    presetButton_ = new QToolButton(nameHolder);
    presetButton_->setObjectName(QStringLiteral("presetButton"));
    presetButton_->setFixedSize(24, 24);
    presetButton_->setIcon(gearIcon());
    presetButton_->setIconSize(QSize(20, 20));
    presetButton_->setPopupMode(QToolButton::InstantPopup);
    presetButton_->setAutoRaise(true);
    presetButton_->setProperty("MenuIndicator", false);
    presetButton_->setToolTip(tr("Manage presets"));
    nameRow->addWidget(presetButton_);
    auto* label = new QLabel(tr("Preset:"), nameHolder);
    label->setObjectName(QStringLiteral("label_3"));
    nameRow->addWidget(label);
    nameLabel_ = new ElidedLabel(nameHolder);
    nameLabel_->setObjectName(QStringLiteral("nameLabel"));
    nameLabel_->setProperty("DataField", true);
    nameRow->addWidget(nameLabel_, 1);
    column->addWidget(nameHolder);

    auto* buttonHolder = new QWidget(this);
    buttonHolder->setObjectName(QStringLiteral("presetButtonHolder"));
    auto* buttons = new QHBoxLayout(buttonHolder);
    buttons->setObjectName(QStringLiteral("horizontalLayout_5"));
    buttons->setSpacing(8);
    buttons->setContentsMargins(0, 0, 0, 0);
    saveAsButton_ = flatButton(QStringLiteral("saveAsButton"), tr("Save as..."), buttonHolder);
    buttons->addWidget(saveAsButton_);
    saveChangesButton_ = flatButton(QStringLiteral("saveChangesButton"), tr("Save Changes"), buttonHolder);
    buttons->addWidget(saveChangesButton_);
    changesSavedLabel_ = new QLabel(tr("Changes Saved"), buttonHolder);
    changesSavedLabel_->setObjectName(QStringLiteral("changesSavedLabel"));
    changesSavedLabel_->hide();
    buttons->addWidget(changesSavedLabel_);
    // The stretch takes the spare width, which keeps Rename at the right end whether or not the
    // widgets before it are shown.
    buttons->addStretch();
    renameButton_ = flatButton(QStringLiteral("renameButton"), tr("Rename..."), buttonHolder);
    buttons->addWidget(renameButton_);
    column->addWidget(buttonHolder);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("presetMenu"));
    menu_->setToolTipsVisible(true);
    presetButton_->setMenu(menu_);
    // The menu holds nothing until aboutToShow, which QMenu emits just before it appears, early
    // enough to fill it there.
    connect(menu_, &QMenu::aboutToShow, this, &PresetControls::onPresetMenuAboutToShow);
    connect(menu_, &QMenu::aboutToHide, this, &PresetControls::onPresetMenuAboutToHide);

    savedTimer_ = new QTimer(this);
    savedTimer_->setSingleShot(true);
    savedTimer_->setInterval(kChangesSavedMs);
    connect(savedTimer_, &QTimer::timeout, changesSavedLabel_, &QWidget::hide);
}

PresetControls::~PresetControls()
{
    clearPresetManager();
}

void PresetControls::setPresetManager(PresetManager* manager)
{
    if (!manager || manager_)
        return;
    manager_ = manager;
    updatePresetControls();
    // The Save Changes connection ends at the row, so disconnecting the manager alone would miss
    // it. With its handle kept here, clearing and attaching again does not leave the slot running
    // twice per click.
    connections_ = {
        connect(saveAsButton_, &QPushButton::clicked, manager, &PresetManager::saveNewRequested),
        connect(saveChangesButton_, &QPushButton::clicked, this, &PresetControls::saveChangesClicked),
        connect(renameButton_, &QPushButton::clicked, manager, &PresetManager::editRequested),
        connect(manager->actionGroup(), &QActionGroup::triggered, this, &PresetControls::updatePresetControls),
        connect(manager, &PresetManager::presetNameChanged, this, &PresetControls::updatePresetControls),
        connect(manager, &PresetManager::presetCategoryChanged, this, &PresetControls::updatePresetControls),
        connect(manager, &PresetManager::presetRemoved, this, &PresetControls::updatePresetControls),
    };
}

void PresetControls::clearPresetManager()
{
    // qAsConst keeps the loop from detaching the shared list. With no manager attached the list is
    // empty, so clearing twice does no harm.
    for (const QMetaObject::Connection& connection : qAsConst(connections_))
        disconnect(connection);
    connections_.clear();
    manager_ = nullptr;
}

void PresetControls::setPresetButtonVisible(bool visible)
{
    presetButton_->setVisible(visible);
}

void PresetControls::updatePresetControls()
{
    // Without a manager the row keeps what it last showed; clearing does not blank the name or
    // hide the buttons.
    if (!manager_)
        return;
    Preset* selected = manager_->selectedPreset();
    const bool none = !selected;
    nameLabel_->setText(none ? tr("None Selected") : selected->displayName());
    // Only a selected user preset can be overwritten or renamed, so a factory preset or no
    // selection hides both buttons. "Save as..." is not touched here.
    const bool user = selected && !selected->isFactory();
    saveChangesButton_->setVisible(user);
    renameButton_->setVisible(user);
    // The property does not exist at first, and an invalid QVariant reads as false, so comparing
    // values alone would skip the first update when a preset is already selected. After that the
    // style is reapplied only when the value flips: going from one preset to another leaves it
    // alone.
    if (nameLabel_->property("Information").toBool() != none || !nameLabel_->property("Information").isValid()) {
        nameLabel_->setProperty("Information", none);
        // Rules keyed on the property apply at once.
        nameLabel_->style()->unpolish(nameLabel_);
        nameLabel_->style()->polish(nameLabel_);
    }
}

void PresetControls::saveChangesClicked()
{
    if (manager_)
        emit manager_->saveExistingRequested();
    changesSavedLabel_->show();
    // Starting a running timer begins its interval again: a second click 3000 ms after the first
    // keeps the label up until 7000 ms, not 4000.
    savedTimer_->start();
}

void PresetControls::onPresetMenuAboutToShow()
{
    // A reopening can come before the delayed clear has run; the entries of the last opening would
    // then appear twice.
    menu_->clear();
    if (manager_)
        manager_->addActionsTo(*menu_);
}

void PresetControls::onPresetMenuAboutToHide()
{
    // Built again on every opening, from the manager as it is then; emptied
    // once the chosen action has run, since the menu owns its submenus.
    QTimer::singleShot(0, this, [this] {
        // If the menu is open again by now, its entries belong to the new opening and have to
        // stay.
        if (!menu_->isVisible())
            menu_->clear();
    });
}
