#include "SettingsWidget.h"

#include "SearchLineEdit.h"

#include "SettingsManager.h"
#include "PresetStyleRotator.h"
#include "SettingsScene.h"
#include "ExpandCollapseToolButton.h"
#include "NativeSettings.h"
#include "PresetsContainerWidget.h"
#include "SettingsView.h"

#include "AppEnvironment.h"
#include "CategoryObject.h"
#include "ColorManager.h"
#include "FourCharCode.h"
#include "LogToConsole.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QToolButton>
#include <QGraphicsView>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QAbstractScrollArea>
#include <QFrame>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The host adapter's launch mode of the catalog program itself.
constexpr int kStandaloneLaunchMode = 1;

// The "<name>_normal", "_active" and, when it has one, "_disabled" pictures
// of a tool button, each with its @2x twin.
QIcon stateIcon(const QString& name, bool withDisabled)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/%1_normal.png").arg(name), QSize(), QIcon::Normal);
    icon.addFile(QStringLiteral(":/res/%1_active.png").arg(name), QSize(), QIcon::Active);
    if (withDisabled)
        icon.addFile(QStringLiteral(":/res/%1_disabled.png").arg(name), QSize(), QIcon::Disabled);
    return icon;
}

// The panel's texts are translated with the other plain widgets' ones.
QString panelText(const char* source)
{
    return QCoreApplication::translate("QWidget", source);
}

// The layout and every layout nested in it compute their sizes again.
void invalidateLayouts(QLayout* layout)
{
    if (!layout)
        return;
    for (int i = 0; i < layout->count(); ++i)
        invalidateLayouts(layout->itemAt(i)->layout());
    layout->invalidate();
}

// The browser's choices, kept in the group FilterDialog of the shared file.
const char* const kStoredChoices[] = {"PresetNumberColumns", "SettingsLastTabUsed", "SettingsFilterModeFilter",
                                      "SettingsLastFilterText"};

// Earlier versions kept the choices in the native store: a value found there
// is moved to the shared file once, so the user keeps it.
void moveChoicesToSharedFile()
{
    NativeSettings native;
    SharedSettings shared;
    for (const char* key : kStoredChoices) {
        const QString path = QLatin1String(SettingsKey::FilterDialog) + QLatin1Char('/') + QLatin1String(key);
        if (!native.contains(path))
            continue;
        shared.setValue(path, native.value(path));
        native.remove(path);
    }
}

} // namespace

