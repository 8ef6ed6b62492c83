/*
 * Builds a filter's main window and ties its controls, settings lists, image list and preview to
 * the current parameters held by GeneralFilter. A change in a control goes into those parameters
 * and to the host's record of the image, then restarts two timed render steps. A loaded setting,
 * an undo or a paste goes the other way, out to the controls, under a flag that keeps it from
 * counting as an edit. SetupWindow must run first, as its steps make the widgets; prepareToShow
 * then brings back the stored state. An event filter on the application handles the window's keys,
 * and QSettings carries geometry, panes and the last setting from run to run.
 */
#include "FilterWindow.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDataStream>
#include <QDesktopServices>
#include <QFrame>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QPushButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "AboutBox.h"
#include "ComboNoWheel.h"
#include "ControlLayoutWidget.h"
#include "CustomButton.h"
#include "ToolBarIcons.h"
#include "ToolBarStyle.h"
#include "PreferencesDialog.h"
#include "ShellMessages.h"

#include "GeneralFilter.h"
#include "InPreviewParameterControl.h"
#include "MultipleThumbnailsWidget.h"
#include "ParameterControl.h"
#include "Filter.h"
#include "ParameterReaders.h"
#include "PreviewPane.h"
#include "TabWidget.h"
#include "ParameterKeys.h"
#include "SettingsFile.h"
#include "SettingsImportRun.h"
#include "SettingsTreeWidget.h"
#include "SizeLineEdit.h"
#include "IHostAdapter.h"
#include "PendingSettingSelection.h"
#include "ProductIdentity.h"

namespace amplon {


// Sets up connections, the clock and the timer; the widgets come later, from SetupWindow. Until
// then the widget pointers are null, which is why so many methods test them before use.
FilterWindow::FilterWindow(QWidget* parent) : QMainWindow(parent, mainWindowFlags())
{
    setObjectName(QStringLiteral("FilterWindow"));
    UpdateWindowTitle();
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        connect(general, &GeneralFilter::newSettingLoaded, this, &FilterWindow::OnNewSettingLoaded);
        if (general->hostAdapter)
        {
            connect(general->hostAdapter, &IHostAdapter::ImagePyramidDone, this, &FilterWindow::ForceReloadOfImages);
            connect(general->hostAdapter, &IHostAdapter::FilesAdded, this, &FilterWindow::filesAdded);
        }
    }
    // Installed on the application and not on the window, so that eventFilter sees a key before
    // the widget it is meant for, and also the events sent to the application object itself.
    qApp->installEventFilter(this);
    // Nothing renders before something changes: both steps count as sent.
    steadyClock.start();
    connect(&redrawTimer, &QTimer::timeout, this, &FilterWindow::RedrawTimerTimeout);
    redrawTimer.start(10);
    // A filter with controls over the preview starts with the tool that
    // moves them.
    if (GeneralFilter const* general = GeneralFilter::instance(); general && general->filter &&
                                                                   general->filter->hasInPreviewTool())
        currentTool = 1;

}

FilterWindow::~FilterWindow()
{
    // Closing the widgets below moves the focus, and a field that loses it
    // reports an edit: nothing may reach this half-destroyed window.
    qApp->removeEventFilter(this);
    // A tick from here on could send a render step out of a window that is being taken apart.
    redrawTimer.stop();
    // These lambdas write to controlsByKey. The base class deletes the child widgets only after
    // this class's members are gone, so a control's destroyed signal would then reach a map that
    // no longer exists.
    for (QMetaObject::Connection const& watch : controlWatches)
        disconnect(watch);
    // findChildren searches the whole tree below the window, so widgets deep inside the panes are
    // cut off too. GeneralFilter is not one of the children and is disconnected on its own below.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    if (GeneralFilter* general = GeneralFilter::instance())
        disconnect(general, nullptr, this, nullptr);
    // The bar's proxy style is the window's: the bar, wherever its row put
    // it (and if a window's own layout has not dropped it), goes while the
    // style is there.
    delete findChild<QToolBar*>(QStringLiteral("toolBar"));
}

