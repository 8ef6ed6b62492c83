/*
 * Builds a row with a preset menu, the name of the selected preset and the save and rename
 * buttons, and keeps it in step with one attached PresetManager. Attaching stores the manager,
 * refreshes the row and then makes the connections, whose handles are kept so that detaching can
 * undo exactly those. Changes of selection, name or category lead to updatePresetControls(), which
 * asks the manager for its selection anew. The menu is filled as it opens and emptied as it
 * closes.
 */
#include "PresetControls.h"

#include "ElidedLabel.h"
#include "GearButton.h"
#include "LvPushButton.h"
#include "Preset.h"
#include "PresetManager.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// autoDefault is off so that Enter in a surrounding dialog does not press one of these buttons
// merely because it has the focus.
LvPushButton* flatButton(QWidget* parent, const char* objectName, const QString& text)
{
    auto* button = new LvPushButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setText(text);
    button->setFlat(true);
    button->setAutoDefault(false);
    return button;
}

} // namespace

PresetControls::PresetControls(QWidget* parent)
    : QWidget(parent), savedTimer_(new QTimer(this))
{
    setObjectName(QStringLiteral("PresetControls"));
    resize(574, 236);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto* presetNameHolder = new QWidget(this);
    presetNameHolder->setObjectName(QStringLiteral("presetNameHolder"));
    auto* horizontalLayout = new QHBoxLayout(presetNameHolder);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(4);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    presetButton_ = makeGearButton(presetNameHolder, QStringLiteral("presetButton"), tr("Manage presets"));
    presetMenu_ = new QMenu(this);
    presetMenu_->setObjectName(QStringLiteral("presetMenu"));
    presetMenu_->setToolTipsVisible(true);
    // The menu is still empty here; its entries come from the manager when aboutToShow fires.
    presetButton_->setMenu(presetMenu_);
    horizontalLayout->addWidget(presetButton_);
    auto* label_3 = new QLabel(tr("Preset:"), presetNameHolder);
    label_3->setObjectName(QStringLiteral("label_3"));
    horizontalLayout->addWidget(label_3);
    nameLabel_ = new ElidedLabel(presetNameHolder);
    nameLabel_->setObjectName(QStringLiteral("nameLabel"));
    nameLabel_->setProperty("DataField", true);
    nameLabel_->topMargin = 1;
    // The stretch factor gives the name the spare width of the row.
    horizontalLayout->addWidget(nameLabel_, 1);
    verticalLayout->addWidget(presetNameHolder);

    auto* presetButtonHolder = new QWidget(this);
    presetButtonHolder->setObjectName(QStringLiteral("presetButtonHolder"));
    auto* horizontalLayout_5 = new QHBoxLayout(presetButtonHolder);
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setSpacing(8);
    horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
    saveAsButton_ = flatButton(presetButtonHolder, "saveAsButton", tr("Save as..."));
    horizontalLayout_5->addWidget(saveAsButton_);
    saveChangesButton_ = flatButton(presetButtonHolder, "saveChangesButton", tr("Save Changes"));
    horizontalLayout_5->addWidget(saveChangesButton_);
    changesSavedLabel_ = new QLabel(tr("Changes Saved"), presetButtonHolder);
    changesSavedLabel_->setObjectName(QStringLiteral("changesSavedLabel"));
    changesSavedLabel_->hide();
    horizontalLayout_5->addWidget(changesSavedLabel_);
    // Save buttons stay at the left and Rename at the right; the "Changes Saved" label appears
    // beside the button that caused it.
    horizontalLayout_5->addStretch();
    renameButton_ = flatButton(presetButtonHolder, "renameButton", tr("Rename..."));
    horizontalLayout_5->addWidget(renameButton_);
    verticalLayout->addWidget(presetButtonHolder);

    savedTimer_->setSingleShot(true);
    // The confirmation stays for 4 seconds; the timer fires once per start.
    savedTimer_->setInterval(4000);
    connect(savedTimer_, &QTimer::timeout, changesSavedLabel_, &QWidget::hide);
    connect(presetMenu_, &QMenu::aboutToShow, this, &PresetControls::onPresetMenuAboutToShow);
    connect(presetMenu_, &QMenu::aboutToHide, this, &PresetControls::onPresetMenuAboutToHide);
}

