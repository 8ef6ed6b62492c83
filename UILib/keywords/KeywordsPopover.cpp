/*
 * Builds a scrolling popover whose line, menu and embedded library all end in the same two
 * signals, one to add keywords and one to remove them. Typed and completed text passes through
 * parsed, the menu asks the manager for its sets when it opens, and the library's own requests are
 * forwarded unchanged. The keywords on display live in the library widget: setKeywords puts them
 * there, and "Remove All Keywords" reads them back from there. The manager pointer is tested
 * before the popover's own code calls it.
 */
#include "KeywordsPopover.h"

#include "KeywordFlowWidget.h"
#include "KeywordManager.h"
#include "KeywordsExtendedWidget.h"
#include "MenuText.h"

#include <QAction>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

KeywordsPopover::KeywordsPopover(const QString& title, KeywordManager* manager, QWidget* parent)
    : Popover(parent)
    , manager_(manager)
{
    auto* scroll = new QScrollArea;
    // The size is fixed and only vertical scrolling is offered, so the content has to fit the
    // width: 300 less the two margins of 20 leaves at most 260 for the line and the library.
    scroll->setFixedSize(300, 200);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    content->setProperty("KeywordsPopover", true);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(4);
    auto* heading = new QLabel(title, content);
    heading->setProperty("Section", true);
    column->addWidget(heading);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    line_ = new QLineEdit(content);
    line_->setObjectName(QStringLiteral("keywordLineEdit"));
    line_->setPlaceholderText(tr("Specify Keywords"));
    // Has to run before the line is asked for its completer below, or the completer's signal would
    // not be connected.
    if (manager_)
        manager_->setupCompleter(line_);
    connect(line_, &QLineEdit::editingFinished, this, &KeywordsPopover::onLineEditingFinished);
    // activated is overloaded in QCompleter, so the text variant is named explicitly.
    if (QCompleter* completer = line_->completer())
        connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
                &KeywordsPopover::onCompleterActivated);
    row->addWidget(line_, 1);
    button_ = new QToolButton(content);
    button_->setObjectName(QStringLiteral("keywordButton"));
    QIcon menuIcon(QStringLiteral(":/res/manage_preset.png"));
    menuIcon.addFile(QStringLiteral(":/res/manage_preset_disabled.png"), QSize(), QIcon::Disabled, QIcon::Off);
    menuIcon.addFile(QStringLiteral(":/res/manage_preset_active.png"), QSize(), QIcon::Active, QIcon::Off);
    button_->setIcon(menuIcon);
    button_->setIconSize(QSize(16, 16));
    button_->setFixedSize(20, 20);
    button_->setPopupMode(QToolButton::InstantPopup);
    button_->setAutoRaise(true);
    button_->setProperty("MenuIndicator", false);
    // The button takes focus by a click but is skipped by Tab.
    button_->setFocusPolicy(Qt::ClickFocus);
    menu_ = new QMenu(button_);
    // library_ is created further down; the lambda reads it only when the action is triggered.
    // With nothing shown, no signal is sent.
    menu_->addAction(tr("Remove All Keywords"), this, [this] {
        const QSet<VirtualPath> shown = library_->currentKeywords()->keywords();
        if (!shown.isEmpty())
            emit removeKeywordsRequested(shown);
    });
    menu_->addSeparator();
    applySet_ = menu_->addMenu(tr("Apply Keyword Set..."));
    // Filled anew on each opening, so sets added or renamed since the last one appear correctly.
    connect(applySet_, &QMenu::aboutToShow, this, [this] {
        applySet_->clear();
        if (!manager_)
            return;
        QStringList names = manager_->keywordSetNames().values();
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
        for (const QString& name : qAsConst(names)) {
            // The set with the translated name "Default" is not offered here.
            if (name == tr("Default"))
                continue;
            QAction* action = applySet_->addAction(MenuText::literal(name));
            action->setData(name);
            connect(action, &QAction::triggered, this, [this, name] {
                // The set's keywords are looked up at the click, not when the menu was filled. An
                // empty set sends nothing.
                const QSet<VirtualPath> keywords = manager_ ? manager_->keywordsOfSet(name) : QSet<VirtualPath>();
                if (!keywords.isEmpty())
                    emit addKeywordsRequested(keywords);
            });
        }
    });
    button_->setMenu(menu_);
    row->addWidget(button_);
    column->addLayout(row);
    library_ = new KeywordsExtendedWidget(QStringLiteral("KeywordsPopover"), content);
    // No filter settings are passed, so "Filter By" has no browser to narrow.
    library_->initialize(manager_);
    library_->setPopoverMode(true);
    connect(library_, &KeywordsExtendedWidget::addKeywordsRequested, this, &KeywordsPopover::addKeywordsRequested);
    connect(library_, &KeywordsExtendedWidget::removeKeywordsRequested, this, &KeywordsPopover::removeKeywordsRequested);
    column->addWidget(library_);
    column->addStretch();
    scroll->setWidget(content);
    setWidget(scroll);
}

// This body runs before the base class deletes the child widgets, so library_ still exists here.
KeywordsPopover::~KeywordsPopover()
{
    // The library lets go of the manager before the children go.
    library_->deinitialize();
}

void KeywordsPopover::setKeywords(const QSet<VirtualPath>& keywords)
{
    library_->setCurrentKeywords(keywords);
}

// Splits the text into keyword paths and lets the manager map them to its canonical ones; without
// a manager the paths are returned as typed.
QSet<VirtualPath> KeywordsPopover::parsed(const QString& text) const
{
    const VirtualPathSet typed = VirtualPath::parseList(VirtualPath::KeywordScheme, text);
    return manager_ ? manager_->canonicalKeywordPaths(typed) : typed;
}

// Qt emits editingFinished on Return and also when the line loses focus, so leaving the line
// commits its text too. The line is emptied before the signal goes out: a focus loss that follows,
// even one caused by the host's slot, finds no text and does not add the keywords twice.
void KeywordsPopover::onLineEditingFinished()
{
    const QString text = line_->text();
    if (text.isEmpty())
        return;
    const QSet<VirtualPath> keywords = parsed(text);
    line_->clear();
    emit addKeywordsRequested(keywords);
}

void KeywordsPopover::onCompleterActivated(const QString& text)
{
    emit addKeywordsRequested(parsed(text));
}

void KeywordsPopover::showEvent(QShowEvent* event)
{
    Popover::showEvent(event);
    // Puts the cursor in the line each time the popover is shown, so typing can start at once.
    line_->setFocus(Qt::OtherFocusReason);
}