// Makes the bar from left to right in the order the items are added. It runs before the preview is
// attached, so the slots connected here test attachedPane when they are called and do nothing
// without one.
void FilterWindow::buildToolBar()
{
    toolBar = new QToolBar(tr("ToolBar"), this);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setMovable(false);
    // Compact between the row's two stretches; narrower than its buttons it
    // folds the rest behind its extension button, so that the window keeps
    // its first 800 px.
    toolBar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    toolBar->setStyleSheet(QStringLiteral("QToolBar { border: 0px }"));
    // Makes one checkable tool button. The buttons are in no exclusive group: setTool sets the
    // check marks of all the tool buttons, and a click on a button alone would just flip its own.
    auto tool = [this](ToolBarIcons::Kind kind, QString const& name, QString const& tip, bool checked) {
        auto* button = new CustomButton(toolBar);
        button->setObjectName(name);
        button->setIcon(ToolBarIcons::icon(kind));
        button->setIconSize(QSize(24, 24));
        button->setCheckable(true);
        button->setChecked(checked);
        button->setToolTip(tip);
        // Without focus a click on the button leaves the keyboard where it was, and eventFilter
        // decides by the focus widget what a key means.
        button->setFocusPolicy(Qt::NoFocus);
        toolBar->addWidget(button);
        return button;
    };
    handButton = tool(ToolBarIcons::Hand, QStringLiteral("handButton"),
                      tr("Switches to the Hand tool; moves the image within the preview window."), currentTool == 0);
    connect(handButton, &QToolButton::clicked, this, &FilterWindow::setHandDrag);
    zoomButton = tool(ToolBarIcons::Zoom, QStringLiteral("zoomButton"),
                      tr("Switches to the Zoom tool; zooms in or out of the preview window."), false);
    connect(zoomButton, &QToolButton::clicked, this, &FilterWindow::setZoomTool);
    // The first click of a double click has already chosen the zoom tool through clicked, so the
    // picture goes to 1:1 with that tool active.
    connect(zoomButton, &CustomButton::doubleClicked, this, [this] {
        if (attachedPane)
            attachedPane->zoomOneToOne();
    });
    // For a filter without such a tool inPreviewButton stays null, and setInPreviewTool then
    // refuses the tool, also when it is asked for by key.
    if (GeneralFilter const* general = GeneralFilter::instance();
        general && general->filter && general->filter->hasInPreviewTool())
    {
        inPreviewButton =
            tool(ToolBarIcons::InPreview, QStringLiteral("inPreviewButton"), InPreviewToolTip(), currentTool == 1);
        connect(inPreviewButton, &QToolButton::clicked, this, &FilterWindow::setInPreviewTool);
    }
    toolBar->addSeparator();
    zoomInAction = new QAction(ToolBarIcons::icon(ToolBarIcons::ZoomIn), tr("Zoom In"), this);
    zoomInAction->setToolTip(tr("Zoom into the image by one zoom step"));
    // Ctrl and the equals key is added to the platform's own zoom-in key, since on many keyboards
    // the plus sign needs Shift as well.
    zoomInAction->setShortcuts({QKeySequence(Qt::CTRL + Qt::Key_Equal), QKeySequence(QKeySequence::ZoomIn)});
    connect(zoomInAction, &QAction::triggered, this, &FilterWindow::ZoomIn);
    zoomOutAction = new QAction(ToolBarIcons::icon(ToolBarIcons::ZoomOut), tr("Zoom Out"), this);
    zoomOutAction->setToolTip(tr("Zoom out by one zoom step"));
    zoomOutAction->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOutAction, &QAction::triggered, this, &FilterWindow::ZoomOut);
    // An action's shortcut works only when the action belongs to a widget. The window holds both,
    // so the keys work whatever the bar shows.
    for (QAction* action : {zoomInAction, zoomOutAction})
    {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    // The window's own zoom field, 1:1 and Fit go before this.
    zoomControlsEnd = toolBar->addSeparator();
    splitModeBox = new ComboNoWheel(toolBar);
    splitModeBox->setObjectName(QStringLiteral("splitModeBox"));
    for (int mode = 0; mode < 5; ++mode)
        splitModeBox->addItem(ToolBarIcons::splitIcon(mode), QString());
    splitModeBox->setIconSize(QSize(24, 24));
    splitModeBox->setFocusPolicy(Qt::NoFocus);
    splitModeBox->setToolTip(tr("Selects split mode for the preview"));
    // Connected after the items are in: adding the first item to an empty box makes it current,
    // which would otherwise call HandleSplitModeChange while the window is still being built. An
    // item's index is the split mode itself, 0 to 4.
    connect(splitModeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FilterWindow::HandleSplitModeChange);
    toolBar->addWidget(splitModeBox);
    beforeButton = new QToolButton(toolBar);
    beforeButton->setObjectName(QStringLiteral("beforeButton"));
    beforeButton->setText(tr("Before"));
    beforeButton->setToolTip(tr("Press to show original image"));
    beforeButton->setFocusPolicy(Qt::NoFocus);
    // Pressed and released are used instead of clicked, so that the original is shown for as long
    // as the button is held down.
    connect(beforeButton, &QToolButton::pressed, this, &FilterWindow::originalPressed);
    connect(beforeButton, &QToolButton::released, this, &FilterWindow::originalReleased);
    toolBar->addWidget(beforeButton);
    // The window's child made after the tool bar: it goes after the bar.
    auto* style = new ToolBarStyle;
    // setStyle does not take ownership, so the style needs the window as its parent to be deleted
    // at all.
    style->setParent(this);
    toolBar->setStyle(style);
    // A new style sheet replaces the earlier one as a whole, which is why the border rule is
    // written again here.
    toolBar->setStyleSheet(QStringLiteral("QToolBar {spacing: 1px; border: 0px }"));
    toolBar->addSeparator();
    helpButton = new QToolButton(toolBar);
    helpButton->setObjectName(QStringLiteral("toolbarHelpButton"));
    helpButton->setText(tr("Help"));
    helpButton->setIcon(ToolBarIcons::icon(ToolBarIcons::Help));
    helpButton->setIconSize(QSize(24, 24));
    helpButton->setStyleSheet(QStringLiteral(
        "QToolButton#toolbarHelpButton {padding-left:9px;padding-right:9px;padding-top:3px;padding-bottom:3px;}"));
    helpButton->setFocusPolicy(Qt::NoFocus);
    helpButton->setPopupMode(QToolButton::InstantPopup);
    helpButton->setToolTip(tr("Configuration and help options"));
    helpMenu = new QMenu(tr("Help"), helpButton);
    // The menu's entries carry the window's keys, so that the menu lists
    // them: F1 and Ctrl+/ for help, Ctrl+K, Ctrl+Q.
    auto entry = [this](QString const& text, QList<QKeySequence> const& keys, auto slot) {
        // Each action goes into the menu, which shows its keys, and into the window, which makes
        // the keys work while the menu is closed.
        QAction* action = helpMenu->addAction(text, this, slot);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    // The platform may bind several keys to help; they are all kept and Ctrl+/ is added behind
    // them.
    QList<QKeySequence> helpKeys = QKeySequence::keyBindings(QKeySequence::HelpContents);
    helpKeys.append(QKeySequence(QStringLiteral("Ctrl+/")));
    entry(tr("Online Help..."), helpKeys, &FilterWindow::Help);
    helpMenu->addSeparator();
    entry(tr("Preferences..."), {QKeySequence(QStringLiteral("Ctrl+K"))}, &FilterWindow::ShowPreferences);
    helpMenu->addAction(tr("About %1...").arg(ProductIdentity::productFamilyName()), this, &FilterWindow::showAboutBox);
    helpMenu->addSeparator();
    entry(tr("Cancel and Close"), {QKeySequence(QStringLiteral("Ctrl+Q"))}, &FilterWindow::OnCancel);
    helpButton->setMenu(helpMenu);
    toolBar->addWidget(helpButton);
}

// CustomizeWindowHint switches the default decorations off, so the window has just those named
// here, and no minimize button is among them. It is called for the base class's constructor,
// before this class's members exist, and so may not use them.
Qt::WindowFlags FilterWindow::mainWindowFlags()
{
    return Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint |
           Qt::WindowCloseButtonHint;
}

// The order matters, because steps use what earlier ones made. SetupButtons needs the arrow icons
// of the first step; SetupMainGrid needs both columns, the preview container, the tool bar's row,
// Save and the button bar; SetupMainSplit needs the grid and the image list. SetupPaneVisibility
// comes last, since it hides panes and moves the button bar from one layout to another.
void FilterWindow::SetupWindow()
{
    SetupActionsAndIcons();
    SetupToolBarAndPreview();
    SetupPreviewContainer();
    SetupLeftColumn();
    SetupNavigator();
    SetupControlsPane();
    SetupSettingsPaneContainer();
    SetupButtons();
    SetupButtonBar();
    SetupSaveButton();
    SetupImageList();
    SetupMainGrid();
    SetupMainSplit();
    SetupBatchControls();
    SetupPreviewConnections();
    SetupStartingTool();
    SetupPaneVisibility();
}

void FilterWindow::SetupActionsAndIcons()
{
    // Undo and redo reach every widget of the window.
    auto shortcut = [this](QKeySequence const& keys, Qt::ShortcutContext context, auto slot) {
        auto* s = new QShortcut(keys, this);
        s->setContext(context);
        connect(s, &QShortcut::activated, this, slot);
    };
    // With the application context these two also work while another window of the program is
    // active; the three below need this window to be the active one.
    shortcut(QKeySequence(QStringLiteral("Ctrl+Z")), Qt::ApplicationShortcut, &FilterWindow::Undo);
    shortcut(QKeySequence(QStringLiteral("Ctrl+Y")), Qt::ApplicationShortcut, &FilterWindow::Redo);
    shortcut(QKeySequence(QStringLiteral("Ctrl+S")), Qt::WindowShortcut, &FilterWindow::onSaveCurrentSettings);
    // LoadLastSettings has two overloads, and the lambda's auto parameter cannot choose between
    // them: the cast picks the one without arguments.
    shortcut(QKeySequence(QStringLiteral("Ctrl+L")), Qt::WindowShortcut,
             static_cast<void (FilterWindow::*)()>(&FilterWindow::LoadLastSettings));
    shortcut(QKeySequence(QStringLiteral("Ctrl+R")), Qt::WindowShortcut, &FilterWindow::LoadNeutralSettings);
    // Kept as members because the pane toggles swap between them each time a pane is shown or
    // hidden.
    leftArrow = ToolBarIcons::arrow(Qt::LeftArrow);
    rightArrow = ToolBarIcons::arrow(Qt::RightArrow);
    upArrow = ToolBarIcons::arrow(Qt::UpArrow);
    downArrow = ToolBarIcons::arrow(Qt::DownArrow);
}

void FilterWindow::SetupToolBarAndPreview()
{
    // Built here, not with the window: the tool tip and the items are the
    // window's own virtuals.
    buildToolBar();
    AddToolBarItems(toolBar);
    // Without a factory previewPane and previewWidget stay null. The window is still built: the
    // container stays empty, no navigator is shown, and SetupPreviewConnections attaches nothing.
    if (!PreviewPane::factory())
    {
        qWarning("No preview is installed: the window shows none.");
        return;
    }
    previewPane = PreviewPane::factory()(this);
    previewWidget = previewPane->widget();
}

void FilterWindow::SetupPreviewContainer()
{
    previewContainer = new QWidget(this);
    previewContainer->setObjectName(QStringLiteral("previewContainer"));
    auto* row = new QHBoxLayout(previewContainer);
    if (previewWidget)
        row->addWidget(previewWidget);
    // The stretches on both sides centre the bar. The row belongs to no widget until SetupMainGrid
    // adds it to the grid; applyPaneVisibility may later put the button bar at its right end.
    toolBarRow = new QHBoxLayout;
    toolBarRow->addStretch(1);
    toolBarRow->addWidget(toolBar);
    toolBarRow->addStretch(1);
}

void FilterWindow::SetupLeftColumn()
{
    leftPaneToggle = CreatePaneToggle(tr("Show or hide the left pane"), QSizePolicy::Fixed, QSizePolicy::Expanding);
    leftPaneToggle->setObjectName(QStringLiteral("leftPaneToggle"));
    connect(leftPaneToggle, &QToolButton::clicked, this, &FilterWindow::ShowHideLeftPane);
    settingsPaneContainer = new QWidget(this);
    settingsPaneContainer->setObjectName(QStringLiteral("settingsPaneContainer"));
    settingsPaneContainer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Left empty here and filled by SetupSettingsPaneContainer, once the navigator and the
    // settings pane exist.
    new QVBoxLayout(settingsPaneContainer);
    leftColumn = CreateRow(QStringLiteral("leftColumn"), {leftPaneToggle, settingsPaneContainer});
}

// Puts the widgets side by side, in the given order and without a gap, into a new holder. Adding
// them to its layout makes the holder their parent, so they live and move with it.
QWidget* FilterWindow::CreateRow(QString const& name, std::initializer_list<QWidget*> widgets)
{
    auto* holder = new QWidget(this);
    holder->setObjectName(name);
    auto* row = new QHBoxLayout(holder);
    row->setSpacing(0);
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    return holder;
}

void FilterWindow::SetupNavigator()
{
    navigator = previewPane ? previewPane->navigatorWidget() : nullptr;
    if (!navigator)
    {
        qWarning("The preview has no navigator: the settings pane shows none.");
        return;
    }
    navigator->setToolTip(tr("Movable red box shows how much of your image is visible in the preview window"));
}

void FilterWindow::SetupControlsPane()
{
    // A page added with AddPage before this step has already made the controls pane; it is then
    // kept with its pages.
    if (!controlLayout)
    {
        controlLayout = new ControlLayoutWidget(ControlLayoutMode());
        controlLayout->setObjectName(QStringLiteral("controlLayout"));
        connect(controlLayout, &ControlLayoutWidget::currentChanged, this, &FilterWindow::currentTabChanged);
    }
    settingsPane = new QWidget(settingsPaneContainer ? settingsPaneContainer : this);
    settingsPane->setObjectName(QStringLiteral("settingsPane"));
    settingsPane->setFixedWidth(kSettingsPaneWidth);
    new QVBoxLayout(settingsPane);
    settingsPane->layout()->setContentsMargins(5, 5, 5, 5);
    // Folding the left pane hides just the settings pane. The toggle and the navigator are outside
    // it and stay in sight, so the pane can be opened again.
    leftPane = settingsPane;
    // AddControlToPage gives its controls a minimum of ControlPaneWidth() - 10, so the pane is 36
    // px wider than they are: with a width of 300 it takes at least 326 and they take 290.
    controlLayout->setMinimumWidth(ControlPaneWidth() + 26);
    // Needs the settings pane and its layout, because the lists' splitter is added to them.
    CreateSettingsLists();
    CreateParameterControls();
    controlLayout->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Runs after the controls are made, since it changes just the widgets that exist at that
    // moment.
    SetControlsFont();
}

void FilterWindow::SetControlsFont()
{
    // A size of 0 or less leaves the fonts alone. Otherwise only the size is changed in a copy of
    // the widget's own font, so a bold label stays bold.
    if (ControlsPointSize() <= 0)
        return;
    for (QWidget* widget : controlLayout->findChildren<QWidget*>())
    {
        QFont font = widget->font();
        font.setPointSize(ControlsPointSize());
        widget->setFont(font);
    }
}

void FilterWindow::SetupSettingsPaneContainer()
{
    if (auto* column = settingsPaneContainer ? qobject_cast<QVBoxLayout*>(settingsPaneContainer->layout()) : nullptr)
    {
        column->setSpacing(0);
        if (navigator)
        {
            auto* row = new QHBoxLayout;
            row->addWidget(navigator);
            column->addLayout(row);
        }
        column->addSpacing(6);
        column->addWidget(settingsPane);
    }
    // Only the controls are folded away, while the column that also holds the toggle stays
    // visible; without that there would be nothing left to click to bring them back.
    rightPane = controlLayout;
    rightPaneToggle = CreatePaneToggle(tr("Show or hide the controls"), QSizePolicy::Fixed, QSizePolicy::Expanding);
    rightPaneToggle->setObjectName(QStringLiteral("rightPaneToggle"));
    connect(rightPaneToggle, &QToolButton::clicked, this, &FilterWindow::ShowHideRightPane);
    rightColumn = CreateRow(QStringLiteral("rightColumn"), {controlLayout, rightPaneToggle});
}

// Asks what the host can do, not how many images there are now: the batch buttons are made for a
// batch-capable host even with a single image, and applyBatchVisibility hides them as long as the
// count is below 2.
bool FilterWindow::BatchCapable()
{
    GeneralFilter const* general = GeneralFilter::instance();
    return general && general->hostAdapter && general->hostAdapter->isBatchCapable();
}

void FilterWindow::SetupButtons()
{
    okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &FilterWindow::OnOk);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(cancelButton, &QPushButton::clicked, this, &FilterWindow::OnCancel);
    // Without a batch the three batch buttons stay null and batchButtons stays empty, which
    // SetupButtonBar, updateBatchSteps and applyBatchVisibility allow for.
    if (!BatchCapable())
    {
        okButton->setToolTip(okToolTip(1));
        cancelButton->setToolTip(tr("Cancels the filter and closes the preview window"));
        return;
    }
    // Any count from 2 up selects the batch wording, so 2 here just means "a batch".
    okButton->setText(okText(2));
    okButton->setToolTip(okToolTip(2));
    cancelButton->setToolTip(
        tr("Cancels the filter and closes the preview window.  All previous work will be lost."));
    auto batchButton = [this](QString const& name, QIcon const& icon, QString const& text, QString const& tip,
                              void (FilterWindow::*slot)()) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        if (icon.isNull())
            button->setText(text);
        else
            button->setIcon(icon);
        button->setToolTip(tip);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, slot);
        return button;
    };
    nextButton = batchButton(QStringLiteral("nextButton"), rightArrow, QString(),
                             tr("Move to the next image in the batch"), &FilterWindow::MoveNext);
    previousButton = batchButton(QStringLiteral("previousButton"), leftArrow, QString(),
                                 tr("Move to the previous image in the batch"), &FilterWindow::MovePrevious);
    selectAllButton = batchButton(QStringLiteral("selectAllButton"), ToolBarIcons::icon(ToolBarIcons::SelectAll), QString(),
                                  tr("Select or deselect all images in the batch"), &FilterWindow::SelectAllNone);
    batchButtons = {previousButton, selectAllButton, nextButton};
}