SettingsWidget::SettingsWidget(SettingsManager* library, EditWindowServices* window, QWidget* parent)
    : QWidget(parent), library_(library)
{
    setObjectName(QStringLiteral("SettingsWidget"));
    moveChoicesToSharedFile();
    // Parented to the panel, so it goes before the library and the cache do.
    scene_ = new SettingsScene(library, window, this);
    view_ = new SettingsView(scene_, library, this);
    view_->setBackgroundBrush(QColor(40, 40, 40));
    view_->viewport()->installEventFilter(this);
    connect(view_, &SettingsView::requestScrollIntoView, this, &SettingsWidget::requestScrollIntoView);
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, scene_, &SettingsScene::viewScrolled);
    search_ = new SearchLineEdit(this);
    search_->setObjectName(QStringLiteral("searchLineEdit"));
    search_->setPlaceholderText(panelText("Search Presets"));
    connect(search_, &QLineEdit::textChanged, scene_, &SettingsScene::setFilterText);
    // The header buttons of the side panel that holds the browser.
    toolbar_ = new QWidget(this);
    toolbar_->hide();
    rotator_ = new PresetStyleRotator(toolbar_);
    rotator_->setToolTip(panelText("Show preset thumbnails in columns, or by name only"));
    int stored = SharedSettings().value(QStringLiteral("FilterDialog/PresetNumberColumns"), 2).toInt();
    if (stored < 0 || stored > 3)
        stored = 2;
    rotator_->setPresetStyle(PresetStyleRotator::PresetStyle(stored));
    scene_->setPresetStyle(rotator_->presetStyle());
    connect(rotator_, &PresetStyleRotator::presetStyleChanged, this, [this](PresetStyleRotator::PresetStyle style) {
        scene_->setPresetStyle(style);
        SharedSettings().setValue(QStringLiteral("FilterDialog/PresetNumberColumns"), int(style));
    });
    // The tabs; the scene's mode decides which one is checked.
    const struct
    {
        const char* label;
        const char* tip;
        void (SettingsScene::*show)();
    } tabs[] = {
        {QT_TRANSLATE_NOOP("QWidget", "All"), QT_TRANSLATE_NOOP("QWidget", "Show all presets, including user presets"), &SettingsScene::showAll},
        {QT_TRANSLATE_NOOP("QWidget", "Color"), QT_TRANSLATE_NOOP("QWidget", "Show presets that emulate Color film"), &SettingsScene::showColor},
        {QT_TRANSLATE_NOOP("QWidget", "B&&&W"), QT_TRANSLATE_NOOP("QWidget", "Show presets that emulate Black & White film"),
         &SettingsScene::showBlackAndWhite},
        {QT_TRANSLATE_NOOP("QWidget", "Favorite"), QT_TRANSLATE_NOOP("QWidget", "Show presets that have been marked as favorites"),
         &SettingsScene::showFavorite},
        {QT_TRANSLATE_NOOP("QWidget", "User"), QT_TRANSLATE_NOOP("QWidget", "Show user presets"), &SettingsScene::showUser},
        {QT_TRANSLATE_NOOP("QWidget", "Recent"), QT_TRANSLATE_NOOP("QWidget", "Show recently used presets"), &SettingsScene::showRecent},
    };
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(2);
    tabRow->addStretch();
    // The recently used presets are a host's tab; standalone, the catalog
    // keeps its own history.
    const bool standalone = AppEnvironment::instance().launchMode() == kStandaloneLaunchMode;
    for (const auto& tab : tabs) {
        if (standalone && tab.show == &SettingsScene::showRecent)
            continue;
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("NavigatorZoomButton"));
        auto* action = new QAction(panelText(tab.label), button);
        action->setCheckable(true);
        action->setToolTip(panelText(tab.tip));
        button->setDefaultAction(action);
        connect(action, &QAction::triggered, scene_, tab.show);
        tabRow->addWidget(button);
        tabs_ << button;
        if (tab.show == &SettingsScene::showRecent)
            recentTab_ = button;
    }
    tabRow->addStretch();
    connect(scene_, &SettingsScene::filterModeChanged, this, &SettingsWidget::updateTabButtons);

    auto* tools = new QHBoxLayout(toolbar_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(0);
    expandCollapse_ = new ExpandCollapseToolButton(toolbar_);
    expandCollapse_->setAutoRaise(true);
    expandCollapse_->setFixedSize(24, 24);
    connect(expandCollapse_, &ExpandCollapseToolButton::stateChanged, this,
            [this](ExpandCollapseToolButton::State state) {
                scene_->expandCollapseAll(state == ExpandCollapseToolButton::Collapse ? 1 : 0);
                updateExpandCollapseButton();
            });
    auto* remove = new QToolButton(toolbar_);
    remove->setObjectName(QStringLiteral("deleteButton"));
    remove->setIcon(stateIcon(QStringLiteral("minus"), true));
    remove->setIconSize(QSize(18, 18));
    remove->setToolTip(panelText("Delete the selected preset"));
    remove->setAutoRaise(true);
    remove->setFixedSize(22, 22);
    connect(remove, &QToolButton::clicked, this, [this] {
        if (library_ && !scene_->selectedKey().isEmpty())
            library_->deleteSelectedSetting();
    });
    auto* add = new QToolButton(toolbar_);
    add->setObjectName(QStringLiteral("addButton"));
    add->setIcon(stateIcon(QStringLiteral("plus"), false));
    add->setIconSize(QSize(18, 18));
    add->setAutoRaise(true);
    add->setFixedSize(22, 22);
    QAction* save = ShortcutManager::instance() ? ShortcutManager::instance()->actionForWindow(
                                                      QStringLiteral("saveCurrentPreset"), this)
                                                : nullptr;
    // The tip names the command's key as it stands, also after the user
    // gives it another one.
    // Without the command there is nothing to create a preset with, and no tip.
    const auto tipForSave = [add, save] {
        const QString tip = !save->shortcut().isEmpty()
                                ? panelText("Create a new preset") + QStringLiteral(" (%1)").arg(save->shortcut().toString(
                                                                  QKeySequence::NativeText))
                                : panelText("Create a new preset");
        if (add->toolTip() != tip)
            add->setToolTip(tip);
    };
    if (save) {
        tipForSave();
        connect(save, &QAction::changed, add, tipForSave);
    }
    connect(add, &QToolButton::clicked, this, [this] {
        QAction* command = ShortcutManager::instance() ? ShortcutManager::instance()->actionForWindow(
                                                             QStringLiteral("saveCurrentPreset"), this)
                                                       : nullptr;
        if (command)
            command->trigger();
        else
            LogToConsole(QStringLiteral("[Warning] - SettingsWidget: no \"saveCurrentPreset\" command; the new "
                                        "preset is not saved"));
    });
    tools->addWidget(rotator_);
    tools->addSpacing(3);
    tools->addWidget(expandCollapse_);
    tools->addSpacing(15);
    tools->addWidget(remove);
    tools->addWidget(add);
    // The button and the view's Delete key are on exactly while a user
    // preset is selected.
    connect(scene_, &SettingsScene::userSettingSelected, remove, [this, remove] {
        remove->setEnabled(true);
        view_->setDeleteEnabled(true);
    });
    const auto offerNoDelete = [this, remove] {
        remove->setEnabled(false);
        view_->setDeleteEnabled(false);
    };
    connect(scene_, &SettingsScene::factorySettingSelected, remove, offerNoDelete);
    connect(scene_, &SettingsScene::selectionCleared, remove, offerNoDelete);
    remove->setEnabled(false);

    // Shift+Ctrl+S goes to the search field; a clash with another command
    // is the shortcut manager's to report.
    searchAction_ = new QAction(panelText("Search Presets"), this);
    searchAction_->setShortcutContext(Qt::WindowShortcut);
    if (ShortcutManager* shortcuts = ShortcutManager::instance()) {
        if (shortcuts->addWindowAction(QStringLiteral("searchPresets"), panelText("Search Presets"),
                                       { QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_S) }, searchAction_))
            shortcuts->setDefaultCategory(QStringLiteral("searchPresets"), {panelText("Navigating"), panelText("Presets")});
    }
    addAction(searchAction_);
    connect(searchAction_, &QAction::triggered, this, [this] {
        emit requestDockOpen();
        search_->selectAll();
        search_->setFocus(Qt::OtherFocusReason);
        // A little room above the field, so the tabs come into sight too.
        emit requestScrollIntoView(search_->geometry().translated(0, -20), 40);
    });
    // The field stands centred under the tabs; its width is fixed below.
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addStretch();
    searchRow->addWidget(search_);
    searchRow->addStretch();
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    container_ = new PresetsContainerWidget(scene_, this);
    container_->setView(view_);
    outer->addWidget(container_);
    auto* layout = new QVBoxLayout(container_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(2);
    inner->addSpacing(2);
    inner->addLayout(tabRow);
    inner->addLayout(searchRow);
    inner->addWidget(view_);
    // The view is only as tall as its tiles: the room left stays below it.
    inner->addStretch();
    layout->addLayout(inner, 2);
    layout->addSpacing(5);
    layout->addSpacing(5);
    auto* foot = new QHBoxLayout;
    foot->addSpacing(5);
    layout->addLayout(foot);
    connect(scene_, &SettingsScene::AddUndoStep, this, &SettingsWidget::AddUndoStep);
    connect(scene_, &SettingsScene::pressHome, this, &SettingsWidget::LoadNeutralSetting);
    if (library_) {
        library_->setBrowser(scene_);
        scene_->restoreExpandedCategories();
    }
    SharedSettings settings;
    settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
    int mode = settings.value(QStringLiteral("SettingsLastTabUsed"), 0).toInt();
    if (mode < 0 || mode > 4 || (mode == 4 && standalone))
        mode = 0;
    const int look = settings.value(QStringLiteral("SettingsFilterModeFilter"), fourCharCode("e4cf")).toInt();
    // Kept whatever the tab, so that it goes back as it came.
    scene_->setFilterValue(look);
    scene_->setFilterMode(mode, look);
    // Once the panel is made and connected: the search then narrows a
    // filled scene, and whoever listens to the field hears it.
    const QString lastSearch = settings.value(QStringLiteral("SettingsLastFilterText")).toString();
    if (!lastSearch.isEmpty())
        QTimer::singleShot(0, search_, [this, lastSearch] { search_->setText(lastSearch); });
    // The first layout once the side panel has given the panel its width.
    QTimer::singleShot(100, scene_, &SettingsScene::relayout);
    updateTabButtons();
    updateExpandCollapseButton();
    connect(scene_, &SettingsScene::categoryExpandedCollapsed, this, &SettingsWidget::updateExpandCollapseButton);
    holdNarrowestWidth();
    readHoverPreviewSetting();
}

