// The chip menu of a keyword flow in select mode.
#include "KeywordFlowWidget.h"

#include "KeywordManager.h"
#include "KeywordNameDialog.h"
#include "KeywordSetFiles.h"
#include "KeywordSetProxyModel.h"
#include "KeywordWidget.h"
#include "MenuText.h"
#include "WindowUtils.h"

#include <QAction>
#include <QMenu>
#include <QMetaMethod>

// The lambdas hold copies of the keyword and the target set, so a selection that changes while the
// menu is open does not alter what an entry acts on. In select mode with several chips, jumping to
// a collection still goes to the clicked chip alone.
void KeywordFlowWidget::runChipMenu(KeywordWidget* chip, const QPoint& globalPos)
{
    const VirtualPath keyword = chip->keyword();
    // A chip stands for the whole selection only when it belongs to one of two or more. With three
    // chips selected, a click on a fourth acts on that fourth only.
    const bool onSelection = selection_.contains(keyword) && selection_.size() >= 2;
    const QSet<VirtualPath> targets = onSelection ? selection_ : QSet<VirtualPath>{ keyword };
    QMenu menu;
    const QString title = onSelection
                              ? (collection_ ? tr("%1 collections") : tr("%1 keywords")).arg(selection_.size())
                              : keyword.fragments().join(QStringLiteral(" > "));
    menu.addAction(MenuText::literal(title))->setEnabled(false);
    menu.addSeparator();
    menu.addAction(tr("Remove"), this, [this, targets] { emit removeKeywordsRequested(targets); });
    if (!singleImage_ && !collection_) {
        // The create request carries a single keyword, so the entry is left out when the menu acts
        // on a selection.
        if (!onSelection)
            menu.addAction(tr("Create Keyword Collection"), this,
                           [this, keyword] { emit createKeywordCollectionRequested(keyword); });
        menu.addAction(tr("Filter By"), this, [this, targets] { emit filterByKeywordsRequested(targets); });
        if (manager_) {
            QMenu* sets = menu.addMenu(tr("Add to Set..."));
            // The set names are read when the submenu opens, not when the chip menu is built.
            connect(sets, &QMenu::aboutToShow, this, [this, sets, targets] { fillAddToSetMenu(sets, targets); });
        }
    }
    // Only where a host can show the collection (not in a dialog's editor).
    if (collection_ && isSignalConnected(QMetaMethod::fromSignal(&KeywordFlowWidget::jumpToCollectionRequested)))
        menu.addAction(tr("Jump to Collection"), this, [this, keyword] { emit jumpToCollectionRequested(keyword); });
    menu.exec(nearestPointOnAScreen(globalPos));
}

void KeywordFlowWidget::fillAddToSetMenu(QMenu* menu, const QSet<VirtualPath>& keywords)
{
    // The submenu can open several times while the chip menu is up; without clearing, its entries
    // would repeat.
    menu->clear();
    // With no manager or no proxy the list of sets is skipped and only the new-set entry remains.
    if (KeywordSetProxyModel* proxy = manager_ ? manager_->keywordSetProxyModel() : nullptr) {
        const QStringList names = proxy->sortedSetNames();
        for (const QString& name : names)
            menu->addAction(MenuText::literal(name), this, [this, keywords, name] {
                if (manager_)
                    manager_->addKeywordsToSet(keywords, name);
            });
    }
    menu->addSeparator();
    menu->addAction(tr("New Set..."), this, [this, keywords] { addToNewSet(keywords); });
}

void KeywordFlowWidget::addToNewSet(const QSet<VirtualPath>& keywords)
{
    if (!manager_)
        return;
    // A cancelled dialog gives a null string, which trims to an empty one, so it leaves by the
    // same exit as a blank name. The manager is tested again afterwards because the dialog runs
    // its own event loop.
    const QString name = KeywordSetFiles::acceptableSetName(KeywordNameDialog::ask(this, tr("Set Name:")));
    if (name.isEmpty() || !manager_)
        return;
    // A name already taken adds to that set.
    manager_->addKeywordSet(name);
    manager_->addKeywordsToSet(keywords, name);
}

void KeywordFlowWidget::removeSelected()
{
    if (!selection_.isEmpty())
        emit removeKeywordsRequested(selection_);
}