void FilterWindow::SetupButtonBar()
{
    buttonBar = new QWidget(this);
    buttonBar->setObjectName(QStringLiteral("buttonBar"));
    buttonBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(buttonBar);
    row->setAlignment(Qt::AlignRight);
    row->addWidget(cancelButton);
    // previousButton stands for all three, as SetupButtons makes either all of them or none.
    if (previousButton)
    {
        row->addSpacing(20);
        for (QWidget* button : {previousButton, selectAllButton, nextButton})
            row->addWidget(button);
        row->addSpacing(20);
    }
    else
        row->addSpacing(30);
    row->addWidget(okButton);
}

void FilterWindow::SetupSaveButton()
{
    saveSettingButton = new QPushButton(tr("Save"), this);
    saveSettingButton->setObjectName(QStringLiteral("saveSettingButton"));
    saveSettingButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    saveSettingButton->setToolTip(tr("Save the current filter settings for later use"));
    connect(saveSettingButton, &QPushButton::clicked, this, &FilterWindow::onSaveCurrentSettings);
}

void FilterWindow::SetupImageList()
{
    // One row, no captions, no going round at the ends, no extra spacing,
    // no aspect ratio.
    imageList = new MultipleThumbnailsWidget(this, 50, MultipleThumbnailsWidget::Horizontal, 0, false, 0.0f, 0.0f);
    imageList->setObjectName(QStringLiteral("imageList"));
    // Next and Previous stop at the ends of the batch.
    connect(imageList, &QListWidget::currentRowChanged, this, &FilterWindow::updateBatchSteps);
    // Rows can come and go without a change of the current row. With row 2 current in a list of
    // three, Next is off; a fourth image leaves the row at 2, but Next has to come on.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(imageList->model(), signal, this, &FilterWindow::updateBatchSteps);
    connect(imageList->model(), &QAbstractItemModel::modelReset, this, &FilterWindow::updateBatchSteps);
    imageList->setListStyleSheet(QStringLiteral("QListView {background-color: #f0f0f0;}"));
    connect(imageList, &MultipleThumbnailsWidget::RanOutOfMemory, this, [] {
        ShellMessages::critical(QApplication::focusWidget(),
                                QCoreApplication::translate(
                                    "QObject", "The filter ran out of available memory while rendering the preview image."));
    });
    imageList->setToolTip(
        tr("Select the photo to process. Use the %1 and Shift keys to select multiple photos.").arg(tr("Ctrl")));
    // A new item size draws every thumbnail again.
    connect(imageList, &MultipleThumbnailsWidget::MaximumItemSizeChanged, imageList,
            [list = imageList] { list->queueAll(); });
    if (BatchCapable())
    {
        okButton->setText(okText(2));
        okButton->setToolTip(okToolTip(2));
    }
}

void FilterWindow::SetupMainGrid()
{
    gridContainer = new QWidget(this);
    gridContainer->setObjectName(QStringLiteral("gridContainer"));
    mainGrid = new QGridLayout(gridContainer);
    mainGrid->setSpacing(0);
    mainGrid->setContentsMargins(0, 0, 0, 0);
    leftColumn->layout()->setContentsMargins(0, 4, 2, 0);
    settingsPane->layout()->setContentsMargins(0, 0, 0, 0);
    if (settingsPaneContainer && settingsPaneContainer->layout())
        settingsPaneContainer->layout()->setContentsMargins(0, 0, 0, 0);
    rightColumn->layout()->setContentsMargins(2, 4, 0, 0);
    previewContainer->layout()->setContentsMargins(2, 4, 2, 0);
    // Rows 0 to 4 hold the panes and row 5 the buttons under them. Column 0 is the settings,
    // columns 1 to 3 the preview and column 4 the controls.
    mainGrid->addWidget(leftColumn, 0, 0, 5, 1);
    mainGrid->addWidget(previewContainer, 0, 1, 5, 3);
    mainGrid->addWidget(rightColumn, 0, 4, 5, 1);
    mainGrid->addWidget(saveSettingButton, 5, 0, 1, 1, Qt::AlignRight);
    mainGrid->addLayout(toolBarRow, 5, 1, 1, 1);
    // applyPaneVisibility puts the bar back into this same cell when the controls are unfolded, so
    // a change of the cell has to be made in both places.
    mainGrid->addWidget(buttonBar, 5, 4);
    // What the panes leave goes to the preview's first column, and so to
    // the tool bar under it.
    mainGrid->setColumnStretch(1, 1);
}

void FilterWindow::SetupMainSplit()
{
    mainSplit = new QSplitter(Qt::Vertical, this);
    mainSplit->setObjectName(QStringLiteral("mainSplit"));
    mainSplit->addWidget(gridContainer);
    mainSplit->addWidget(imageList);
    // Dragging the handle cannot shrink the image list to nothing; hiding it is left to the
    // toggle, which remembers the choice.
    mainSplit->setCollapsible(mainSplit->indexOf(imageList), false);
    batchArea = imageList;
    batchToggle = CreatePaneToggle(tr("Show or hide the batch area"), QSizePolicy::Expanding, QSizePolicy::Fixed);
    batchToggle->setObjectName(QStringLiteral("batchToggle"));
    connect(batchToggle, &QToolButton::clicked, this, &FilterWindow::ShowHideBatchWidget);
    auto* central = new QWidget(this);
    auto* rows = new QVBoxLayout(central);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The splitter takes the spare height. The toggle stands below it and outside it, so it can
    // still be clicked while the image list is hidden.
    rows->addWidget(mainSplit, 1);
    rows->addWidget(batchToggle);
    setCentralWidget(central);
}

void FilterWindow::SetupBatchControls()
{
    GeneralFilter const* general = GeneralFilter::instance();
    // Without a host the count is 0, which hides the batch controls just as a single image does.
    ShowBatchControls(general && general->hostAdapter ? general->hostAdapter->imageCount() : 0);
}

void FilterWindow::SetupPreviewConnections()
{
    if (previewPane)
        attachPreview(previewPane.get());
}

void FilterWindow::SetupStartingTool()
{
    GeneralFilter const* general = GeneralFilter::instance();
    // The constructor has already set currentTool, but only the setters also bring the buttons'
    // check marks and the items on the preview into line with it.
    if (general && general->filter && general->filter->hasInPreviewTool())
        setInPreviewTool();
    else
        setHandDrag();
}

void FilterWindow::SetupPaneVisibility()
{
    applyPaneVisibility();
    applyBatchVisibility();
}

// Call it after SetupWindow. The stored tab, split and place come back first; then a setting asked
// for at start-up is chosen, and the title is made from the result. The images are fetched from
// the event loop, so that the window can come up without waiting for them.
void FilterWindow::prepareToShow()
{
    RestoreWindowState();
    applyPendingSettingSelection();
    UpdateWindowTitle();
    QTimer::singleShot(0, this, &FilterWindow::updateImagesFromHost);
}

void FilterWindow::applyPendingSettingSelection()
{
    PendingSettingSelection::Request asked;
    if (!PendingSettingSelection::take(asked))
        return;
    SettingsTreeWidget* list = asked.userList ? userSettingsList() : factorySettingsList();
    if (!list)
    {
        qWarning("A setting was to be selected at start-up, but the window has no settings list for it.");
        return;
    }
    // Unchanged, it is loaded; changed since, it is only shown.
    list->selectSetting(asked.category, asked.name, !asked.modified, asked.modified, false);
}

void FilterWindow::SaveWindowState(bool saveLastUsed)
{
    GeneralFilter const* general = GeneralFilter::instance();
    // Only a run that ends with OK is remembered for the next.
    if (saveLastUsed && general && general->filter)
    {
        QSettings settings;
        settings.setValue(QStringLiteral("FilterDialog/Last Mode"), general->filter->filterName());
        settings.setValue(QStringLiteral("FilterDialog/%1/last used").arg(general->filter->filterName()),
                          SettingsFile::writeSettingsXmlText(general->parametersToSave()));
    }
    // Written as the number of screens followed by one rectangle for each, so two screens give 2
    // and two areas. RestoreWindowState reads the same order back and compares it with the screens
    // of that moment.
    QByteArray screens;
    QDataStream out(&screens, QIODevice::WriteOnly);
    QList<QScreen*> const all = QGuiApplication::screens();
    out << int(all.size());
    for (QScreen const* screen : all)
        out << screen->availableGeometry();
    QSettings settings;
    settings.setValue(QStringLiteral("FilterDialog/screens"), screens);
    settings.setValue(QStringLiteral("FilterDialog/geometry"), saveGeometry());
    if (mainSplit)
        settings.setValue(QStringLiteral("FilterDialog/mainSplit"), mainSplit->saveState());
    if (settingsListsSplitter)
        settings.setValue(QStringLiteral("FilterDialog/SettingsTabSplitter"), settingsListsSplitter->saveState());
    if (filterAreaVsBatchSplitter)
        settings.setValue(QStringLiteral("FilterDialog/FilterAreaVsBatchSplitter"),
                          filterAreaVsBatchSplitter->saveState());
    // The tab and the split the user left, per filter.
    settings.beginGroup(QStringLiteral("FilterDialog"));
    // A group is put in front of every key used after it, so the keys outside the filter's group
    // had to be written earlier. For a filter named F these become FilterDialog/F/last tab and
    // FilterDialog/F/split mode.
    settings.beginGroup(filterGroup());
    settings.setValue(QStringLiteral("last tab"), controlLayout ? controlLayout->currentTab() : 0);
    settings.setValue(QStringLiteral("split mode"), splitModeBox ? splitModeBox->currentIndex() : 0);
}

// The filter's name is the key under which its own values are stored; without a filter the product
// family's name takes its place, so the key is not left out.
QString FilterWindow::filterGroup() const
{
    GeneralFilter const* general = GeneralFilter::instance();
    return general && general->filter ? general->filter->filterName() : ProductIdentity::productFamilyName();
}

QString FilterWindow::lastMode() const
{
    QString const stored = QSettings().value(QStringLiteral("FilterDialog/Last Mode")).toString();
    // A group name with a separator would read another group's keys.
    return stored.isEmpty() || stored.contains(QLatin1Char('/')) ? filterGroup() : stored;
}