// Detaches while the members are still alive, because the handler for the manager's destroyed
// signal writes to connections_ and manager_.
PresetControls::~PresetControls()
{
    clearPresetManager();
}

void PresetControls::setPresetManager(PresetManager* manager)
{
    if (!manager || manager_)
        return;
    manager_ = manager;
    // Needs manager_ to be set already, as the refresh returns at once without one.
    updatePresetControls();
    // Signal to signal: a click is passed on as the manager's own request, without a slot here.
    // Save Changes takes the way through saveChangesClicked() because it also shows the
    // confirmation.
    connections_.push_back(connect(saveAsButton_, &QPushButton::clicked, manager, &PresetManager::saveNewRequested));
    connections_.push_back(connect(saveChangesButton_, &QPushButton::clicked, this, &PresetControls::saveChangesClicked));
    connections_.push_back(connect(renameButton_, &QPushButton::clicked, manager, &PresetManager::editRequested));
    // These signals share one slot that reads the whole state again, so a pick from the menu, a
    // rename, a move to another category and a removal need no separate handling.
    connections_.push_back(
        connect(manager->actionGroup(), &QActionGroup::triggered, this, &PresetControls::updatePresetControls));
    connections_.push_back(
        connect(manager, &PresetManager::presetNameChanged, this, &PresetControls::updatePresetControls));
    connections_.push_back(
        connect(manager, &PresetManager::presetCategoryChanged, this, &PresetControls::updatePresetControls));
    connections_.push_back(connect(manager, &PresetManager::presetRemoved, this, &PresetControls::updatePresetControls));
    // A manager that goes first leaves the row detached, never dangling.
    connections_.push_back(connect(manager, &QObject::destroyed, this, [this] {
        connections_.clear();
        manager_ = nullptr;
    }));
}

void PresetControls::clearPresetManager()
{
    if (!manager_)
        return;
    // Goes through the stored handles rather than disconnecting the whole object, so the timer and
    // menu connections made in the constructor survive for the next manager.
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    manager_ = nullptr;
}

void PresetControls::setPresetButtonVisible(bool visible)
{
    presetButton_->setVisible(visible);
}

void PresetControls::saveChangesClicked()
{
    if (manager_)
        emit manager_->saveExistingRequested();
    changesSavedLabel_->show();
    // Starting a running timer restarts it, so a second click within the 4 seconds keeps the label
    // up for a full interval again.
    savedTimer_->start();
}

void PresetControls::onPresetMenuAboutToShow()
{
    if (manager_)
        manager_->addActionsTo(*presetMenu_);
}

void PresetControls::onPresetMenuAboutToHide()
{
    // Leaves an empty menu for the next opening, which adds the entries afresh. QMenu::clear()
    // also deletes actions that the menu itself owns and no other widget shows, so pointers to
    // such entries must not be kept past the close.
    presetMenu_->clear();
}

void PresetControls::updatePresetControls()
{
    if (!manager_)
        return;
    // Null when nothing is selected. Factory presets cannot be overwritten or renamed from here,
    // so both buttons are hidden for them, as they are without a selection.
    Preset* preset = manager_->selectedPreset();
    const bool information = !preset;
    if (preset) {
        nameLabel_->setText(preset->displayName());
        saveChangesButton_->setVisible(!preset->isFactory());
        renameButton_->setVisible(!preset->isFactory());
    } else {
        nameLabel_->setText(tr("None Selected"));
        saveChangesButton_->hide();
        renameButton_->hide();
    }
    // An unset property reads as false, which would equal the value for a selected preset; the
    // isValid() test makes the first call set it anyway. Style sheet rules that depend on a
    // property are not evaluated again when it changes, hence the unpolish and polish, done just
    // when the value differs.
    if (nameLabel_->property("Information").toBool() != information || !nameLabel_->property("Information").isValid()) {
        nameLabel_->setProperty("Information", information);
        nameLabel_->style()->unpolish(nameLabel_);
        nameLabel_->style()->polish(nameLabel_);
    }
}