void SettingsWidget::holdNarrowestWidth()
{
    // The panel is never narrower than its tabs and the search field, and
    // the field keeps that width however wide the side panel grows. The
    // field's own width is freed first, so a row that lost a tab narrows
    // the panel with it.
    search_->setMinimumWidth(0);
    search_->setMaximumWidth(QWIDGETSIZE_MAX);
    // Nested rows keep their sizes until the layout is activated, which a
    // panel not yet shown has not been; reading them afresh, and leaving
    // them fresh, keeps the view's later growth from being missed.
    invalidateLayouts(container_->layout());
    const int narrowest = container_->layout()->minimumSize().width();
    invalidateLayouts(container_->layout());
    setMinimumWidth(narrowest);
    search_->setMinimumWidth(narrowest);
    search_->setMaximumWidth(narrowest);
}

void SettingsWidget::SelectASettingChar(const char* catName, const char* settingName, bool userSetting)
{
    selectSetting(QString::fromLocal8Bit(catName), QString::fromLocal8Bit(settingName), userSetting);
}

void SettingsWidget::SelectASettingWCharT(const wchar_t* catName, const wchar_t* settingName, bool userSetting)
{
    const auto fromWide = [](const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); };
    selectSetting(fromWide(catName), fromWide(settingName), userSetting);
}

