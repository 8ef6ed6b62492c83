#include "KeywordsExtendedWidget.h"

#include "KeywordChangeQueue.h"
#include "KeywordFlowWidget.h"
#include "KeywordManager.h"
#include "KeywordSetProxyModel.h"
#include "KeywordSetView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

bool displayLess(const VirtualPath& a, const VirtualPath& b)
{
    return a.displayString().localeAwareCompare(b.displayString()) < 0;
}

} // namespace

KeywordsExtendedWidget::KeywordsExtendedWidget(const QString& name, QWidget* parent)
    : QWidget(parent)
    , current_(new KeywordFlowWidget(this))
    , recent_(new KeywordFlowWidget(this))
    , all_(new KeywordFlowWidget(this))
    , sets_(new KeywordSetView(this))
    , queue_(new KeywordChangeQueue(all_, this))
    , viewPicklist_(new QComboBox(this))
    , views_(new QStackedWidget(this))
    , filter_(new QLineEdit(this))
    , add_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("KeywordsExtendedWidget-%1").arg(name));
    current_->setObjectName(QStringLiteral("currentKeywords"));
    current_->setCheckable(true);
    current_->setSortFunction(displayLess);
    recent_->setObjectName(QStringLiteral("recentKeywords"));
    recent_->setCheckable(true);
    recent_->setAncestor(1, tr("Recent"));
    all_->setObjectName(QStringLiteral("allKeywords"));
    all_->setCheckable(true);
    all_->setSortFunction(displayLess);
    sets_->setObjectName(QStringLiteral("keywordSetView"));
    viewPicklist_->setObjectName(QStringLiteral("viewPicklist"));
    viewPicklist_->addItem(tr("Recent"), RecentView);
    viewPicklist_->addItem(tr("All"), AllView);
    viewPicklist_->addItem(tr("Sets"), SetsView);
    views_->addWidget(recent_);
    views_->addWidget(all_);
    views_->addWidget(sets_);
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setPlaceholderText(tr("Filter Keywords"));
    add_->setObjectName(QStringLiteral("addLineEdit"));
    add_->setPlaceholderText(tr("Add Keywords"));
    add_->setToolTip(tr("Add multiple keywords separated by \",\" or make hierarchical keywords with \">\""));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(current_);
    layout->addWidget(add_);
    layout->addWidget(viewPicklist_);
    layout->addWidget(filter_);
    layout->addWidget(views_, 1);
    virginScanLabel_ = new QLabel(
        tr("The metadata cache is being populated; keywords will appear as they are loaded."), this);
    virginScanLabel_->setObjectName(QStringLiteral("virginScanLabel"));
    virginScanLabel_->setFixedWidth(180);
    virginScanLabel_->setWordWrap(true);
    virginScanLabel_->setProperty("Information", true);
    virginScanLabel_->hide();
    auto* noteRow = new QHBoxLayout;
    noteRow->addStretch();
    noteRow->addWidget(virginScanLabel_);
    noteRow->addStretch();
    layout->addLayout(noteRow);
    for (KeywordFlowWidget* flow : { current_, recent_, all_ }) {
        connect(flow, &KeywordFlowWidget::addKeywordsRequested, this, &KeywordsExtendedWidget::addKeywordsRequested);
        connect(flow, &KeywordFlowWidget::removeKeywordsRequested, this,
                &KeywordsExtendedWidget::removeKeywordsRequested);
    }
    connect(viewPicklist_, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { setView(View(viewPicklist_->itemData(index).toInt())); });
    connect(filter_, &QLineEdit::textChanged, this, &KeywordsExtendedWidget::onFilter);
    connect(add_, &QLineEdit::returnPressed, this, &KeywordsExtendedWidget::onAddLine);
    setView(AllView);
    buildContextActions();
}

KeywordsExtendedWidget::~KeywordsExtendedWidget()
{
    deinitialize();
}

void KeywordsExtendedWidget::initialize(KeywordManager* manager)
{
    if (manager_ || !manager)
        return;
    manager_ = manager;
    recent_->setOrderedKeywords(manager->recents());
    const VirtualPathList all = manager->allKeywords();
    all_->setKeywords(QSet<VirtualPath>(all.cbegin(), all.cend()));
    sets_->setModel(manager->keywordSetProxyModel());
    managerConnections_ << connect(manager, &KeywordManager::recentsChanged, recent_,
                                   &KeywordFlowWidget::setOrderedKeywords);
    managerConnections_ << connect(manager, &KeywordManager::keywordAdded, queue_, &KeywordChangeQueue::keywordAdded);
    managerConnections_ << connect(manager, &KeywordManager::keywordRemoved, queue_,
                                   &KeywordChangeQueue::keywordRemoved);
    managerConnections_ << connect(manager, &KeywordManager::keywordMoved, queue_, &KeywordChangeQueue::keywordMoved);
    // What a drop in the set view decided, done in the library.
    managerConnections_ << connect(sets_, &KeywordSetView::moveKeywordRequested, manager, &KeywordManager::moveKeyword);
    managerConnections_ << connect(sets_, &KeywordSetView::addKeywordsToSetRequested, manager,
                                   [manager](const QSet<VirtualPath>& keywords, const QString& set) {
                                       manager->addKeywordsToSet(keywords, set);
                                   });
}

void KeywordsExtendedWidget::setVirginScan(bool virginScan)
{
    virginScanLabel_->setVisible(virginScan);
}

void KeywordsExtendedWidget::deinitialize()
{
    if (!manager_)
        return;
    for (const QMetaObject::Connection& connection : qAsConst(managerConnections_))
        disconnect(connection);
    managerConnections_.clear();
    queue_->clear();
    recent_->clear();
    all_->clear();
    sets_->setModel(nullptr);
    manager_ = nullptr;
}

void KeywordsExtendedWidget::setCurrentKeywords(const QSet<VirtualPath>& keywords)
{
    current_->setKeywords(keywords);
    current_->setCheckedKeywords(keywords);
    recent_->setCheckedKeywords(keywords);
    all_->setCheckedKeywords(keywords);
}

void KeywordsExtendedWidget::setView(View view)
{
    viewPicklist_->setCurrentIndex(viewPicklist_->findData(view));
    views_->setCurrentIndex(view);
    // Recent is short: no filter.
    filter_->setVisible(view != RecentView);
    filter_->setText(view == AllView ? all_->filter() : QString());
}

void KeywordsExtendedWidget::onFilter(const QString& text)
{
    if (views_->currentIndex() == AllView)
        all_->setFilter(text);
}

void KeywordsExtendedWidget::onAddLine()
{
    const QString text = add_->text();
    add_->clear();
    const VirtualPathSet typed = VirtualPath::parseList(VirtualPath::KeywordScheme, text);
    if (typed.isEmpty())
        return;
    const VirtualPathSet keywords = manager_ ? manager_->canonicalKeywordPaths(typed) : typed;
    emit addKeywordsRequested(keywords);
}
