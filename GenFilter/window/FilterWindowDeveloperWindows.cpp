// Developer windows of the Debug menu that exercise one component on its
// own (a preset family, a progress notice, the widget sampler, the console)
// and the developer switches kept in the group "Debug".
#include "FilterWindow.h"

#include "BaseGraphicsApplication.h"
#include "DebugConsole.h"
#include "LogToConsole.h"
#include "NotificationManager.h"
#include "Preset.h"
#include "PresetEditor.h"
#include "PresetManager.h"
#include "PresetTest.h"
#include "ProgressNotification.h"
#include "WidgetDebug.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include <memory>

void FilterWindow::ShowWidgetDebug()
{
    WidgetDebug sampler;
    sampler.exec();
}

void FilterWindow::ShowDebugConsole()
{
    DebugConsole::showConsole(false, false);
}

QDialog* FilterWindow::buildPresetDebug()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("presetDebug"));
    auto* manager = new PresetManager(
        QStringLiteral("PresetDebug"), 1, [] { return new PresetTest; }, dialog);
    manager->load(true, BaseGraphicsApplication::userProductFolder(),
                  BaseGraphicsApplication::applicationSupportProductFolder());
    if (Preset* preset = manager->defaultPreset()) {
        if (QAction* action = preset->action()) {
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
            action->setShortcutContext(Qt::ApplicationShortcut);
            dialog->addAction(action);
        }
    }
    auto* editor = new PresetEditor(dialog);
    editor->addPresetManager(manager);

    auto* layout = new QVBoxLayout(dialog);
    auto* gear = new QToolButton(dialog);
    gear->setFixedSize(24, 24);
    gear->setIconSize(QSize(20, 20));
    gear->setAutoRaise(true);
    gear->setPopupMode(QToolButton::InstantPopup);
    gear->setProperty("MenuIndicator", false);
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/gear_normal.png"), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral(":/res/gear_active.png"), QSize(), QIcon::Active);
    gear->setIcon(icon);
    auto* menu = new QMenu(gear);
    gear->setMenu(menu);
    auto* someBool = new QCheckBox(QStringLiteral("someBool"), dialog);
    someBool->setObjectName(QStringLiteral("someBool"));
    auto* someInt = new QSpinBox(dialog);
    someInt->setObjectName(QStringLiteral("someInt"));
    someInt->setRange(-10, 10);
    layout->addWidget(gear);
    layout->addWidget(someBool);
    layout->addWidget(someInt);
    layout->addStretch();

    const auto show = [someBool, someInt](Preset* preset) {
        if (auto* test = qobject_cast<PresetTest*>(preset)) {
            someBool->setChecked(test->someBool());
            someInt->setValue(test->someInt());
        }
    };
    show(manager->selectedPreset());
    connect(menu, &QMenu::aboutToShow, dialog, [menu, manager] { manager->addActionsTo(*menu); });
    connect(menu, &QMenu::aboutToHide, dialog, [menu] { menu->clear(); });
    if (QActionGroup* group = manager->actionGroup())
        connect(group, &QActionGroup::triggered, dialog,
                [show](QAction* action) { show(action->data().value<Preset*>()); });
    connect(editor, &PresetEditor::saveNewRequested, dialog,
            [manager, someBool, someInt](const QString&, const QString& name, const QString& category,
                                         const QString& description) {
                manager->beginUpdate();
                auto* preset = qobject_cast<PresetTest*>(manager->createPreset(true));
                if (preset) {
                    preset->setPresetName(name);
                    preset->setPresetCategory(category);
                    preset->setPresetDescription(description);
                    preset->setSomeBool(someBool->isChecked());
                    preset->setSomeInt(someInt->value());
                }
                manager->endUpdate();
                if (preset && preset->action())
                    preset->action()->trigger();
            });
    connect(manager, &PresetManager::saveExistingRequested, dialog, [manager, someBool, someInt] {
        // Nothing to save over without a test preset selected.
        auto* preset = qobject_cast<PresetTest*>(manager->selectedPreset());
        if (!preset)
            return;
        manager->beginUpdate();
        preset->setSomeBool(someBool->isChecked());
        preset->setSomeInt(someInt->value());
        manager->endUpdate();
    });
    return dialog;
}

void FilterWindow::ShowPresetDebug()
{
    std::unique_ptr<QDialog> dialog(buildPresetDebug());
    dialog->exec();
}

ProgressNotification* FilterWindow::NotificationDebug()
{
    if (!m_notifications) {
        LogToConsole(QStringLiteral("[Warning] - FilterWindow: no notification manager for the notification debug"));
        return nullptr;
    }
    ProgressNotification* notice = m_notifications->createProgressNotification();
    if (!notice)
        return nullptr;
    notice->updateStatusMessage(QStringLiteral("Performing an action on a large number of files"));
    auto cancelled = std::make_shared<bool>(false);
    QPointer<ProgressNotification> guarded(notice);
    connect(notice, &ProgressNotification::cancelRequested, notice, [guarded, cancelled] {
        *cancelled = true;
        if (!guarded)
            return;
        guarded->updateStatusMessage(QStringLiteral("Action cancelled"));
        guarded->cancelled();
    });
    QTimer::singleShot(2000, notice, [guarded, cancelled] {
        if (guarded && !*cancelled)
            guarded->updateProgress(0.5);
    });
    QTimer::singleShot(5000, notice, [guarded, cancelled] {
        if (guarded && !*cancelled) {
            guarded->updateStatusMessage(QStringLiteral("Action succeeded"));
            guarded->updateProgress(1.0);
        }
    });
    return notice;
}

void FilterWindow::ToggleRenderStageProfiler()
{
    QSettings settings;
    const QString key = QStringLiteral("Debug/ProfileRenderStage");
    settings.setValue(key, !settings.value(key, false).toBool());
}

void FilterWindow::ToggleShowStripTab()
{
    QSettings settings;
    const QString key = QStringLiteral("Debug/ShowStripTab");
    settings.setValue(key, !settings.value(key, false).toBool());
    settings.sync();
    onRestartRequired();
}

void FilterWindow::TogglePreCacheSpeculation()
{
    passOver(QStringLiteral("TogglePreCacheSpeculation"), QStringLiteral("the pre-cache speculator"));
}

QMainWindow* FilterWindow::ShowDockDebug()
{
    passOver(QStringLiteral("DockDebug"), QStringLiteral("the browser's services"));
    return nullptr;
}
