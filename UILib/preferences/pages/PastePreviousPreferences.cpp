/*
 * Shows the manager's choice of adjustments in a selection widget and carries it both ways: read
 * on show, written back on hide. In between, the widget alone holds the user's edits, so this page
 * passes them to the manager only when it hides. Reset is the exception: it changes the manager at
 * once and then reloads the widget.
 */
#include "PastePreviousPreferences.h"

#include "LvPushButton.h"
#include "PastePreviousManager.h"
#include "PreferencesPaneLayout.h"
#include "SelectSettingsWidget.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PastePreviousPreferences::PastePreviousPreferences(PastePreviousManager* manager, QWidget* parent)
    : PreferencesPane(parent), manager_(manager)
{
    setObjectName(QStringLiteral("PastePreviousPreferences"));
    setWindowTitle(tr("Paste Previous"));
    // The layout's parentWidget() gives back the holder it sits in, which becomes the parent of
    // the widgets that follow.
    QVBoxLayout* column = PreferencesPaneLayout::holderColumn(this, 8);
    QWidget* holder = column->parentWidget();
    column->addWidget(PreferencesPaneLayout::sectionLabel(tr("Paste Previous"), holder));
    // The "%1" is filled in below, once the command's action is found.
    infoLabel_ = new QLabel(tr("Copy settings to apply when using \"Paste Settings from Previous\" (%1) "), holder);
    infoLabel_->setObjectName(QStringLiteral("infoLabel"));
    infoLabel_->setProperty("Information", true);
    infoLabel_->setWordWrap(true);
    column->addWidget(infoLabel_);
    column->addSpacing(8);
    selectSettingsWidget_ = new SelectSettingsWidget(holder);
    selectSettingsWidget_->setObjectName(QStringLiteral("selectSettingsWidget"));
    column->addWidget(selectSettingsWidget_);
    QHBoxLayout* controls = PreferencesPaneLayout::row(column, 10);
    controls->setContentsMargins(0, 20, 0, 0);
    factoryDefaultsButton_ = new LvPushButton(tr("Reset to Defaults"), holder);
    factoryDefaultsButton_->setObjectName(QStringLiteral("factoryDefaultsButton"));
    factoryDefaultsButton_->setFlat(true);
    controls->addWidget(factoryDefaultsButton_);
    controls->addStretch(1);
    column->addStretch(1);

    // The command's key as it stands now: a page is built for each opening,
    // so a key changed on the Shortcuts page shows the next time.
    if (QAction* paste = ShortcutManager::instance()->actionForWindow(QStringLiteral("pasteSettingsFromPrevious"), this))
        infoLabel_->setText(infoLabel_->text().arg(paste->shortcut().toString(QKeySequence::NativeText)));
    selectSettingsWidget_->setLayerChoiceVisible(false);
    connect(factoryDefaultsButton_, &QPushButton::clicked, this, &PastePreviousPreferences::onResetClicked);
}

void PastePreviousPreferences::onResetClicked()
{
    if (!manager_)
        return;
    // The manager goes first and the widget is reloaded from it; were the widget left alone, the
    // next hide would write the old selection over the defaults.
    manager_->resetToDefaults();
    selectSettingsWidget_->setSelection(manager_->selectAdjustmentsSettings());
}

void PastePreviousPreferences::showEvent(QShowEvent* event)
{
    PreferencesPane::showEvent(event);
    if (manager_)
        selectSettingsWidget_->setSelection(manager_->selectAdjustmentsSettings());
}

void PastePreviousPreferences::hideEvent(QHideEvent* event)
{
    PreferencesPane::hideEvent(event);
    // getSelection fills the object passed to it: the choice moves from the widget into the
    // manager's settings, the reverse of showEvent.
    if (manager_)
        selectSettingsWidget_->getSelection(manager_->selectAdjustmentsSettings());
}