// Returns true only when the stored place was taken back. Any earlier return leaves the window
// where placeAtFirstStart put it, while the tab, the split and the panes' splitters have been
// restored by then.
bool FilterWindow::RestoreWindowState()
{
    placeAtFirstStart();
    QSettings settings;
    {
        // Stored values out of range leave tab 0 and no split.
        QSettings own;
        own.beginGroup(QStringLiteral("FilterDialog"));
        own.beginGroup(lastMode());
        if (controlLayout)
            controlLayout->setCurrentTab(std::max(0, own.value(QStringLiteral("last tab"), 0).toInt()));
        int const stored = own.value(QStringLiteral("split mode"), 0).toInt();
        // A stored 7 becomes 0. That equals the box's index at the start, so nothing further
        // happens below.
        int const split = stored >= 0 && stored <= 4 ? stored : 0;
        // The preview starts unsplit: only another mode needs its steps.
        if (splitModeBox && split != splitModeBox->currentIndex())
        {
            // With its signals blocked the box does not call HandleSplitModeChange by itself, so
            // the call below is the one that takes effect and the steps restart once.
            QSignalBlocker const quiet(splitModeBox);
            splitModeBox->setCurrentIndex(split);
            HandleSplitModeChange();
        }
    }
    // The splitters of the panes fit any screen; the main one goes with
    // the window's place.
    if (settingsListsSplitter)
        settingsListsSplitter->restoreState(settings.value(QStringLiteral("FilterDialog/SettingsTabSplitter")).toByteArray());
    if (filterAreaVsBatchSplitter)
        filterAreaVsBatchSplitter->restoreState(
            settings.value(QStringLiteral("FilterDialog/FilterAreaVsBatchSplitter")).toByteArray());
    QByteArray const screens = settings.value(QStringLiteral("FilterDialog/screens")).toByteArray();
    // Nothing stored yet, as at the first start: the place chosen above stays.
    if (screens.isEmpty())
        return false;
    // A place on a screen that is gone or smaller now is not taken back:
    // the window would open where nobody sees it.
    QDataStream in(screens);
    int count = 0;
    in >> count;
    QList<QScreen*> const all = QGuiApplication::screens();
    // Fewer screens stored than present is fine, as with one stored and two now; two stored and
    // one now is refused. A damaged or cut-off value fails the stream's status.
    if (in.status() != QDataStream::Ok || count < 0 || count > all.size())
        return false;
    for (int i = 0; i < count; ++i)
    {
        QRect stored;
        in >> stored;
        // Screens are compared by their order in the list. The area now has to cover the stored
        // one: a stored 1920 x 1040 fits into 1920 x 1080 at the same corner, but not the other
        // way round.
        if (in.status() != QDataStream::Ok || !all.at(i)->availableGeometry().contains(stored))
            return false;
    }
    // The main splitter comes after the geometry, because its stored sizes belong to the restored
    // height.
    bool const placed = restoreGeometry(settings.value(QStringLiteral("FilterDialog/geometry")).toByteArray());
    if (mainSplit)
        mainSplit->restoreState(settings.value(QStringLiteral("FilterDialog/mainSplit")).toByteArray());
    return placed;
}

void FilterWindow::placeAtFirstStart()
{
    // 800 x 600 at 100, 100 where the screen has room for it, else as much
    // of it as the screen holds (a large scale factor leaves little):
    // OK and Cancel at the bottom stay on the screen, with room left for
    // the window manager's title bar and frame.
    constexpr int kFrame = 40;
    QScreen const* screen = QGuiApplication::screenAt(QPoint(100, 100));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect const room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // A screen with 1920 x 1040 free gives the full 800 x 600, moved 100 in both directions. One
    // with 800 x 600 free gives 760 x 560 at offset 0, as 800 - 760 - 40 leaves nothing to move
    // by. The lower limit of 1 keeps the size positive on a tiny screen.
    QSize const size(std::max(1, std::min(800, room.width() - kFrame)), std::max(1, std::min(600, room.height() - kFrame)));
    resize(size);
    move(room.left() + std::clamp(room.width() - size.width() - kFrame, 0, 100),
         room.top() + std::clamp(room.height() - size.height() - kFrame, 0, 100));
}

// The preview is told first to drop its render. The current values are then stored with the
// current image, so that the host has them before the window closes.
void FilterWindow::OnOk()
{
    emit rerunFilterComingSoon();
    PrepareForOk();
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        if (general->hostAdapter)
            general->hostAdapter->setImageParameters(general->hostAdapter->currentImageID(), general->currentParameters);
    }
    // The close keeps the last mode and setting of a run not cancelled.
    wasCancelled = false;
    // closeEvent runs inside this call and reads wasCancelled, so the flag has to be set before
    // it.
    close();
}

void FilterWindow::OnCancel()
{
    emit rerunFilterComingSoon();
    reject();
}

void FilterWindow::reject()
{
    // closeEvent then still saves the window's place and panes, but not the filter's parameters as
    // the last used ones.
    wasCancelled = true;
    close();
}

void FilterWindow::CloseForWantOfImages()
{
    // Set first: when OnCancel returns, the window has been closed and mainWindowClosed has been
    // emitted.
    noImages = true;
    OnCancel();
}

void FilterWindow::closeEvent(QCloseEvent* event)
{
    // However the window ends, the preview's render is not waited for.
    emit rerunFilterComingSoon();
    // A menu left open would outlive the window it belongs to.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    SaveWindowState(!wasCancelled);
    event->accept();
    // Emitted last, so that a receiver finds the window's state already stored.
    emit mainWindowClosed();
}

// undoStack runs from the oldest entry to the newest, and position counts how many steps back from
// the end the user is; the entry in use is at size - 1 - position. With A B C D and position 2
// that is B. A change to E then removes D and C and leaves A B E with position 0.
void FilterWindow::AddStepToUndoStack()
{
    GeneralFilter const* general = GeneralFilter::instance();
    // Values pushed to the controls are no step of the user's.
    if (undoing || copyingToControls || !general)
        return;
    // A step equal to the entry in use is not added, so a control that reports the end of an edit
    // without a change leaves the stack, and the steps that can be redone, as they are.
    if (position >= 0 && position < undoStack.size() && undoStack.at(undoStack.size() - 1 - position) == general->currentParameters)
        return;
    // A change after an undo drops the steps undone, never the last one.
    for (; position > 0 && undoStack.size() > 1; --position)
        undoStack.removeLast();
    position = 0;
    undoStack.append(general->currentParameters);
    emit StepAdded();
}

// Expects position to be moved already and within the stack. It sets undoing, and the caller has
// to clear it once the step is finished.
void FilterWindow::loadUndoEntry()
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general)
        return;
    // A reference into the stack, still used after the load. It stays valid because
    // AddStepToUndoStack returns at once while undoing is set.
    FilterParameters const& entry = undoStack.at(undoStack.size() - 1 - position);
    undoing = true;
    general->loadSettingAndNotify(entry);
    // OnNewSettingLoaded marks the parameters as unmodified, so the entry's own flag is put back
    // after the load and not before it.
    general->currentParameters.insert(keys::SettingModified, entry.value(keys::SettingModified, false));
    // The lists show the setting the entry was made from.
    showCurrentSettingInLists();
}

void FilterWindow::Undo()
{
    // The oldest entry is the state to go back to and is not undone itself: three entries allow
    // two steps. An empty stack ends here as well, since 0 + 1 is not below 0.
    if (position + 1 >= undoStack.size())
    {
        QApplication::beep();
        return;
    }
    ++position;
    loadUndoEntry();
    undoing = false;
    UpdateWindowTitle();
    emit UndoOccured();
}

void FilterWindow::Redo()
{
    // At position 0 the newest entry is in use, and there is nothing to redo.
    if (position < 1)
    {
        QApplication::beep();
        return;
    }
    --position;
    loadUndoEntry();
    // Emitted while undoing is still set, so a receiver that calls AddStepToUndoStack at this
    // point adds nothing.
    emit RedoOccured();
    undoing = false;
    UpdateWindowTitle();
}

void FilterWindow::LoadLastSettings()
{
    LoadLastSettings(filterGroup());
}

void FilterWindow::LoadLastSettings(QString const& mode)
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general)
        return;
    // The text SaveWindowState stored when a run of that filter last ended with OK.
    QString const text = QSettings().value(QStringLiteral("FilterDialog/%1/last used").arg(mode)).toString();
    if (text.isEmpty())
    {
        // The start's title names what the neutral setting's hook made of
        // it, also when the setting waits for its list.
        loadNeutralSettingsSince(settingLoads, true);
        UpdateWindowTitle();
        return;
    }
    FilterParameters values;
    // The filter's defaults go in before the stored text is read into the same set of values.
    general->filter->setDefaultParameters(values);
    general->parametersFromSettingsText(values, text);
    // Read before the load and put back after it, because OnNewSettingLoaded sets the flag to
    // false.
    bool const modified = values.value(keys::SettingModified, false).toBool();
    general->loadSettingAndNotify(values);
    general->currentParameters.insert(keys::SettingModified, modified);
    OnLastSettingsLoaded();
    // Its list shows the setting; a modified one is a step of its own.
    showCurrentSettingInLists();
    if (general->currentParameters.value(keys::SettingModified, false).toBool())
        AddStepToUndoStack();
    UpdateWindowTitle();
}

// Hands over the number of settings loaded so far, by which a wait for the factory list can tell
// whether another setting came in between.
void FilterWindow::LoadNeutralSettings()
{
    OnNeutralSettingsAsked();
    loadNeutralSettingsSince(settingLoads, false);
}

// settingLoads goes up in OnNewSettingLoaded. If the request was made at 5 and the user picks a
// setting while the list is still being read, the count is 6 when the wait ends, and the neutral
// setting is not loaded over that choice.
void FilterWindow::loadNeutralSettingsSince(quint64 loadsBefore, bool retitled)
{
    // A setting chosen or loaded while the neutral one waited wins.
    if (settingLoads != loadsBefore)
        return;
    SettingsTreeWidget* factory = factorySettingsList();
    // The factory list is read on the pool: the setting is found once there.
    if (factory && factory->isListing())
    {
        // Passes on the count of the first call and not the one at this moment, so that a load
        // during the wait is noticed.
        factory->whenListed(this, [this, loadsBefore, retitled] { loadNeutralSettingsSince(loadsBefore, retitled); });
        return;
    }
    QString const name = ProductIdentity::factoryDefaultPresetName();
    if (!factory || !factory->hasSetting(QString(), name))
    {
        // Nothing to load: the controls show what is current, which stays
        // as modified as it was.
        CopyCurrentParametersToControls();
        return;
    }
    loadingNeutralSetting = true;
    // The setting lies outside any category, hence the empty first argument; the third one asks
    // for it to be loaded and not just shown.
    factory->selectSetting(QString(), name, true, false, false);
    OnNeutralSettingsLoaded();
    loadingNeutralSetting = false;
    if (retitled)
        UpdateWindowTitle();
}

void FilterWindow::onSaveCurrentSettings()
{
    SaveCurrentSettings();
    // Saved, the setting is the list's own and no longer modified; a save
    // the user cancelled leaves the title as it was.
    UpdateWindowTitle();
}

