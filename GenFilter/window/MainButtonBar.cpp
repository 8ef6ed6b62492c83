/*
 * Makes the main buttons, passes their clicks on as the bar's own signals and gives them texts and
 * tool tips that suit the launch. The push buttons start without a parent, and laying one out
 * makes it a child of the bar. That parent then decides what the destructor deletes, what
 * laidOutTexts() lists and what applyLaunchTexts() measures. The tips of Previous and Reset follow
 * an action's shortcut, while those of OK and Cancel come from the launch mode.
 */
#include "MainButtonBar.h"

#include "IHostAdapter.h"
#include "LvPushButton.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

#include <algorithm>

MainButtonBar::MainButtonBar(bool standalone, bool okIsDefault) : QWidget(nullptr)
{
    setObjectName(QStringLiteral("bottomRightWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    m_previous = makeButton(tr("Previous"), "previousButton");
    m_reset = makeButton(tr("Reset"), "resetButton");
    m_ok = makeButton(tr("OK"), "okButton");
    m_cancel = makeButton(tr("Cancel"), "cancelButton");
    // Enter applies a plug-in run.
    m_ok->setDefault(okIsDefault);
    connect(m_previous, &QPushButton::clicked, this, &MainButtonBar::previousClicked);
    connect(m_reset, &QPushButton::clicked, this, &MainButtonBar::resetClicked);
    connect(m_ok, &QPushButton::clicked, this, &MainButtonBar::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &MainButtonBar::cancelClicked);

    // Needs no place in the destructor: both launch layouts include it, so it becomes a child of
    // the bar.
    m_workspace = new QToolButton;
    m_workspace->setObjectName(QStringLiteral("workspaceButton"));
    m_workspace->setProperty("WorkspaceButton", true);
    m_workspace->setFixedSize(32, 22);
    m_workspace->setPopupMode(QToolButton::InstantPopup);
    m_workspace->setAutoRaise(true);
    m_workspace->setToolTip(tr("Change workspace"));
    m_workspaceMenu = new QMenu(tr("Workspace"), m_workspace);
    m_workspace->setMenu(m_workspaceMenu);
    // The menu is emptied and offered anew at each opening, so a receiver adds to an empty menu
    // and entries do not pile up. The filling has to happen during the signal, since the menu
    // shows right after it.
    connect(m_workspaceMenu, &QMenu::aboutToShow, this, [this] {
        m_workspaceMenu->clear();
        emit workspaceMenuAboutToShow(m_workspaceMenu);
    });

    // The order in the list is the order on the bar, left to right.
    const QList<QWidget*> shown = standalone ? QList<QWidget*>{ m_previous, m_reset, m_workspace }
                                             : QList<QWidget*>{ m_reset, m_cancel, m_ok, m_workspace };
    for (QWidget* widget : shown)
        layout->addWidget(widget);
}

// Runs before QWidget's destructor deletes the children, so the parents still tell which buttons
// are owned. A standalone launch deletes OK and Cancel here, the others Previous.
MainButtonBar::~MainButtonBar()
{
    // The buttons this launch does not lay out belong to nobody else.
    for (QPushButton* button : { m_previous, m_reset, m_ok, m_cancel })
        if (!button->parent())
            delete button;
}

// Children are kept in the order they were added, which is the layout's. The cast leaves out the
// layout and the workspace button, a QToolButton.
QStringList MainButtonBar::laidOutTexts() const
{
    QStringList texts;
    for (QObject* child : children())
        if (auto* button = qobject_cast<QPushButton*>(child))
            texts << button->text();
    return texts;
}

QPushButton* MainButtonBar::makeButton(const QString& text, const char* name)
{
    auto* button = new LvPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setProperty("MainButton", true);
    return button;
}

// Sets the tip at once and again on each change of the action. The button is the connection's
// context, so the updates end with it. The format is kept as a bare pointer and must outlive the
// connection, as string literals do.
void MainButtonBar::followShortcut(QPushButton* button, QAction* action, const char* format)
{
    if (!action)
        return;
    auto update = [button, action, format] {
        // A command without a key is named without empty brackets.
        const QString key = action->shortcut().toString(QKeySequence::NativeText);
        // With Ctrl+R the reset tip ends in "(Ctrl+R)"; without a key the whole " (%1)" goes. It
        // is removed from the translated text, so a translation has to keep those characters
        // exactly.
        const QString tip = key.isEmpty() ? tr(format).remove(QStringLiteral(" (%1)")) : tr(format).arg(key);
        // Set only on a change: the action's changed() comes for every property.
        if (button->toolTip() != tip)
            button->setToolTip(tip);
    };
    update();
    connect(action, &QAction::changed, button, update);
}

void MainButtonBar::followPreviousAction(QAction* paste)
{
    // QT_TR_NOOP only marks the literal for the translators; the lookup is the tr() in
    // followShortcut().
    followShortcut(m_previous, paste, QT_TR_NOOP("Paste Settings from Previous (%1)"));
}

void MainButtonBar::followResetAction(QAction* reset)
{
    followShortcut(m_reset, reset, QT_TR_NOOP("Reset controls to their default values (%1)"));
}

QString MainButtonBar::okText(int launchMode)
{
    switch (launchMode) {
    case IHostAdapter::Standalone:
        return tr("Export");
    case IHostAdapter::ExternalEditor:
        return tr("Save");
    case IHostAdapter::PluginServer:
        return tr("Apply");
    default:
        return QString();
    }
}

// The selection matters only to the external editor, the shortcut only to a standalone launch.
QString MainButtonBar::okToolTip(int launchMode, bool hasSelection, const QString& exportShortcut)
{
    switch (launchMode) {
    case IHostAdapter::Standalone:
        return exportShortcut.isEmpty() ? tr("Export changes") : tr("Export changes (%1)").arg(exportShortcut);
    case IHostAdapter::ExternalEditor:
        return hasSelection ? tr("Finish the batch session. The current setting will be applied to any unmodified "
                                 "images in the batch list.")
                            : tr("Apply the filter with the current setting");
    case IHostAdapter::PluginServer:
        return tr("Applies the filter with the current setting (Enter)");
    default:
        return QString();
    }
}

// Unlike okText(), a mode without a case of its own gets a text here, the one with Esc.
QString MainButtonBar::cancelToolTip(int launchMode)
{
    if (launchMode == IHostAdapter::Standalone || launchMode == IHostAdapter::ExternalEditor)
        return tr("Cancels the filter and closes the preview window. All previous work will be lost.");
    return tr("Cancels the filter and closes the preview window (Esc)");
}

// The texts are set before the measuring, since OK's width depends on its text.
void MainButtonBar::applyLaunchTexts(int launchMode, bool hasSelection, const QString& exportShortcut)
{
    m_ok->setText(okText(launchMode));
    m_ok->setToolTip(okToolTip(launchMode, hasSelection, exportShortcut));
    m_cancel->setToolTip(cancelToolTip(launchMode));

    // Finds only push buttons inside the bar, so those not laid out add no width.
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    int widest = 0;
    for (QPushButton* button : buttons) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // With this flag the "&" of a mnemonic is not measured as a character.
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        const QSize size = button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button);
        widest = std::max(widest, size.width() + 4);
    }
    // If the widest button measures 80, widest is 84: two buttons give 84 * 2 + 58 = 226, three
    // give 310.
    setMinimumWidth(widest * int(buttons.size()) + 58);
}
