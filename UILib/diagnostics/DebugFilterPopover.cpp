/*
 * Builds a two-page editor over the console's filters: a list of editable texts, and a read-only
 * list of recent assertions that can be copied into the first. The constructor reads both from the
 * console once. Nothing here writes back, so edits count only when a caller collects them with
 * filters(). showPage keeps the visible list, the buttons and the Delete grabber in step, and
 * addFilter makes the rows of the first page.
 */
#include "DebugFilterPopover.h"

#include "ContextGrabber.h"
#include "DebugConsole.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>

namespace {

QToolButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* made = new QToolButton(parent);
    made->setObjectName(QLatin1String(name));
    made->setText(text);
    return made;
}

} // namespace

DebugFilterPopover::DebugFilterPopover(DebugConsole* console)
    : Popover(console)
    , deleteGrabber_(new ContextGrabber(nullptr, QStringLiteral("Delete"), this))
    , stack_(nullptr)
{
    auto* content = new QWidget(this);
    content->setMinimumSize(600, 200);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* pages = new QActionGroup(content);
    pages->setExclusive(true);
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    const QStringList names{tr("Filters"), tr("Recent")};
    for (int i = 0; i < names.size(); ++i) {
        auto* action = new QAction(names[i], pages);
        action->setCheckable(true);
        // The page number carried here must match the order in which the lists are added to stack_
        // below: 0 for the filters, 1 for the recent assertions.
        action->setData(i);
        action->setChecked(i == 0);
        auto* tab = new QToolButton(content);
        tab->setObjectName(i == 0 ? QStringLiteral("filtersTab") : QStringLiteral("recentTab"));
        tab->setDefaultAction(action);
        tabs->addWidget(tab);
    }
    tabs->addStretch();
    column->addLayout(tabs);

    stack_ = new QStackedWidget(content);
    filterList_ = new QListWidget(stack_);
    filterList_->setObjectName(QStringLiteral("filterList"));
    recentList_ = new QListWidget(stack_);
    recentList_->setObjectName(QStringLiteral("recentList"));
    for (QListWidget* list : {filterList_, recentList_})
        list->setProperty("ListBox", true);
    // A QSet has no fixed order, so the texts are sorted, ignoring case, to give the list a
    // predictable one.
    const QSet<QString> current = console->filters();
    QStringList filters(current.begin(), current.end());
    std::sort(filters.begin(), filters.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& filter : filters)
        addFilter(filter);
    // addFilter makes each new row current. Clearing that keeps Remove and Delete from erasing the
    // last filter before the user has picked a row.
    filterList_->setCurrentItem(nullptr);
    for (const QString& assertion : console->recentAssertions()) {
        auto* item = new QListWidgetItem(assertion, recentList_);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    stack_->addWidget(filterList_);
    stack_->addWidget(recentList_);
    column->addWidget(stack_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    newButton_ = button("newButton", tr("New"), content);
    removeButton_ = button("removeButton", tr("Remove"), content);
    addButton_ = button("addButton", tr("Add"), content);
    // showPage does not run during construction, so the buttons must start out as page 0 needs
    // them.
    addButton_->hide();
    auto* close = button("closeButton", tr("Close"), content);
    buttons->addWidget(newButton_);
    buttons->addWidget(removeButton_);
    buttons->addWidget(addButton_);
    buttons->addStretch();
    buttons->addWidget(close);
    column->addLayout(buttons);
    setWidget(content);

    // triggered follows the user's choice of a tab but not setChecked, which is why takeRecent
    // below calls showPage itself.
    connect(pages, &QActionGroup::triggered, this, [this](QAction* action) { showPage(action->data().toInt()); });
    connect(newButton_, &QToolButton::clicked, this, [this] {
        addFilter(QString());
        filterList_->editItem(filterList_->currentItem());
    });
    // Deleting a QListWidgetItem also takes it out of its list. With no current row this deletes
    // null, which does nothing.
    const auto removeCurrent = [this] { delete filterList_->currentItem(); };
    connect(removeButton_, &QToolButton::clicked, this, removeCurrent);
    connect(deleteGrabber_, &ContextGrabber::actionRequested, this, [this, removeCurrent] {
        if (stack_->currentIndex() == 0)
            removeCurrent();
    });
    // The item is null when Add is clicked while no assertion is current. Otherwise its text
    // becomes a new, current row on the filter page, ready to be edited.
    const auto takeRecent = [this, pages](QListWidgetItem* item) {
        if (!item)
            return;
        addFilter(item->text());
        pages->actions().first()->setChecked(true);
        showPage(0);
    };
    connect(addButton_, &QToolButton::clicked, this, [this, takeRecent] { takeRecent(recentList_->currentItem()); });
    connect(recentList_, &QListWidget::itemDoubleClicked, this, takeRecent);
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    deleteGrabber_->grab();
}

DebugFilterPopover::~DebugFilterPopover()
{
    deleteGrabber_->release();
}

void DebugFilterPopover::showPage(int page)
{
    stack_->setCurrentIndex(page);
    newButton_->setVisible(page == 0);
    removeButton_->setVisible(page == 0);
    addButton_->setVisible(page == 1);
    if (page == 0)
        deleteGrabber_->grab();
    else
        deleteGrabber_->release();
}

// The new row becomes current, which lets the New button open its editor through currentItem().
void DebugFilterPopover::addFilter(const QString& text)
{
    auto* item = new QListWidgetItem(text, filterList_);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    filterList_->setCurrentItem(item);
}

// Blank rows, such as a New that was never filled in, are dropped, and equal rows collapse in the
// set: rows "a", blank and "a" give one filter.
QSet<QString> DebugFilterPopover::filters() const
{
    QSet<QString> texts;
    for (int i = 0; i < filterList_->count(); ++i) {
        const QString text = filterList_->item(i)->text();
        if (!text.isEmpty())
            texts.insert(text);
    }
    return texts;
}