// With category C and name N of a changed setting the title ends in " | C | N (modified)"; an
// empty category or name is left out together with its bar. The three names at the front are put
// in by one arg call, so a percent sign with a digit inside a name is not taken for a place to
// fill.
void FilterWindow::UpdateWindowTitle()
{
    GeneralFilter const* general = GeneralFilter::instance();
    QString title = QStringLiteral("%1 %2 | %3")
                        .arg(ProductIdentity::companyName(), ProductIdentity::productDisplayName(),
                             general ? general->displayName() : ProductIdentity::productFamilyName());
    if (general)
    {
        QString const category = general->currentParameters.value(keys::SettingCategory).toString();
        QString const name = general->currentParameters.value(keys::SettingName).toString();
        if (!category.isEmpty())
            title += QStringLiteral(" | ") + category;
        if (!name.isEmpty())
            title += QStringLiteral(" | ") + name;
        if (general->currentParameters.value(keys::SettingModified, false).toBool())
            title += tr(" (modified)");
    }
    setWindowTitle(title);
}

// While values are being copied out to the controls only the title is refreshed: the flag and the
// lists' selection stay as they are.
void FilterWindow::markModified()
{
    GeneralFilter* general = GeneralFilter::instance();
    if (general && !copyingToControls)
    {
        general->currentParameters.insert(keys::SettingModified, true);
        // A changed setting is none of the lists' entries.
        clearSettingLists();
    }
    UpdateWindowTitle();
}

// Connects a control in both directions: its changes come in through OnUIParameterChanged, and
// CurrentParametersChanged sends values out to it. AddUndoStep is not a signal of the base class,
// so it is looked up by name, and a control without it simply adds no undo steps.
void FilterWindow::RegisterParameterControl(ParameterControl* control)
{
    connect(control, &ParameterControl::ValueChanged, this, &FilterWindow::OnUIParameterChanged);
    connect(this, &FilterWindow::CurrentParametersChanged, control, &ParameterControl::SetValueWithKey);
    // Each control declares its own AddUndoStep.
    if (control->metaObject()->indexOfSignal("AddUndoStep()") >= 0)
        connect(control, SIGNAL(AddUndoStep()), this, SLOT(controlStepFinished()));
    // Taken now and captured by value: when destroyed is emitted, the control's own class has
    // already been taken down and could no longer be asked for its keys. The lambda uses the
    // control's pointer just for comparison.
    QVector<int> const keys = control->GetParameterKeys();
    for (int key : keys)
        controlsByKey.insert(key, control);
    // The control may go first (an item of a scene rebuilt or deleted with
    // it): only its own entries leave, another control of a key stays.
    controlWatches.append(connect(control, &QObject::destroyed, this, [this, control, keys] {
        for (int key : keys)
            controlsByKey.remove(key, control);
    }));
}

void FilterWindow::controlStepFinished()
{
    if (!copyingToControls)
        AddStepToUndoStack();
}

void FilterWindow::CopyCurrentParametersToControls()
{
    GeneralFilter const* general = GeneralFilter::instance();
    if (!general)
        return;
    // The earlier value is put back at the end, not plain false, so that a copy started inside
    // another copy does not lift the outer one's guard too early.
    bool const was = copyingToControls;
    copyingToControls = true;
    // A QMap walks its keys in order.
    FilterParameters const current = general->currentParameters;
    // Walks a copy of the parameters, because what is called for a key may itself write to
    // currentParameters.
    for (auto it = current.constBegin(); it != current.constEnd(); ++it)
    {
        emit CurrentParametersChanged(it.key(), it.value());
        OnParameterValueChanged(it.key(), it.value());
    }
    copyingToControls = was;
}

void FilterWindow::OnNewSettingLoaded()
{
    // Counted first, so that a neutral setting still waiting for its list gives way to this one.
    // The modified flag is cleared after the values are copied to the controls, whatever was set
    // during the copy, and only then are the title made and the parameters handed to the
    // selection.
    ++settingLoads;
    CopyCurrentParametersToControls();
    restartPreviewSteps();
    if (GeneralFilter* general = GeneralFilter::instance())
        general->currentParameters.insert(keys::SettingModified, false);
    UpdateWindowTitle();
    CopyParametersToSelection();
}

void FilterWindow::OnUIParameterChanged(int key, QVariant value)
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general)
        return;
    // Just the first change since a load marks the setting, so the lists are cleared and the title
    // is changed once and not at every move of a slider.
    if (!general->currentParameters.value(keys::SettingModified, false).toBool())
        markModified();
    // During a copy to the controls the value came from currentParameters in the first place, so
    // it is not written back. A negative image id means there is no current image whose record
    // could be updated.
    if (!copyingToControls)
    {
        general->currentParameters.insert(key, value);
        if (general->hostAdapter && general->hostAdapter->currentImageID() >= 0)
            general->hostAdapter->setImageParameters(general->hostAdapter->currentImageID(), general->currentParameters);
    }
    OnParameterValueChanged(key, value);
    // Any other key is stored and passed on all the same, but starts no render.
    if (IsPreviewParameter(key))
        restartPreviewSteps();
    CopyParametersToSelection();
}

void FilterWindow::Help()
{
    QString const address = ProductIdentity::helpAddress();
    if (!QDesktopServices::openUrl(QUrl(address)))
        ShellMessages::warning(this, tr("Unable to open '%1'.").arg(address));
}

// Returns a dialog with its settings loaded. ShowPreferences takes it over and decides when it is
// deleted, though the window is its parent.
PreferencesDialog* FilterWindow::CreatePreferencesDialog()
{
    auto* dialog = new PreferencesDialog(this);
    dialog->LoadSettings();
    return dialog;
}

void FilterWindow::CreateSettingsLists()
{
    QString const mode = lastMode();
    factorySettings = new SettingsTreeWidget(SettingsTreeWidget::Factory, false);
    factorySettings->setObjectName(QStringLiteral("factorySettings"));
    factorySettings->setToolTip(tr("Built-in settings for the current filter"));
    factorySettings->setModeName(mode);
    userSettings = new SettingsTreeWidget(SettingsTreeWidget::User, CustomSettingsListOption());
    userSettings->setObjectName(QStringLiteral("userSettings"));
    userSettings->setToolTip(tr("Custom settings you have saved"));
    userSettings->setModeName(mode);
    // The previous version's settings come over once, after the window is
    // up: not again when another window did it, or is doing it, meanwhile
    // (its import is marked done only once it ends on the pool), and not
    // into a window already closed.
    auto imported = [] { return QSettings().value(QStringLiteral("FilterDialog/User Settings Imported"), false).toBool(); };
    if (!imported())
        QTimer::singleShot(200, this, [this, imported] {
            if (!imported() && !SettingsImportRun::underway() && isVisible())
                runUserSettingsImport();
        });
    // One undo step per setting picked.
    for (SettingsTreeWidget* list : {factorySettings, userSettings})
        connect(list, &SettingsTreeWidget::AddUndoStep, this, &FilterWindow::AddStepToUndoStack);
    settingsListsSplitter = new QSplitter(Qt::Vertical, settingsPane);
    settingsListsSplitter->setObjectName(QStringLiteral("SettingsTabSplitter"));
    // The lists' facing margins of 3 px each leave 6 px between them, besides the splitter's
    // handle.
    auto holder = [this](SettingsTreeWidget* list, QMargins const& margins) {
        auto* box = new QWidget(settingsListsSplitter);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(margins);
        layout->addWidget(list);
        return box;
    };
    settingsListsSplitter->addWidget(holder(factorySettings, QMargins(0, 0, 0, 3)));
    settingsListsSplitter->addWidget(holder(userSettings, QMargins(0, 3, 0, 0)));
    // An index has to name a widget that is already in the splitter, so this follows both
    // addWidget calls.
    for (int i : {0, 1})
        settingsListsSplitter->setCollapsible(i, false);
    settingsPane->layout()->addWidget(settingsListsSplitter);
}

void FilterWindow::runUserSettingsImport()
{
    // On the pool, without the preferences dialog: building and deleting
    // it would hold the GUI thread, and its colour history writes the
    // settings file as it goes. The run lives until its report is shown.
    auto* run = new SettingsImportRun(this, this);
    if (SettingsTreeWidget* user = userSettingsList())
        connect(run, &SettingsImportRun::newUserSettingsAdded, user, [user] { user->PopulateList(); });
    // Connected before start, so that a run that ends quickly is deleted too.
    connect(run, &SettingsImportRun::finished, run, &QObject::deleteLater);
    run->start();
}

void FilterWindow::ShowPreferences()
{
    std::unique_ptr<PreferencesDialog> dialog(CreatePreferencesDialog());
    if (SettingsTreeWidget* user = userSettingsList())
        connect(dialog.get(), &PreferencesDialog::newUserSettingsAdded, user, [user] { user->PopulateList(); });
    // Waits here until the dialog is closed, while events are still handled.
    dialog->exec();
    // Changed preview preferences take effect at once, in new steps.
    if (previewPane)
        previewPane->retakeGeometry();
    restartPreviewSteps();
    // An import started from it still reports when it ends.
    if (dialog->importRunning())
    {
        // Released from the unique_ptr, the dialog lives on unseen until importFinished deletes
        // it. If the window goes first, the dialog goes with it as its child.
        PreferencesDialog* running = dialog.release();
        connect(running, &PreferencesDialog::importFinished, running, &QObject::deleteLater);
    }
}

void FilterWindow::showAboutBox()
{
    AboutBox box(this);
    box.exec();
}

QWidget* FilterWindow::viewInSight() const
{
    return previewPane ? previewPane->widget() : previewWidget;
}

