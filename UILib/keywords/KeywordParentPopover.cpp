/*
 * Builds a popover around a filter field and a keyword tree, and records how it was closed. Clicks
 * in the tree arrive as add requests, which here only move the check mark; nothing in the library
 * is changed by them. Select, Clear and a double click set the answer flags before closing, so a
 * popover dismissed otherwise reports neither accepted nor cleared. The host calls
 * setCurrentParents before showing it and reads the flags and the checked keyword afterwards.
 */
#include "KeywordParentPopover.h"

#include "KeywordManager.h"
#include "KeywordSetProxyModel.h"
#include "KeywordSetView.h"
#include "LvPushButton.h"
#include "SearchLineEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

KeywordParentPopover::KeywordParentPopover(KeywordManager* manager, QWidget* parent)
    : Popover(parent)
    , manager_(manager)
    , view_(new KeywordSetView)
    , select_(new LvPushButton(tr("Select")))
    , clear_(new LvPushButton(tr("Clear")))
{
    auto* content = new QWidget;
    content->setFixedSize(300, 200);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroll = new QScrollArea(content);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(4);
    auto* title = new QLabel(tr("Select Parent Keyword"), inner);
    title->setProperty("Section", true);
    column->addWidget(title);
    auto* filter = new SearchLineEdit(inner);
    filter->setObjectName(QStringLiteral("filter"));
    filter->setPlaceholderText(tr("Filter Keywords"));
    filter->setSearchDelays(250, 200);
    column->addWidget(filter);
    view_->setObjectName(QStringLiteral("setView"));
    // The view was created without a parent in the initializer list; from here the scrolled widget
    // owns it.
    view_->setParent(inner);
    view_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    KeywordSetProxyModel* model = manager_ ? manager_->keywordSetProxyModel() : nullptr;
    // Without a manager or a model the popover still opens, with an empty tree and a filter field
    // connected to nothing.
    if (model) {
        // The filter is the shared tree's own: a search typed here stays in
        // force for the library's views after the popover closes.
        filter->setText(model->filter());
        view_->setModel(model);
        view_->expand(model->allIndex());
        connect(filter, &SearchLineEdit::searchTextChanged, model, &KeywordSetProxyModel::setFilter);
    }
    column->addWidget(view_);
    column->addStretch();
    column->addStretch();
    scroll->setWidget(inner);
    layout->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    buttons->setSpacing(4);
    buttons->addStretch();
    clear_->setObjectName(QStringLiteral("clearButton"));
    clear_->hide();
    select_->setObjectName(QStringLiteral("selectButton"));
    select_->setDefault(true);
    // Select stays disabled until a keyword is clicked. Checking the present parent in
    // setCurrentParents does not enable it.
    select_->setEnabled(false);
    buttons->addWidget(clear_);
    buttons->addWidget(select_);
    layout->addLayout(buttons);
    setWidget(content);

    // One parent: a click moves the check, a click on it changes nothing.
    connect(view_, &KeywordSetView::addKeywordsRequested, this, [this](const QSet<VirtualPath>& keywords) {
        // The whole checked set is replaced, which is what keeps it to one keyword. The view's
        // remove request, sent for a click on the checked row, is left unconnected.
        view_->setCheckedKeywords(keywords);
        select_->setEnabled(true);
    });
    connect(view_, &QAbstractItemView::doubleClicked, this, [this] {
        // The first click of the pair has already moved the check. With nothing checked the
        // popover stays open.
        if (!view_->checkedKeywords().isEmpty()) {
            accepted_ = true;
            close();
        }
    });
    connect(clear_, &QPushButton::clicked, this, [this] {
        // Clearing counts as accepting too, so a host has to look at both flags to tell it from
        // Select.
        accepted_ = true;
        cleared_ = true;
        close();
    });
    connect(select_, &QPushButton::clicked, this, [this] {
        accepted_ = true;
        close();
    });
    filter->selectAll();
    filter->setFocus(Qt::OtherFocusReason);
}

// Call this after construction and before showing. An empty set unchecks the tree and hides Clear,
// and no branch is opened.
void KeywordParentPopover::setCurrentParents(const QSet<VirtualPath>& parents)
{
    view_->setCheckedKeywords(parents);
    clear_->setVisible(!parents.isEmpty());
    KeywordSetProxyModel* model = manager_ ? manager_->keywordSetProxyModel() : nullptr;
    if (parents.isEmpty() || !model)
        return;
    // Open the branch down to the parent's row.
    QStringList fragments = parents.begin()->fragments();
    // The last level is dropped, as its row only has to be visible: for A > B > C, A and B are
    // expanded and B becomes current. A one-level path keeps its only level, so that row itself is
    // expanded.
    if (fragments.size() > 1)
        fragments.removeLast();
    // The walk starts under the All row and matches one level at a time by display text, each
    // found row becoming the parent for the next search.
    QModelIndex current = model->allIndex();
    for (const QString& fragment : qAsConst(fragments)) {
        for (int row = 0; row < model->rowCount(current); ++row) {
            const QModelIndex child = model->index(row, 0, current);
            if (child.data(Qt::DisplayRole).toString() == fragment) {
                view_->expand(child);
                view_->setCurrentIndex(child);
                current = child;
                break;
            }
        }
    }
    view_->recalculateHeight();
}

QSet<VirtualPath> KeywordParentPopover::selectedKeywords() const
{
    // Clear leaves the check marks as they were, so after it this still returns the old parent;
    // test isCleared first.
    return view_->checkedKeywords();
}
