// The keyword library's context menus: a group row's (export, rename,
// delete a set) and a keyword's (rename, parent, child, sets, collection,
// filter, delete or take out of its set).
#include "KeywordsExtendedWidget.h"

#include "KeywordFlowWidget.h"
#include "KeywordManager.h"
#include "KeywordNameDialog.h"
#include "KeywordParentPopover.h"
#include "KeywordSetFiles.h"
#include "KeywordSetView.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "MenuText.h"
#include "ShowInShell.h"
#include "WindowUtils.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace {

// The settings key inside each host's own group that keeps the folder last chosen for an export.
const char* const kExportFolderKey = "KeywordSetExportDirectory";

// The readable form of a keyword for the menu title and the delete question: fragments Places and
// Rome give "Places > Rome". It is display text only; moves and deletions use the VirtualPath
// itself.
QString joined(const VirtualPath& keyword)
{
    return keyword.fragments().join(QStringLiteral(" > "));
}

} // namespace

// Creates the actions once, owned by the widget, so that each menu opening only borrows them.
// Their slots read context_ when triggered, not when connected here. The last line installs the
// default menu runner unconditionally, so a runner given through setMenuRunner has to come after
// this call.
void KeywordsExtendedWidget::buildContextActions()
{
    auto make = [this](const QString& text, void (KeywordsExtendedWidget::*slot)()) {
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    exportSetAction_ = new QAction(tr("Export as .keywordSet"), this);
    connect(exportSetAction_, &QAction::triggered, this, [this] { contextExportSet(false); });
    exportTextAction_ = new QAction(tr("Export as .txt"), this);
    connect(exportTextAction_, &QAction::triggered, this, [this] { contextExportSet(true); });
    renameSetAction_ = make(tr("Rename..."), &KeywordsExtendedWidget::contextRenameSet);
    deleteSetAction_ = make(tr("Delete"), &KeywordsExtendedWidget::contextDeleteSet);
    renameKeywordAction_ = make(tr("Rename..."), &KeywordsExtendedWidget::contextRenameKeyword);
    selectParentAction_ = make(tr("Select Parent..."), &KeywordsExtendedWidget::contextSelectParent);
    createChildAction_ = make(tr("Create Child Keyword..."), &KeywordsExtendedWidget::contextCreateChildKeyword);
    createCollectionAction_ = new QAction(tr("Create Keyword Collection"), this);
    connect(createCollectionAction_, &QAction::triggered, this,
            [this] { emit createKeywordCollectionRequested(context_.keyword); });
    filterByAction_ = new QAction(tr("Filter By"), this);
    connect(filterByAction_, &QAction::triggered, this,
            [this] { onFilterByKeywordsRequested(QSet<VirtualPath>{ context_.keyword }); });
    deleteKeywordAction_ = make(tr("Delete"), &KeywordsExtendedWidget::contextDeleteKeyword);
    removeFromSetAction_ = make(tr("Remove from Set"), &KeywordsExtendedWidget::contextRemoveKeywordFromSet);
    // Filled on aboutToShow rather than here, because the sets can change between two openings.
    addToSetMenu_ = new QMenu(tr("Add to Set"), this);
    connect(addToSetMenu_, &QMenu::aboutToShow, this, &KeywordsExtendedWidget::onAddKeywordToSetMenuAboutToShow);
    menuRunner_ = [](QMenu& menu, const QPoint& pos) { menu.exec(pos); };
}

// Both context menus open through here, so a replaced runner also gets the point adjusted by
// nearestPointOnAScreen. The runner has to block until the menu closes: the callers clear context_
// right after it returns, and an action triggered later would find no keyword or set.
void KeywordsExtendedWidget::runMenu(QMenu& menu, const QPoint& globalPos)
{
    menuRunner_(menu, nearestPointOnAScreen(globalPos));
}

void KeywordsExtendedWidget::resetContext()
{
    context_ = Context();
}

// Stores what the row is about, shows the menu and forgets it again. Types outside 1 to 3 return
// before context_ is touched and open no menu.
void KeywordsExtendedWidget::onContextMenuRequested(int type, const QString& text, int ancestorType,
                                                    const QString& ancestorText, const QPoint& globalPos,
                                                    const QRect& itemGlobalRect)
{
    if (type < KeywordSetView::RecentKind || type > KeywordSetView::SetKind)
        return;
    context_.type = type;
    context_.text = text;
    context_.ancestorType = ancestorType;
    context_.ancestorText = ancestorText;
    context_.itemRect = itemGlobalRect;
    // The menu lives on the stack, while its actions belong to the widget and outlive it. The
    // Export submenu is made by this menu and goes with it.
    QMenu menu(this);
    // The first entry is a disabled title that names the row.
    menu.addAction(MenuText::literal(text))->setEnabled(false);
    menu.addSeparator();
    QMenu* exports = menu.addMenu(tr("Export"));
    exports->addAction(exportSetAction_);
    exports->addAction(exportTextAction_);
    menu.addAction(renameSetAction_);
    // Set on each opening, on and off, since the same action object serves all group rows and
    // keeps its last state. Export stays available for Recent and All too; rename and delete are
    // for sets alone.
    renameSetAction_->setEnabled(type == KeywordSetView::SetKind);
    menu.addSeparator();
    menu.addAction(deleteSetAction_);
    deleteSetAction_->setEnabled(type == KeywordSetView::SetKind);
    runMenu(menu, globalPos);
    resetContext();
}

// The keyword counterpart of onContextMenuRequested. It fills the keyword as well, and the
// ancestor tells under which group the keyword was clicked, which decides the last entry and where
// a new child goes.
void KeywordsExtendedWidget::onContextKeywordMenuRequested(const VirtualPath& keyword, int ancestorType,
                                                           const QString& ancestorText, const QPoint& globalPos,
                                                           const QRect& itemGlobalRect)
{
    context_.type = KeywordSetView::KeywordKind;
    context_.keyword = keyword;
    context_.text = joined(keyword);
    context_.ancestorType = ancestorType;
    context_.ancestorText = ancestorText;
    context_.itemRect = itemGlobalRect;
    QMenu menu(this);
    menu.addAction(MenuText::literal(context_.text))->setEnabled(false);
    menu.addSeparator();
    menu.addAction(renameKeywordAction_);
    menu.addAction(selectParentAction_);
    menu.addAction(createChildAction_);
    // addMenu with an existing menu takes no ownership, so addToSetMenu_ survives the local menu
    // and can be used in the next one.
    menu.addMenu(addToSetMenu_);
    menu.addAction(createCollectionAction_);
    menu.addAction(filterByAction_);
    // A recent keyword is only a shortcut: nothing to delete or take out.
    if (ancestorType == KeywordSetView::AllKind || ancestorType == KeywordSetView::SetKind) {
        menu.addSeparator();
        // Under All the keyword itself is deleted from the library; under a set it only leaves
        // that set, whose name is in ancestorText.
        menu.addAction(ancestorType == KeywordSetView::AllKind ? deleteKeywordAction_ : removeFromSetAction_);
    }
    runMenu(menu, globalPos);
    resetContext();
}

// Rebuilds the submenu from the manager's current sets. Without a manager it stays empty, since
// the old entries are cleared before the check.
void KeywordsExtendedWidget::onAddKeywordToSetMenuAboutToShow()
{
    for (QAction* action : addToSetMenu_->actions())
        action->deleteLater();
    addToSetMenu_->clear();
    if (!manager_)
        return;
    QStringList names = manager_->keywordSetNames().values();
    // The names come out of a set in no useful order, so they are sorted by the rules of the
    // user's locale.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
    for (const QString& name : qAsConst(names)) {
        QAction* action = addToSetMenu_->addAction(MenuText::literal(name));
        action->setData(name);
        // The name is captured by value, so the slot never has to read it back from the label,
        // which went through MenuText::literal. The keyword is read from context_ at the click,
        // while the parent menu is still running.
        connect(action, &QAction::triggered, this, [this, name] {
            if (manager_ && context_.keyword.isValid())
                manager_->addKeywordsToSet({ context_.keyword }, name);
        });
    }
}

QString KeywordsExtendedWidget::askName(const QString& label, const QString& text)
{
    return KeywordNameDialog::ask(this, label, text);
}

// Serves both export actions, for Recent, All or a set. It asks for a folder, confirms an
// overwrite, writes the file and offers to reveal it; cancelling the folder dialog or refusing the
// overwrite ends it without writing.
void KeywordsExtendedWidget::contextExportSet(bool asText)
{
    if (!manager_ || context_.type < KeywordSetView::RecentKind || context_.type > KeywordSetView::SetKind)
        return;
    // Copied before the dialogs, so the later steps do not depend on context_ staying as it is
    // while they run.
    const QString name = context_.text;
    const int type = context_.type;
    // Each host of the library remembers its own folder, as for imports.
    QSettings settings;
    // The object name contains the host's name, which keeps the folders of different hosts apart.
    // The desktop is the start folder until one has been chosen.
    settings.beginGroup(objectName());
    const QString remembered = settings
                                   .value(QLatin1String(kExportFolderKey),
                                          QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
                                   .toString();
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Select Export Directory"), remembered,
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    // Remembered as soon as it is chosen, so the next export starts here even if the overwrite is
    // then refused.
    settings.setValue(QLatin1String(kExportFolderKey), folder);
    const QString path = QDir(folder).absoluteFilePath(KeywordSetFiles::exportFileName(name, asText));
    if (QFileInfo::exists(path)
        && LvMessageBox::question(this, tr("Confirm Overwrite"),
                                  tr("'%1' already exists: overwrite?").arg(QFileInfo(path).fileName()),
                                  LvMessageBox::Yes | LvMessageBox::No, LvMessageBox::Yes)
               != LvMessageBox::Yes)
        return;
    // The body is made after the questions, from the library as it is now. The cast hands the row
    // type over as a number, so the kinds 1 to 3 and KeywordSetFiles::Source must keep the same
    // numbering.
    const QByteArray body = KeywordSetFiles::exportBody(*manager_, KeywordSetFiles::Source(type), name, asText);
    QString error;
    if (!KeywordSetFiles::writeFile(path, body, &error)) {
        LvMessageBox::warning(this, tr("Error Writing File"), tr("Could not write to file '%1'").arg(path));
        return;
    }
    LvMessageBox box(LvMessageBox::Information, tr("Export Successful"), tr("'%1' successfully exported").arg(name),
                     LvMessageBox::NoButton, this);
    QPushButton* reveal = box.addButton(showInShellText(), LvMessageBox::ActionRole);
    reveal->setMinimumWidth(125);
    QPushButton* close = box.addButton(tr("Close"), LvMessageBox::RejectRole);
    // Return closes the box; the file is revealed only when that button was the one clicked.
    box.setDefaultButton(close);
    box.exec();
    if (box.clickedButton() == reveal)
        showInShell({ path });
}

// Renames the set the menu was opened on. An empty name after acceptableSetName ends it quietly,
// while a name already in use gets a warning and leaves the set as it was.
void KeywordsExtendedWidget::contextRenameSet()
{
    if (!manager_ || context_.type != KeywordSetView::SetKind)
        return;
    const QString old = context_.text;
    const QString typed = KeywordSetFiles::acceptableSetName(askName(tr("Set Name:"), old));
    if (typed.isEmpty())
        return;
    if (manager_->containsKeywordSet(typed)) {
        LvMessageBox::warning(this, tr("Already Exists"), tr("A Keyword Set by that name already exists"));
        return;
    }
    manager_->renameKeywordSet(old, typed);
    // Asks for the row by its new name, so the rename has to come first.
    selectSetSoon(typed);
}

void KeywordsExtendedWidget::contextDeleteSet()
{
    if (!manager_ || context_.type != KeywordSetView::SetKind)
        return;
    // The deletion is undoable, so Return confirms it.
    if (LvMessageBox::question(this, tr("Confirm Deletion"), tr("Delete '%1': are you sure?").arg(context_.text),
                               LvMessageBox::Yes | LvMessageBox::No, LvMessageBox::Yes)
        == LvMessageBox::Yes)
        manager_->deleteKeywordSet(context_.text);
}

// Renames only the last level: the keyword is moved to a new name under the same parent. With
// "Places > Rome" and "Roma" typed, it moves to "Places > Roma".
void KeywordsExtendedWidget::contextRenameKeyword()
{
    if (!manager_ || !context_.keyword.isValid())
        return;
    const VirtualPath keyword = context_.keyword;
    const QStringList fragments = keyword.fragments();
    // value() returns an empty string for an index outside the list, so a keyword without
    // fragments opens an empty line instead of reading past the end.
    const QString typed = askName(tr("Keyword:"), fragments.value(fragments.size() - 1));
    const VirtualPathSet parsed = VirtualPath::parseList(VirtualPath::KeywordScheme, typed);
    if (parsed.isEmpty())
        return;
    // A typed hierarchy or list renames with the last level of its first
    // keyword.
    const QStringList typedFragments = parsed.begin()->fragments();
    const QString name = typedFragments.value(typedFragments.size() - 1);
    // Confirming the name unchanged asks the manager for no move.
    if (name.isEmpty() || name == fragments.value(fragments.size() - 1))
        return;
    manager_->moveKeyword(keyword, keyword.parent().child(name));
}

// Moves the keyword under another parent picked in a popover, or to the top level when the choice
// was cleared. The last fragment is kept in both cases.
void KeywordsExtendedWidget::contextSelectParent()
{
    if (!manager_ || !context_.keyword.isValid())
        return;
    const VirtualPath keyword = context_.keyword;
    const QStringList fragments = keyword.fragments();
    KeywordParentPopover popover(manager_, this);
    // Only a keyword with more than one level has a parent to show as the current choice.
    if (fragments.size() > 1)
        popover.setCurrentParents({ keyword.parent() });
    popover.exec(context_.itemRect, 0, 0);
    if (!popover.isAccepted())
        return;
    if (popover.isCleared()) {
        // "Places > Rome" becomes "Rome"; a keyword that is already at the top level stays
        // untouched.
        if (fragments.size() > 1)
            manager_->moveKeyword(keyword, VirtualPath(VirtualPath::KeywordScheme, QStringList{ fragments.last() }));
        return;
    }
    const VirtualPathSet chosen = popover.selectedKeywords();
    if (chosen.isEmpty())
        return;
    const VirtualPath parent = *chosen.begin();
    // Not under itself, and not where it is.
    if (parent.toString().startsWith(keyword.toString()) || parent.toString() == keyword.parent().toString())
        return;
    // Picking "Cities" for "Places > Rome" moves it to "Cities > Rome".
    manager_->moveKeyword(keyword, parent.child(fragments.last()));
}

// Creates one or more keywords below the clicked one. The text is parsed like any keyword list, so
// it may name several children or whole hierarchies; a cancelled dialog gives no text to create
// from.
void KeywordsExtendedWidget::contextCreateChildKeyword()
{
    if (!manager_ || !context_.keyword.isValid())
        return;
    const VirtualPath keyword = context_.keyword;
    const int ancestorType = context_.ancestorType;
    const QString ancestorText = context_.ancestorText;
    const VirtualPathSet parsed = VirtualPath::parseList(VirtualPath::KeywordScheme, askName(tr("Child Keyword:"), QString()));
    VirtualPathSet children;
    for (const VirtualPath& typed : parsed) {
        // Each typed level is appended to the clicked keyword: under "Places", a typed hierarchy
        // of Italy and Rome gives "Places > Italy > Rome". Children the library already has are
        // left out, and if none remain nothing is called.
        VirtualPath child = keyword;
        for (const QString& fragment : typed.fragments())
            child = child.child(fragment);
        if (!manager_->containsKeyword(child))
            children.insert(child);
    }
    if (children.isEmpty())
        return;
    // Opened from a set's row, the children go to that set by its name; from Recent or All they
    // are created in the library alone.
    if (ancestorType == KeywordSetView::SetKind)
        manager_->addKeywordsToSet(children, ancestorText);
    else
        manager_->createKeywords(children);
}

void KeywordsExtendedWidget::contextDeleteKeyword()
{
    if (!manager_ || !context_.keyword.isValid())
        return;
    // The deletion is undoable, so Return confirms it.
    if (LvMessageBox::question(this, tr("Confirm Deletion"), tr("Delete '%1': are you sure?").arg(context_.text),
                               LvMessageBox::Yes | LvMessageBox::No, LvMessageBox::Yes)
        == LvMessageBox::Yes)
        manager_->deleteKeyword(context_.keyword);
}

// Needs a set as the ancestor, because ancestorText is then the name of the set to take the
// keyword from.
void KeywordsExtendedWidget::contextRemoveKeywordFromSet()
{
    if (manager_ && context_.keyword.isValid() && context_.ancestorType == KeywordSetView::SetKind)
        manager_->removeKeywordFromSet(context_.keyword, context_.ancestorText);
}