void SettingsWidget::SelectASettingCinemaJaws()
{
    SelectASettingWCharT(L"Cinema", L"Jaws", false);
}

void SettingsWidget::showAllPresets()
{
    scene_->showAll();
    scene_->update();
    updateTabButtons();
}

void SettingsWidget::selectSetting(const QString& category, const QString& name, bool userSetting)
{
    const QString key = library_ ? library_->findSettingKey(category, name, userSetting) : QString();
    if (key.isEmpty())
        scene_->clearSelection();
    else
        selectSetting(key, false, false, false);
}

void SettingsWidget::selectSetting(const QString& key, bool noApply, bool layerHandled, bool userSelected)
{
    scene_->setCurrentSetting(key, noApply, layerHandled, userSelected);
}

void SettingsWidget::readHoverPreviewSetting()
{
    SharedSettings shared;
    shared.beginGroup(QLatin1String(SettingsKey::FilterDialog));
    scene_->setHoverPreviewAllowed(shared.value(QLatin1String(SettingsKey::HoverWholePreviewEnabled), true).toBool());
}

void SettingsWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    readHoverPreviewSetting();
    // The scroll areas around the panel decide which tiles are in view.
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(above))
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, scene_, &SettingsScene::viewScrolled,
                    Qt::UniqueConnection);
    }
    QWindow* shown = window() ? window()->windowHandle() : nullptr;
    if (shown == window_)
        return;
    if (window_)
        window_->disconnect(this);
    window_ = shown;
    if (!window_)
        return;
    connect(window_, &QWindow::screenChanged, this, [this] {
        takeScreenProfile();
        scene_->refreshAllThumbnails();
    });
    takeScreenProfile();
}

void SettingsWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hidden, the panel has no screen of its own: thumbnails render for the
    // preview's until it shows again.
    if (!window_)
        return;
    window_->disconnect(this);
    window_ = nullptr;
    scene_->setThumbnailColorProfile(nullptr);
}

void SettingsWidget::takeScreenProfile()
{
    if (window_)
        scene_->setThumbnailColorProfile(ColorManager::displayProfileForView(window_->winId()));
}

void SettingsWidget::updateExpandCollapseButton()
{
    // While any category is open the button closes them all.
    bool anyOpen = false;
    for (const QString& name : scene_->categoryNames())
        anyOpen = anyOpen || scene_->category(name)->isExpanded();
    expandCollapse_->setState(anyOpen ? ExpandCollapseToolButton::Collapse : ExpandCollapseToolButton::Expand);
    expandCollapse_->setProperty("collapses", anyOpen);
    const QString kind = anyOpen ? QStringLiteral("collapse") : QStringLiteral("expand");
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/%1-all-normal.png").arg(kind), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/res/%1-all-active.png").arg(kind), QSize(), QIcon::Active, QIcon::Off);
    expandCollapse_->setIcon(icon);
    expandCollapse_->setIconSize(QSize(20, 20));
    expandCollapse_->setToolTip(anyOpen ? panelText("Collapse all preset categories") : panelText("Expand all preset categories"));
}

void SettingsWidget::setStandalone(bool standalone)
{
    scene_->setStandalone(standalone);
    // The recently used tab only; standalone it was never made.
    if (recentTab_) {
        recentTab_->setVisible(!standalone);
        holdNarrowestWidth();
    }
    updateTabButtons();
}

void SettingsWidget::updateTabButtons()
{
    // A mode or look of no tab checks none.
    int checked = -1;
    switch (scene_->filterMode()) {
    case SettingsScene::AllPresets:
        checked = 0;
        break;
    case SettingsScene::ByLook:
        checked = scene_->filterValue() == fourCharCode("e4bw")   ? 2
                  : scene_->filterValue() == fourCharCode("e4cf") ? 1
                                                                  : -1;
        break;
    case SettingsScene::Favourites:
        checked = 3;
        break;
    case SettingsScene::UserPresets:
        checked = 4;
        break;
    case SettingsScene::RecentlyUsed:
        checked = 5;
        break;
    default:
        break;
    }
    for (int i = 0; i < tabs_.size(); ++i)
        tabs_.at(i)->defaultAction()->setChecked(i == checked);
}

SettingsWidget::~SettingsWidget()
{
    SharedSettings settings;
    settings.beginGroup(QLatin1String(SettingsKey::FilterDialog));
    // Also a stored style the panel could not take goes back as the one shown.
    settings.setValue(QStringLiteral("PresetNumberColumns"), int(scene_->presetStyle()));
    settings.setValue(QStringLiteral("SettingsLastTabUsed"), scene_->filterMode());
    settings.setValue(QStringLiteral("SettingsFilterModeFilter"), scene_->filterValue());
    settings.setValue(QStringLiteral("SettingsLastFilterText"), search_->text());
    if (library_)
        library_->setBrowser(nullptr);
}

bool SettingsWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            scene_->setViewWidth(view_->viewport()->width());
            break;
        case QEvent::Wheel:
            // Not for the view: the panel around it scrolls.
            event->ignore();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsWidget::clearSelection()
{
    scene_->clearSelection();
}

void SettingsWidget::selectNextSetting()
{
    scene_->SelectNextSetting();
}

void SettingsWidget::selectPreviousSetting()
{
    scene_->SelectPreviousSetting();
}

void SettingsWidget::auditionNextSetting(const QString& settingId)
{
    scene_->AuditionNextSetting(settingId);
}

void SettingsWidget::auditionPreviousSetting(const QString& settingId)
{
    scene_->AuditionPreviousSetting(settingId);
}

void SettingsWidget::endHoverPreview()
{
    scene_->endHoverPreview();
}

void SettingsWidget::setMediaItem(const MediaItemPtr& item)
{
    scene_->setCurrentItem(item);
}

void SettingsWidget::refreshThumbnails()
{
    scene_->refreshForCurrentItem();
}