// Gets the events of the whole application before their receivers do; returning true keeps an
// event from its receiver. The blocks run in order, and a key not consumed by one goes on to the
// next. Comparing window() with this leaves the keys of dialogs alone. A key that a widget ignores
// is offered to its parents in turn and passes here again each time, so several blocks look only
// at the focus widget's event.
bool FilterWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Any key ends a comparison with the original, "Before" held or Space.
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat() &&
        (originalShown || (beforeButton && beforeButton->isDown())))
    {
        // Repeats are left out of the test above, since a held Space would otherwise end the
        // comparison it has just started. The key is not consumed and goes on to the blocks below.
        if (beforeButton)
            beforeButton->setDown(false);
        showOriginal(false);
    }
    // A held Space repeats: outside a text field the repeats are nobody's,
    // so a held Space neither types nor presses anything.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
    {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat() && key->key() == Qt::Key_Space && !qobject_cast<QLineEdit const*>(watched) &&
            !qobject_cast<QTextEdit const*>(watched))
            return true;
    }
    // Leaving for another program while Space is held lets it go.
    if (watched == qApp && event->type() == QEvent::ApplicationDeactivate && spaceIsHeld)
    {
        // The release of the key goes to the other program, so without this the original would
        // stay on view after the user comes back.
        spaceIsHeld = false;
        showOriginal(false);
        spaceHeld(false);
    }
    // Escape cancels; Return and Enter end the run with OK. A field gets
    // the key first, so that what was typed into it is taken, and OK
    // follows.
    if (event->type() == QEvent::KeyPress && isActiveWindow() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
    {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget const* focus = QApplication::focusWidget();
        // The keypad flag is masked out, so Enter on the number pad counts as a plain key.
        bool const plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        bool const field = qobject_cast<QLineEdit const*>(focus) || qobject_cast<QTextEdit const*>(focus) ||
                           qobject_cast<QComboBox const*>(focus) || qobject_cast<QAbstractSpinBox const*>(focus);
        // Taken for the focus widget only, so that one key press on its way up through the parents
        // does not end the run twice. Without a focus widget the window itself receives the key.
        if (plain && !key->isAutoRepeat() && (watched == focus || (!focus && watched == this)))
        {
            if (key->key() == Qt::Key_Escape)
            {
                // Run from the event loop, so that the window is not closed in the middle of
                // delivering a key to one of its widgets.
                QTimer::singleShot(0, this, &FilterWindow::OnCancel);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            {
                QTimer::singleShot(0, this, &FilterWindow::OnOk);
                // In a field the result is false: the field still gets the key and takes over the
                // typed value, and OnOk, already queued, runs after that. Elsewhere the key is
                // consumed, so that a focused button is not pressed by it as well.
                return !field;
            }
        }
    }
    // Comma and period step through the settings, except where they are
    // typed.
    if (event->type() == QEvent::KeyPress && isActiveWindow())
    {
        auto* key = static_cast<QKeyEvent*>(event);
        bool const stepKey = key->key() == Qt::Key_Comma || key->key() == Qt::Key_Period;
        QWidget const* focus = QApplication::focusWidget();
        auto typedInto = [](QObject const* o) {
            return qobject_cast<QLineEdit const*>(o) || qobject_cast<QTextEdit const*>(o) ||
                   qobject_cast<QComboBox const*>(o) || qobject_cast<QAbstractSpinBox const*>(o);
        };
        bool const textField = qobject_cast<QLineEdit const*>(watched) || qobject_cast<QTextEdit const*>(watched);
        // A held key's repeats are nobody's outside a text field.
        if (stepKey && key->isAutoRepeat() && !textField && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == this)
            return true;
        // Both the receiver and the focus widget are tested. A key ignored by a field climbs to
        // its parents, which are no fields themselves, and must not be taken for a step there.
        if (stepKey && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !typedInto(watched) &&
            !typedInto(focus) && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this)
        {
            if (!key->isAutoRepeat())
            {
                if (key->key() == Qt::Key_Comma)
                    moveToPreviousSetting();
                else
                    moveToNextSetting();
            }
            return true;
        }
    }
    // Ctrl and Alt over another widget of the window reach the preview too,
    // so that its zoom tool follows them; the focus widget's event only
    // (not its parents' after it), and not where they are typed with.
    QWidget* const view = viewInSight();
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && view && watched != view &&
        watched == QApplication::focusWidget() && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
    {
        auto* key = static_cast<QKeyEvent*>(event);
        // A press in a combo box is left to the box, while a release is still passed on, so that
        // the preview learns that the key is up again.
        bool const typing = qobject_cast<QLineEdit const*>(watched) || qobject_cast<QTextEdit const*>(watched) ||
                            (event->type() == QEvent::KeyPress && qobject_cast<QComboBox const*>(watched));
        if (!key->isAutoRepeat() && !typing && (key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt))
        {
            // A copy is sent, and the original goes on to its own receiver. Sending it passes
            // through this filter once more with the view as the receiver, and the test against
            // the view stops it from being sent on again.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            QCoreApplication::sendEvent(view, &copy);
        }
    }
    // The tool letters and Space, where nothing takes them as typing or a
    // press.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && isActiveWindow() &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this)
    {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget const* focus = QApplication::focusWidget();
        auto typedInto = [](QObject const* o) {
            return qobject_cast<QLineEdit const*>(o) || qobject_cast<QTextEdit const*>(o) ||
                   qobject_cast<QComboBox const*>(o) || qobject_cast<QAbstractSpinBox const*>(o);
        };
        bool const plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // With no widget holding the focus the keys go to the window itself.
        bool const free =
            plain && !key->isAutoRepeat() && !typedInto(focus) && (watched == focus || (!focus && watched == this));
        bool const letter = key->key() == Qt::Key_A || key->key() == Qt::Key_H || key->key() == Qt::Key_Z;
        // A size field hands the letters on to the widgets around it.
        bool const handedOn = plain && SizeLineEdit::handingOn();
        if ((free || handedOn) && letter && event->type() == QEvent::KeyPress)
        {
            // H chooses the hand, Z the zoom tool and A the tool for the controls on the preview.
            // The key is consumed even when setInPreviewTool refuses.
            if (key->key() == Qt::Key_H)
                setHandDrag();
            else if (key->key() == Qt::Key_Z)
                setZoomTool();
            else
                setInPreviewTool();
            return true;
        }
        // Ctrl+C takes the current parameters, Ctrl+V over the image list
        // pastes them onto its selected images; neither is consumed.
        bool const control = (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        // Ctrl+A selects every image of the batch, Ctrl+D only the current
        // one, outside fields.
        if (control && event->type() == QEvent::KeyPress && !key->isAutoRepeat() && !typedInto(focus) &&
            !typedInto(watched) && (key->key() == Qt::Key_A || key->key() == Qt::Key_D))
        {
            if (auto* list = findChild<MultipleThumbnailsWidget*>())
            {
                // Consumed only when there is an image list; without one the key goes on to the
                // blocks below.
                if (key->key() == Qt::Key_A)
                    list->setAllSelected(true);
                else
                    list->selectOnlyCurrent();
                return true;
            }
        }
        if (control && event->type() == QEvent::KeyPress && !key->isAutoRepeat() && watched == focus &&
            !typedInto(focus))
        {
            if (key->key() == Qt::Key_C)
            {
                // A copy as of now: later changes to the controls do not alter what is pasted.
                if (GeneralFilter const* general = GeneralFilter::instance())
                    copiedParameters = general->currentParameters;
            }
            else if (key->key() == Qt::Key_V && qobject_cast<MultipleThumbnailsWidget const*>(focus))
                BatchPasteOperation(copiedParameters);
        }
        // In a field of the window's own that takes no blank, Space shows
        // the original as it does outside the fields.
        bool const spaceField = plain && !key->isAutoRepeat() && watched == focus && spaceShowsOriginalIn(focus);
        // Also over a button or the image list, which the window focuses
        // at start: there Space would press or pick instead.
        if ((free || spaceField) && key->key() == Qt::Key_Space)
        {
            // Holding Space shows the original under the view's hand.
            spaceIsHeld = event->type() == QEvent::KeyPress;
            // Press and release share this path: the press passes true and the release false, so
            // the flag, the shown original and the spaceHeld hook change together.
            showOriginal(spaceIsHeld);
            spaceHeld(spaceIsHeld);
            return true;
        }
    }
    // The desktop's Quit reaches the application object: it cancels.
    if (watched == qApp && event->type() == QEvent::Close)
    {
        // The close is taken from the application and OnCancel is queued instead, so the window
        // ends by the same way as with its Cancel button.
        QTimer::singleShot(0, this, &FilterWindow::OnCancel);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// In microseconds: two readings truncated to whole milliseconds could put
// a step up to a millisecond before its delay.
qint64 FilterWindow::clockMicroseconds() const
{
    // redrawClock, when set, takes the place of the running clock and counts in milliseconds: 25
    // becomes 25000. The built-in clock gives nanoseconds, which are divided down to the same
    // unit.
    return redrawClock ? redrawClock() * 1000 : steadyClock.nsecsElapsed() / 1000;
}

// In whole milliseconds, rounded down after the subtraction. From 1999 to 11990 microseconds gives
// 9991 and so 9; rounding each reading first would give 11 - 1 = 10, one too many. Before the
// first view change the result is 0.
qint64 FilterWindow::sinceLastChange() const
{
    if (lastChange < 0)
        return 0;
    return (clockMicroseconds() - lastChange) / 1000;
}

void FilterWindow::restartClock()
{
    lastChange = clockMicroseconds();
}

void FilterWindow::restartSteps()
{
    // The clock stays: a change long after the last view change sends
    // both steps on the next tick.
    step1Sent = false;
    step2Sent = false;
    previewProcessingDone = false;
    // Needed when the timer has been stopped, since the steps are sent from its ticks.
    if (!redrawTimer.isActive())
        redrawTimer.start(10);
}

void FilterWindow::ForceReloadOfImages()
{
    TriggerRedraw(ViewChanged);
    if (previewPane)
        previewPane->refreshNavigator();
}

// A changed view starts both delays anew, a changed parameter only marks the steps as unsent, and
// a tick sends the steps whose delay has passed. With delays of, say, 50 and 300 ms, a parameter
// changed 400 ms after the last move of the view has both steps sent on the next tick; after a
// move the first waits 50 ms and the second 300.
void FilterWindow::TriggerRedraw(RedrawReason reason)
{
    if (reason == PipelineRerun)
        restartSteps();
    else if (reason == ViewChanged)
    {
        // A render of the view before is stopped once per burst.
        if (sinceLastChange() > 10)
            emit rerunFilterComingSoon();
        step1Sent = false;
        step2Sent = false;
        previewProcessingDone = false;
        // Each change moves the start of the delays, so while a drag brings a change every 20 ms,
        // a step with a longer delay waits until the drag rests.
        restartClock();
    }
    else if (reason == RedrawTick)
    {
        // Read once for both steps, so they can go out on the same tick, with the first step ahead
        // of the second.
        qint64 const since = sinceLastChange();
        if (!step1Sent && since >= step1Delay)
        {
            // Set before the signal and not after it: a receiver that asks for new steps clears
            // the flag, and setting it afterwards would lose that request.
            step1Sent = true;
            emit FilterStep1();
        }
        if (!step2Sent && since >= step2Delay)
        {
            step2Sent = true;
            emit FilterStep2();
        }
        // Reached on ticks after the preview has reported that it is done; new steps clear the
        // flag, so that the thumbnail is not taken from a picture about to be replaced.
        if (previewProcessingDone)
            RefreshCurrentThumbnail();
    }
}

// Wires the window and the preview both ways: signals carry the render steps and the stop to the
// pane, and two callbacks bring back its redraw requests and the end of its work. The lambdas hold
// the bare pointer, so the pane has to live as long as the connections. Attach a pane once: a
// second call would connect it again and run every step twice.
void FilterWindow::attachPreview(PreviewPane* pane)
{
    if (!pane)
        return;
    attachedPane = pane;
    connect(this, &FilterWindow::FilterStep1, this, [pane] { pane->RunFilterStep1(); });
    connect(this, &FilterWindow::FilterStep2, this, [pane] { pane->RunFilterStep2(); });
    connect(this, &FilterWindow::rerunFilterComingSoon, this, [pane] { pane->abortRendering(); });
    pane->redrawRequested = [this](RedrawReason reason) { TriggerRedraw(reason); };
    pane->processingDone = [this] { PreviewProcessingDone(); };
    pane->chooseTool(currentTool == 1 ? PreviewPane::InPreviewTool
                     : currentTool == 2 ? PreviewPane::ZoomTool
                                        : PreviewPane::HandTool);
}

void FilterWindow::UpdatePreview()
{
    if (previewScene)
        previewScene->update();
}

void FilterWindow::ManageinPreviewControlVisibility()
{
    if (!previewScene)
        return;
    // The in-preview controls are widgets as well as graphics items. The qualified call changes
    // the visibility of the item on the preview and leaves that of the widget in the controls pane
    // alone.
    for (QGraphicsItem* item : previewScene->items())
        if (auto* control = dynamic_cast<InPreviewParameterControl*>(item))
            control->QGraphicsItem::setVisible(currentTool == 1);
}

// Takes 0 for the hand, 1 for the tool on the preview and 2 for zoom, with the key that stands for
// the tool. It sets the check marks itself, as the buttons do not exclude one another. The buttons
// may still be null.
void FilterWindow::setTool(int mode, int letter)
{
    currentTool = mode;
    if (handButton)
        handButton->setChecked(mode == 0);
    if (zoomButton)
        zoomButton->setChecked(mode == 2);
    if (inPreviewButton)
        inPreviewButton->setChecked(mode == 1);
    ManageinPreviewControlVisibility();
    toolKey(letter);
}

void FilterWindow::setHandDrag()
{
    setTool(0, Qt::Key_H);
}

void FilterWindow::setZoomTool()
{
    setTool(2, Qt::Key_Z);
}

void FilterWindow::setInPreviewTool()
{
    GeneralFilter const* general = GeneralFilter::instance();
    // The A key leads here without going through the button, so a disabled button has to be tested
    // for here to keep the tool from being chosen.
    if (!general || !general->filter || !general->filter->hasInPreviewTool() || !inPreviewButton ||
        !inPreviewButton->isEnabled())
    {
        // Clicking a checkable button checks it: it stays as the tool is.
        if (inPreviewButton)
            inPreviewButton->setChecked(currentTool == 1);
        return;
    }
    setTool(1, Qt::Key_A);
    emit InPreviewToolSelected();
}

QString FilterWindow::InPreviewToolTip() const
{
    return tr("Switches to the Adjustment Tool; used to adjust the controls in the preview that are specific to "
              "this filter.");
}

void FilterWindow::currentTabChanged()
{
    ManageinPreviewControlVisibility();
}

TabWidget* FilterWindow::AddPage(QString const& title)
{
    // Pages may be added before or after SetupControlsPane; whichever comes first makes the pane,
    // with the same mode and connection.
    if (!controlLayout)
    {
        controlLayout = new ControlLayoutWidget(ControlLayoutMode());
        controlLayout->setObjectName(QStringLiteral("controlLayout"));
        connect(controlLayout, &ControlLayoutWidget::currentChanged, this, &FilterWindow::currentTabChanged);
    }
    auto* page = new TabWidget;
    page->setWindowTitle(title);
    controlLayout->AddPage(page, title);
    return page;
}

// Made without a parent and without an icon: the layout it is added to gives it the first, and
// applyPaneVisibility or applyBatchVisibility sets the arrow.
QToolButton* FilterWindow::CreatePaneToggle(QString const& tip, QSizePolicy::Policy horizontal,
                                           QSizePolicy::Policy vertical)
{
    auto* toggle = new QToolButton;
    toggle->setToolTip(tip);
    toggle->setSizePolicy(horizontal, vertical);
    toggle->setContentsMargins(0, 0, 0, 0);
    toggle->setIconSize(QSize(10, 10));
    toggle->setAutoRaise(true);
    toggle->setFocusPolicy(Qt::NoFocus);
    toggle->setStyleSheet(QStringLiteral("QToolButton{ border:none }"));
    return toggle;
}

namespace {

QString const kLeftPaneKey = QStringLiteral("FilterDialog/LeftPane Visible");
QString const kRightPaneKey = QStringLiteral("FilterDialog/RightPane Visible");

} // namespace

// Makes the window match the stored choices. The toggles just change the stored value and call
// this, so it can run any number of times and gives the same result for the same values.
void FilterWindow::applyPaneVisibility()
{
    QSettings const settings;
    bool const left = settings.value(kLeftPaneKey, true).toBool();
    bool const right = settings.value(kRightPaneKey, true).toBool();
    // Save is hidden on its own below only when it stands outside the left pane; inside it, the
    // pane takes the button along.
    if (leftPane)
        leftPane->setVisible(left);
    // Save goes with the settings it keeps.
    if (saveSettingButton && leftPane && !leftPane->isAncestorOf(saveSettingButton))
        saveSettingButton->setVisible(left);
    if (rightPane)
        rightPane->setVisible(right);
    // With the controls folded the buttons move beside the tool bar.
    if (mainGrid && buttonBar && toolBarRow)
    {
        // The bar may be in either layout. Removing a widget from a layout that does not hold it
        // does nothing, so after both calls it is in neither and can be added to the right one.
        mainGrid->removeWidget(buttonBar);
        toolBarRow->removeWidget(buttonBar);
        if (right)
            mainGrid->addWidget(buttonBar, 5, 4);
        else
            toolBarRow->addWidget(buttonBar);
    }
    // The arrows are made by the window's first step.
    auto arrow = [](QIcon const& own, Qt::ArrowType type) { return own.isNull() ? ToolBarIcons::arrow(type) : own; };
    // The arrow points to where a click will move the pane's edge: left while the left pane is
    // open, right once it is folded.
    if (leftPaneToggle)
        leftPaneToggle->setIcon(left ? arrow(leftArrow, Qt::LeftArrow) : arrow(rightArrow, Qt::RightArrow));
    if (rightPaneToggle)
        rightPaneToggle->setIcon(right ? arrow(rightArrow, Qt::RightArrow) : arrow(leftArrow, Qt::LeftArrow));
}

void FilterWindow::RestorePaneVisibility()
{
    applyPaneVisibility();
}

void FilterWindow::ShowHideLeftPane()
{
    QSettings settings;
    // The stored value is flipped, not the widget's state, so a window and its settings cannot
    // drift apart through a pane hidden for another reason.
    bool const shown = !settings.value(kLeftPaneKey, true).toBool();
    settings.setValue(kLeftPaneKey, shown);
    applyPaneVisibility();
    if (shown && previewPane)
        previewPane->refreshNavigator();
}

void FilterWindow::ShowHideRightPane()
{
    QSettings settings;
    settings.setValue(kRightPaneKey, !settings.value(kRightPaneKey, true).toBool());
    applyPaneVisibility();
}

namespace {

QString const kBatchKey = QStringLiteral("FilterDialog/BatchWidget Visible");

} // namespace

// The count is kept, because folding the batch area later needs it again without asking the host.
void FilterWindow::ShowBatchControls(int imageCount)
{
    batchImageCount = imageCount;
    applyBatchVisibility();
}

QString FilterWindow::okText(int imageCount)
{
    // 0 or 1 image gives the plain OK with its mnemonic, 2 or more the batch text.
    return imageCount < 2 ? tr("&OK") : tr("Finish Batch");
}

QString FilterWindow::okToolTip(int imageCount)
{
    return imageCount < 2 ? tr("Applies the filter with the current setting")
                          : tr("Finish the batch session. The current setting will be applied to any unmodified "
                               "images in the batch list.");
}

// The buttons and the toggle depend on the number of images alone; the list also needs the stored
// choice. With three images and a folded list, Next and Previous therefore remain usable. A single
// image hides everything but leaves the stored choice for the next batch.
void FilterWindow::applyBatchVisibility()
{
    bool const several = batchImageCount > 1;
    bool const shown = several && QSettings().value(kBatchKey, true).toBool();
    for (QWidget* button : batchButtons)
        button->setVisible(several);
    if (batchToggle)
    {
        batchToggle->setVisible(several);
        batchToggle->setIcon(shown ? (downArrow.isNull() ? ToolBarIcons::arrow(Qt::DownArrow) : downArrow)
                                   : (upArrow.isNull() ? ToolBarIcons::arrow(Qt::UpArrow) : upArrow));
    }
    if (batchArea)
        batchArea->setVisible(shown);
}

void FilterWindow::ShowHideBatchWidget()
{
    if (!batchArea)
        return;
    // isVisibleTo asks whether the list would show with the window, so the answer is right even
    // while the window itself is hidden.
    bool const shown = !batchArea->isVisibleTo(this);
    QSettings().setValue(kBatchKey, shown);
    applyBatchVisibility();
}

void FilterWindow::ReloadSettingTrees()
{
    GeneralFilter const* general = GeneralFilter::instance();
    SettingsTreeWidget* factory = factorySettingsList();
    SettingsTreeWidget* user = userSettingsList();
    // The loop below sets the filter's name on a list with no folder or with another filter's
    // folder, and leaves a matching one as it is. The slash makes the whole last part count: for a
    // filter F a folder ending in /F matches and one ending in /SoftF does not.
    if (!general || !general->filter)
        return;
    // Another image may have no setting of the lists: none stays selected
    // from the image before.
    for (SettingsTreeWidget* list : {factory, user})
        if (list && (list->folder().isEmpty() ||
                     !list->folder().endsWith(QLatin1Char('/') + general->filter->filterName())))
            list->setModeName(general->filter->filterName());
    showCurrentSettingInLists();
}

void FilterWindow::clearSettingLists()
{
    for (SettingsTreeWidget* list : {factorySettingsList(), userSettingsList()})
    {
        // Only a list with a current entry is cleared: one never touched
        // keeps offering its first entry to the keyboard.
        if (!list || !list->currentItem())
            continue;
        // Blocked so that emptying the selection is not reported as a choice made by the user.
        QSignalBlocker const quiet(list);
        list->setCurrentItem(nullptr);
        list->clearSelection();
    }
}

void FilterWindow::showCurrentSettingInLists()
{
    GeneralFilter const* general = GeneralFilter::instance();
    if (!general)
        return;
    // Both lists are cleared first, because the setting shown before may be in the other list than
    // the new one.
    clearSettingLists();
    SettingsTreeWidget* factory = factorySettingsList();
    SettingsTreeWidget* user = userSettingsList();
    // Only shown, never loaded again: the current parameters are the
    // image's own (its crop among them), which the setting's file is not.
    // A modified setting is not left selected.
    FilterParameters const& p = general->currentParameters;
    bool const modified = p.value(keys::SettingModified, false).toBool();
    // Without the flag the setting counts as one of the factory list.
    SettingsTreeWidget* own = p.value(keys::SettingUserMade, false).toBool() ? user : factory;
    if (own)
        own->selectSetting(p.value(keys::SettingCategory).toString(), p.value(keys::SettingName).toString(), false,
                           modified, false);
}

// With three images, row 0 turns Previous off and row 2 turns Next off. An empty list has row -1
// and count 0: neither -1 < -1 nor -1 > 0 holds, so both are off.
void FilterWindow::updateBatchSteps()
{
    if (!imageList || !nextButton || !previousButton)
        return;
    int const row = imageList->currentRow();
    nextButton->setEnabled(row < imageList->count() - 1);
    previousButton->setEnabled(row > 0);
}

void FilterWindow::MoveNext()
{
    if (auto* list = findChild<MultipleThumbnailsWidget*>())
        list->GotoNextImage();
}

void FilterWindow::MovePrevious()
{
    if (auto* list = findChild<MultipleThumbnailsWidget*>())
        list->GotoPreviousImage();
}

void FilterWindow::SelectAllNone()
{
    auto* list = findChild<MultipleThumbnailsWidget*>();
    if (!list)
        return;
    // Exactly one selected image means "select all"; any other number goes back to the current
    // image alone. With five images, two selected become one, and the next click selects five.
    if (list->selectedItems().size() == 1)
        list->setAllSelected(true);
    else
        list->selectOnlyCurrent();
}

void FilterWindow::HandleSplitModeChange()
{
    int const index = splitModeBox ? splitModeBox->currentIndex() : 0;
    // A box without a current item gives -1, which counts as no split.
    int const mode = index >= 0 && index <= 4 ? index : 0;
    if (attachedPane)
        attachedPane->setSplitMode(mode);
    UpdatePreview();
    // The pane has its new mode by now, so the restarted steps render for it.
    restartPreviewSteps();
}

// The one place that changes the comparison, used by the Before button, by Space and by
// eventFilter. originalShown tells eventFilter that the next key has to end it.
void FilterWindow::showOriginal(bool shown)
{
    originalShown = shown;
    if (attachedPane)
        attachedPane->setShowOriginal(shown);
}

void FilterWindow::originalPressed()
{
    showOriginal(true);
}

void FilterWindow::originalReleased()
{
    showOriginal(false);
}

void FilterWindow::ZoomIn()
{
    if (attachedPane)
        attachedPane->zoomIn();
}

void FilterWindow::ZoomOut()
{
    if (attachedPane)
        attachedPane->zoomOut();
}

// A new image starts with a copy of the current parameters, or with an empty set when there is no
// GeneralFilter.
void FilterWindow::FillNewImageParameters(FilterParameters& p) const
{
    GeneralFilter const* general = GeneralFilter::instance();
    p = general ? general->currentParameters : FilterParameters();
}

void FilterWindow::CopyParametersToImage(FilterParameters const& current, FilterParameters& target, int)
{
    // The target arrives with the image's own parameters and is replaced as a whole; the image's
    // id is not needed for that.
    target = current;
}

void FilterWindow::BatchPasteOperation(FilterParameters p_PasteParameters)
{
    GeneralFilter* general = GeneralFilter::instance();
    IHostAdapter* adapter = general ? general->hostAdapter : nullptr;
    // Nothing copied yet: no image loses its parameters to an empty paste.
    if (!adapter || p_PasteParameters.isEmpty())
        return;
    if (auto const* list = findChild<MultipleThumbnailsWidget*>())
        for (int id : list->selectedFileIndexes())
        {
            // Each image's stored parameters are read, passed through CopyParametersToImage and
            // written back, so that method alone decides what a paste changes.
            FilterParameters target = adapter->imageParameters(id);
            CopyParametersToImage(p_PasteParameters, target, id);
            adapter->setImageParameters(id, target);
        }
    // The current image may be one of those just written, so its parameters are read back and made
    // current before the controls are refreshed. A negative id, or one the host no longer lists,
    // skips the reading.
    int const current = adapter->currentImageID();
    if (current >= 0 && adapter->imageIDs().contains(current))
        general->loadSetting(adapter->imageParameters(current));
    CopyCurrentParametersToControls();
}

namespace {

// Where a page's controls go: a control page's column, or the widget's
// own vertical layout, made when it has none.
QBoxLayout* ColumnOf(QWidget* page)
{
    if (auto* tab = qobject_cast<TabWidget*>(page))
        return tab->controlsLayout();
    if (auto* box = qobject_cast<QBoxLayout*>(page->layout()))
        return box;
    // A layout of another kind, such as a grid, cannot take a column, and a widget holds only one
    // layout: null tells the caller to warn instead.
    if (page->layout())
        return nullptr;
    return new QVBoxLayout(page);
}

} // namespace

// Registers the control and adds it to the column. On false neither has been done, and the control
// stays as the caller made it. Its minimum width is the general one, which AddControlToPage then
// replaces.
bool FilterWindow::placeControl(ParameterControl* control, QWidget* where)
{
    QBoxLayout* column = where ? ColumnOf(where) : nullptr;
    if (!control || !column)
    {
        qWarning("A control was placed where there is no column of controls; it is not shown.");
        return false;
    }
    RegisterParameterControl(control);
    control->setMinimumWidth(ControlMinimumWidth());
    column->addWidget(control);
    return true;
}

void FilterWindow::drawOnPreview(ParameterControl* control)
{
    auto* item = dynamic_cast<InPreviewParameterControl*>(control);
    // A control that is not of the in-preview kind has nothing to draw on the picture and is
    // passed over without a warning.
    if (!item)
        return;
    if (!previewScene)
    {
        qWarning("An in-preview control was placed before the window had a preview scene; it draws nowhere.");
        return;
    }
    previewScene->addItem(item);
    // Set here for the new item, because ManageinPreviewControlVisibility runs just when the tool
    // or the tab changes.
    item->QGraphicsItem::setVisible(currentTool == 1);
}

void FilterWindow::AddControlToPage(ParameterControl* control, QWidget* page)
{
    // Replaces the minimum width placeControl has set: with a pane width of 300 a control on a
    // page gets 290.
    if (placeControl(control, page))
        control->setMinimumWidth(ControlPaneWidth() - 10);
}

void FilterWindow::AddPreviewControlToPage(ParameterControl* control, QWidget* page)
{
    AddControlToPage(control, page);
    drawOnPreview(control);
}

void FilterWindow::AddControl(ParameterControl* control, QWidget* container)
{
    placeControl(control, container);
}

void FilterWindow::AddPreviewControl(ParameterControl* control, QWidget* container)
{
    // A control that found no column has not been registered either, and so is not drawn.
    if (placeControl(control, container))
        drawOnPreview(control);
}

// The panel is optional: without one, or with one that has no layout, the control is registered
// and shown on the preview alone.
void FilterWindow::AddInPreviewControl(InPreviewParameterControl* control, QWidget* panel)
{
    if (!control)
        return;
    RegisterParameterControl(control);
    if (panel && panel->layout())
        panel->layout()->addWidget(control);
    drawOnPreview(control);
}

// The group comes with its own column, so it can be passed on as the container for AddControl. It
// is returned even when the page had no place for it, so the caller can fill it in either case.
QGroupBox* FilterWindow::AddGroupToPage(QString const& title, QWidget* page)
{
    auto* group = new QGroupBox(title);
    group->setMinimumWidth(ControlPaneWidth() - 10);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(5, 5, 5, 5);
    if (QBoxLayout* column = page ? ColumnOf(page) : nullptr)
        column->addWidget(group);
    else
        qWarning("A group was placed on a page without a column of controls; it is not shown.");
    return group;
}

void FilterWindow::AddSectionTitle(QString const& title, QWidget* widget)
{
    QBoxLayout* column = widget ? ColumnOf(widget) : nullptr;
    if (!column)
    {
        qWarning("A section title was placed on a widget without a column; it is not shown.");
        return;
    }
    // Called twice, because a widget can stand in only one place: the title needs its own line on
    // either side.
    auto line = [] {
        auto* frame = new QFrame;
        frame->setFrameShape(QFrame::HLine);
        frame->setFrameShadow(QFrame::Plain);
        frame->setLineWidth(2);
        frame->setFixedHeight(10);
        return frame;
    };
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 1, 0);
    row->addWidget(line());
    auto* label = new QLabel(title);
    label->setContentsMargins(5, 0, 0, 5);
    label->setAlignment(Qt::AlignCenter);
    label->setScaledContents(true);
    label->setIndent(8);
    row->addWidget(label);
    row->addWidget(line());
    column->addLayout(row);
}

QFrame* FilterWindow::CreateDivider()
{
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedHeight(12);
    return divider;
}

} // namespace amplon

namespace amplon {

// Updates an entry that exists and makes none, so a render that ends after its image's entry was
// removed does not bring the entry back.
void FilterWindow::StoreThumbnailRender(int imageIndex, ThumbnailRenderState const& state)
{
    auto it = thumbnailRenders.find(imageIndex);
    if (it != thumbnailRenders.end())
        *it = state;
}

FilterWindow::ThumbnailRenderState FilterWindow::ThumbnailRender(int imageIndex) const
{
    // An image without an entry gives a default-made state.
    return thumbnailRenders.value(imageIndex);
}

// Reads nothing, leaves the state untouched and reports failure for any image.
bool FilterWindow::FetchThumbnailSource(int imageIndex, ThumbnailRenderState&)
{
    qWarning("No thumbnail source for image %d: this window reads none from its host.", imageIndex);
    return false;
}

// Works out the thumbnail of an image from a source that may already be reduced. Take a source of
// 400 x 200 for an original of 4000 x 2000, an output of 8000 x 4000 and an item of 200. Against
// the source the output is 800 x 400, the limit is 180, and the scale is the smaller of 0.225 and
// 0.45. The destination becomes 180 x 90 and the source area 90 x 45.
void FilterWindow::ComputeThumbnailGeometry(Filter const& filter, QSize const& sourceSize, int itemSize,
                                            FilterParameters const& parameters, QRect& sourceArea,
                                            QRect& destinationArea, double& scale)
{
    // At least 1, so that the divisions below have no zero to divide by, even for an empty source.
    int const w = std::max(1, sourceSize.width());
    int const h = std::max(1, sourceSize.height());
    int const ownWidth = parameterAsInt(parameters, keys::OriginalWidth);
    int const ownHeight = parameterAsInt(parameters, keys::OriginalHeight);
    // Where the parameters hold no positive original width or height, the source's own measure is
    // used instead.
    Vector2<int> const own(ownWidth > 0 ? ownWidth : w, ownHeight > 0 ? ownHeight : h);
    Vector2<int> output;
    filter.outputSize(4, parameters, own, output);
    // A filter that gives no usable output size is treated as one that keeps the image's size.
    if (output.x <= 0 || output.y <= 0)
        output = own;
    // The output of the whole image against a source at thumbnail size
    // would leave a pixel or two of the source to draw from.
    double const outputWidth = double(output.x) * w / own.x;
    double const outputHeight = double(output.y) * h / own.y;
    // A tenth of the item stays free in the tighter direction.
    double const n = 0.9 * itemSize;
    scale = std::min(n / outputWidth, n / outputHeight);
    // Rounds halves up, so 22.5 becomes 23, and gives at least 1, so that a very long, narrow
    // image keeps a visible line.
    auto halfUp = [](double v) { return std::max(1, int(std::floor(v + 0.5))); };
    destinationArea = QRect(0, 0, halfUp(outputWidth * scale), halfUp(outputHeight * scale));
    // A small output is enlarged in the destination alone. An output of 50 x 50 in an item of 100
    // has a scale of 1.8 and a destination of 90 x 90, set above; the source is then used whole,
    // and the scale handed back is 1.
    if (scale >= 1.0)
    {
        scale = 1.0;
        sourceArea = QRect(0, 0, w, h);
    }
    else
        sourceArea = QRect(0, 0, halfUp(w * scale), halfUp(h * scale));
}

} // namespace amplon
