/*
 * Mirrors the selected preset of one attached manager in a row of widgets and turns button clicks
 * into that manager's signals. The constructor builds the widgets and makes the links that need no
 * manager; setPresetManager adds the rest and keeps them in a list, so that clearPresetManager can
 * cut exactly those. Changes come back through updatePresetControls, which reads the manager
 * afresh and stores no preset. The gear menu is filled when it opens and emptied after it closes.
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

LvPushButton* flatButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new LvPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    // Inside a dialog a QPushButton is auto-default unless told otherwise, and Enter in an input
    // field could then press it.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Everything created here gets a Qt parent, so the raw pointer members own nothing and need no
// destructor. The pointers other than the menu and the timer are set in the body and must not be
// read before that.
PresetControls::PresetControls(QWidget* parent)
    : QWidget(parent), presetMenu_(new QMenu(this)), savedTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("PresetControls"));
    resize(574, 236);
    presetMenu_->setObjectName(QStringLiteral("presetMenu"));
    presetMenu_->setToolTipsVisible(true);
    savedTimer_->setSingleShot(true);
    savedTimer_->setInterval(4000);

    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    auto* nameHolder = new QWidget(this);
    nameHolder->setObjectName(QStringLiteral("presetNameHolder"));
    auto* nameRow = new QHBoxLayout(nameHolder);
    nameRow->setSpacing(4);
    nameRow->setContentsMargins(0, 0, 0, 0);
    presetButton_ = new QToolButton(nameHolder);
    presetButton_->setObjectName(QStringLiteral("presetButton"));
    presetButton_->setFixedSize(24, 24);
    QIcon gear;
    gear.addFile(QStringLiteral(":/res/gear_normal.png"), QSize(), QIcon::Normal, QIcon::Off);
    gear.addFile(QStringLiteral(":/res/gear_active.png"), QSize(), QIcon::Active, QIcon::Off);
    presetButton_->setIcon(gear);
    presetButton_->setIconSize(QSize(20, 20));
    presetButton_->setPopupMode(QToolButton::InstantPopup);
    presetButton_->setAutoRaise(true);
    presetButton_->setProperty("MenuIndicator", false);
    presetButton_->setToolTip(tr("Manage presets"));
    presetButton_->setMenu(presetMenu_);
    nameRow->addWidget(presetButton_);
    nameRow->addWidget(new QLabel(tr("Preset:"), nameHolder));
    nameLabel_ = new ElidedLabel(nameHolder);
    nameLabel_->setObjectName(QStringLiteral("nameLabel"));
    nameLabel_->setProperty("DataField", true);
    nameLabel_->topMargin = 1;
    nameRow->addWidget(nameLabel_, 1);
    column->addWidget(nameHolder);

    auto* buttonHolder = new QWidget(this);
    buttonHolder->setObjectName(QStringLiteral("presetButtonHolder"));
    auto* buttonRow = new QHBoxLayout(buttonHolder);
    buttonRow->setSpacing(8);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    saveAsButton_ = flatButton(tr("Save as..."), "saveAsButton", buttonHolder);
    saveChangesButton_ = flatButton(tr("Save Changes"), "saveChangesButton", buttonHolder);
    changesSavedLabel_ = new QLabel(tr("Changes Saved"), buttonHolder);
    changesSavedLabel_->setObjectName(QStringLiteral("changesSavedLabel"));
    changesSavedLabel_->hide();
    renameButton_ = flatButton(tr("Rename..."), "renameButton", buttonHolder);
    buttonRow->addWidget(saveAsButton_);
    buttonRow->addWidget(saveChangesButton_);
    buttonRow->addWidget(changesSavedLabel_);
    buttonRow->addStretch(1);
    buttonRow->addWidget(renameButton_);
    column->addWidget(buttonHolder);

    // These three links last as long as the widget and do not depend on a manager, so they stay
    // out of connections_. The first has to follow the creation of the label.
    connect(savedTimer_, &QTimer::timeout, changesSavedLabel_, &QWidget::hide);
    connect(presetMenu_, &QMenu::aboutToShow, this, &PresetControls::onPresetMenuAboutToShow);
    connect(presetMenu_, &QMenu::aboutToHide, this, &PresetControls::onPresetMenuAboutToHide);
}

void PresetControls::setPresetManager(PresetManager* manager)
{
    if (!manager || manager_)
        return;
    // Stored before the refresh, because updatePresetControls returns at once while manager_ is
    // null.
    manager_ = manager;
    updatePresetControls();
    // Two buttons are forwarded signal to signal; Save Changes goes through a slot because it also
    // shows the note. A link to the manager that is made here but left out of the list would
    // survive clearPresetManager.
    connections_ << connect(saveAsButton_, &QPushButton::clicked, manager, &PresetManager::saveNewRequested)
                 << connect(saveChangesButton_, &QPushButton::clicked, this, &PresetControls::saveChangesClicked)
                 << connect(renameButton_, &QPushButton::clicked, manager, &PresetManager::editRequested)
                 << connect(manager->actionGroup(), &QActionGroup::triggered, this,
                            &PresetControls::updatePresetControls)
                 << connect(manager, &PresetManager::presetNameChanged, this, &PresetControls::updatePresetControls)
                 << connect(manager, &PresetManager::presetCategoryChanged, this,
                            &PresetControls::updatePresetControls)
                 << connect(manager, &PresetManager::presetRemoved, this, &PresetControls::updatePresetControls);
}

void PresetControls::clearPresetManager()
{
    if (!manager_)
        return;
    // Cutting by handle leaves connections that others made to the same manager alone. qAsConst
    // keeps the loop from detaching the shared list.
    for (const QMetaObject::Connection& connection : qAsConst(connections_))
        disconnect(connection);
    connections_.clear();
    manager_ = nullptr;
}

void PresetControls::setPresetButtonVisible(bool visible)
{
    presetButton_->setVisible(visible);
}

// Takes no arguments and rereads everything, so it can serve signals with differing parameters and
// be called at any time.
void PresetControls::updatePresetControls()
{
    if (!manager_)
        return;
    Preset* selected = manager_->selectedPreset();
    nameLabel_->setText(selected ? selected->displayName() : tr("None Selected"));
    nameLabel_->setProperty("Information", !selected);
    // Without a selection, or with a factory preset, there is nothing the user may overwrite or
    // rename. Save as stays visible in each case, since it asks for a new preset.
    const bool editable = selected && !selected->isFactory();
    saveChangesButton_->setVisible(editable);
    renameButton_->setVisible(editable);
    // Rules keyed on the property apply at once.
    nameLabel_->style()->unpolish(nameLabel_);
    nameLabel_->style()->polish(nameLabel_);
}

void PresetControls::saveChangesClicked()
{
    if (!manager_)
        return;
    emit manager_->saveExistingRequested();
    changesSavedLabel_->show();
    // Starting a running timer begins its interval again: after clicks at 0 s and 3 s the note
    // goes at 7 s, not at 4 s.
    savedTimer_->start();
}

void PresetControls::onPresetMenuAboutToShow()
{
    // Filled at each opening, so the entries follow the manager's state at that moment.
    if (manager_)
        manager_->addActionsTo(*presetMenu_);
}

void PresetControls::onPresetMenuAboutToHide()
{
    // A turn later: the chosen entry (perhaps in a submenu the clearing
    // deletes) is triggered after the menu hides.
    QTimer::singleShot(0, presetMenu_, [menu = presetMenu_] {
        // A menu that was opened again before this call ran is in use and keeps its entries. The
        // menu is also the context object of the call, so nothing runs if it is destroyed first.
        if (!menu->isVisible())
            menu->clear();
    });
}
