/*
 * Builds and runs a modal dialog that turns a name, a match mode and a list of criteria rows into
 * a MediaItemsQuery. The two static entry points go through run(), which fills the dialog,
 * executes it and writes the caller's query back on acceptance. The criteria layout is the single
 * record of which rows exist: adding, removing, validating and reading terms all work from it, so
 * there is no parallel list to keep in step. onOk() guards acceptance, and query() then reads the
 * same widgets it checked.
 */
#include "EditSmartCollection.h"

#include "DialogForm.h"

#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "MediaItemPropertyID.h"
#include "NativeSettings.h"
#include "PicklistWidget.h"
#include "SVDRange.h"
#include "SearchCriteriaWidget.h"
#include "WindowUtils.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the holder for the caller to add to its own layout and hands back the horizontal layout
// inside it through row. The constructor reuses one row pointer for successive holders, so widgets
// must be added to a row before the next call overwrites the pointer.
QWidget* holderWithRow(const QString& name, QWidget* parent, int spacing, QHBoxLayout** row)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(name);
    *row = new QHBoxLayout(holder);
    (*row)->setSpacing(spacing);
    (*row)->setContentsMargins(0, 0, 0, 0);
    return holder;
}

} // namespace

// Builds the dialog without criteria rows; run() adds them afterwards. existingNames are the names
// to refuse. When editing, leave the collection's own name out of the set, or saving it under an
// unchanged name is refused as a duplicate.
EditSmartCollection::EditSmartCollection(const QSet<QString>& existingNames, KeywordManager* keywordManager,
                                         CollectionManager* collectionManager, FolderItemsModel* folderItemsModel,
                                         bool create, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , keywordManager_(keywordManager)
    , collectionManager_(collectionManager)
    , folderItemsModel_(folderItemsModel)
    , create_(create)
{
    setObjectName(QStringLiteral("EditSmartCollection"));
    setWindowTitle(tr("Edit Smart Collection"));
    resize(550, 250);
    setMinimumSize(550, 250);
    QWidget* holder = makeDialogHolder(this, "EditSmartCollection");
    auto* layout = new QVBoxLayout(holder);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    layout->setSpacing(8);

    QHBoxLayout* row = nullptr;
    layout->addWidget(holderWithRow(QStringLiteral("lineEditHolder"), holder, 8, &row));
    row->addWidget(new QLabel(tr("Collection Name:"), holder));
    name_ = new QLineEdit(holder);
    name_->setObjectName(QStringLiteral("nameLineEdit"));
    row->addWidget(name_);

    layout->addWidget(holderWithRow(QStringLiteral("matchHolder"), holder, 4, &row));
    row->addWidget(new QLabel(tr("Match"), holder));
    match_ = new PicklistWidget(holder);
    match_->setObjectName(QStringLiteral("matchPicklist"));
    // The item data, not the position in the list, is the mode that query() passes on and
    // setQuery() looks up, so the entries can be reordered or translated freely while 0 and 1 keep
    // their meaning.
    match_->addItem(tr("any"), 0);
    match_->addItem(tr("all"), 1);
    match_->setCurrentIndex(match_->findData(1));
    row->addWidget(match_);
    row->addWidget(new QLabel(tr("of the following criteria:"), holder));
    row->addStretch();

    auto* scroll = new QScrollArea(holder);
    scroll->setObjectName(QStringLiteral("settingsScrollArea"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With a resizable widget and no horizontal scroll bar, the rows follow the width of the
    // dialog and a long list scrolls vertically.
    scroll->setWidgetResizable(true);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto* settings = new QWidget;
    settings->setObjectName(QStringLiteral("settingsHolder"));
    settings->setGeometry(0, 0, 530, 150);
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    settingsLayout->setSpacing(4);
    const QMargins margins = settingsLayout->contentsMargins();
    settingsLayout->setContentsMargins(20, margins.top(), 20, 0);
    auto* criteria = new QWidget(settings);
    criteria->setObjectName(QStringLiteral("criteriaHolder"));
    criteriaLayout_ = new QVBoxLayout(criteria);
    criteriaLayout_->setObjectName(QStringLiteral("criteriaLayout"));
    criteriaLayout_->setSpacing(4);
    criteriaLayout_->setContentsMargins(0, 0, 0, 0);
    settingsLayout->addWidget(criteria);
    auto* line = new QFrame(settings);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("HorizontalDivider", true);
    settingsLayout->addWidget(line);
    settingsLayout->addWidget(holderWithRow(QStringLiteral("addCriteriaHolder"), settings, 0, &row));
    addCriteria_ = new QToolButton(settings);
    addCriteria_->setObjectName(QStringLiteral("addCriteriaButton"));
    addCriteria_->setAutoRaise(true);
    addCriteria_->setProperty("Link", true);
    addCriteria_->setText(tr("Add Criteria"));
    row->addWidget(addCriteria_);
    row->addStretch();
    // Takes up the spare height, so a few rows stay together at the top instead of spreading over
    // the area.
    settingsLayout->addStretch(1);
    scroll->setWidget(settings);
    layout->addWidget(scroll, 1);

    layout->addWidget(holderWithRow(QStringLiteral("buttonHolder"), holder, 8, &row));
    row->addStretch();
    cancel_ = new LvPushButton(holder);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setFlat(true);
    cancel_->setText(tr("Cancel"));
    // Keeps Cancel from becoming the default button when it gets the focus, which would make Enter
    // discard the input.
    cancel_->setAutoDefault(false);
    ok_ = new LvPushButton(holder);
    ok_->setObjectName(QStringLiteral("okButton"));
    ok_->setFlat(true);
    ok_->setText(tr("Save"));
    ok_->setDefault(true);
    row->addWidget(cancel_);
    row->addWidget(ok_);

    // Stored in lower case to match the lookup in onOk(): an existing "Trips" becomes "trips" and
    // so also blocks "TRIPS".
    for (const QString& name : existingNames)
        existingNames_.insert(name.toLower());
    if (create_) {
        setWindowTitle(tr("Create Smart Collection"));
        ok_->setText(tr("Create"));
    }
    connect(addCriteria_, &QToolButton::clicked, this, [this] { addCriteria(defaultTerm()); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok_, &QPushButton::clicked, this, &EditSmartCollection::onOk);
    name_->setFocus(Qt::OtherFocusReason);

    QSettings stored;
    // The object name is the settings group here and in the destructor, so renaming the dialog
    // loses the remembered geometry. Creating and editing share one entry.
    stored.beginGroup(objectName());
    if (stored.contains(QStringLiteral("geometry")))
        restoreGeometry(stored.value(QStringLiteral("geometry")).toByteArray());
    else
        resize(sizeHint().expandedTo(minimumSize()));
}

EditSmartCollection::~EditSmartCollection()
{
    // Runs however the dialog ends, so a size changed before cancelling is remembered too.
    NativeSettings stored;
    stored.beginGroup(objectName());
    stored.setValue(QStringLiteral("geometry"), saveGeometry());
}

// The term a new row starts with, both for the first row of a new collection and for Add Criteria.
// Each call builds its own range object, so rows never start out sharing a value.
MediaItemsQuery::Term EditSmartCollection::defaultTerm()
{
    MediaItemsQuery::Term term;
    term.property = MPR_StarRating;
    term.value = SearchValue(std::make_unique<SVDRange>(QVariant(0), true, true, QVariant(), false, false));
    return term;
}

// Lists the rows in layout order, which is also the order of the terms in query(). The cast skips
// layout items that are not criteria rows.
QList<SearchCriteriaWidget*> EditSmartCollection::criteria() const
{
    QList<SearchCriteriaWidget*> rows;
    for (int i = 0; i < criteriaLayout_->count(); ++i)
        if (auto* row = qobject_cast<SearchCriteriaWidget*>(criteriaLayout_->itemAt(i)->widget()))
            rows << row;
    return rows;
}

// Replaces the present rows with the query's terms and takes over its mode and name. A mode the
// picklist does not hold leaves the current choice as it is.
void EditSmartCollection::setQuery(const MediaItemsQuery& query)
{
    clearLayout(criteriaLayout_);
    for (const MediaItemsQuery::Term& term : query.query()->terms())
        addCriteria(term);
    const int mode = match_->findData(query.query()->mode());
    if (mode >= 0)
        match_->setCurrentIndex(mode);
    name_->setText(query.name());
}

void EditSmartCollection::addCriteria(const MediaItemsQuery::Term& term)
{
    auto* row = new SearchCriteriaWidget(term, keywordManager_, collectionManager_, folderItemsModel_, this);
    criteriaLayout_->addWidget(row);
    row->show();
    // Must follow addWidget(), since it counts the layout: adding a second row enables the remove
    // controls of both rows and the match picklist.
    updateRowControls();
    connect(row, &SearchCriteriaWidget::remove, this, [this, row] { removeCriteria(row); });
}

void EditSmartCollection::removeCriteria(SearchCriteriaWidget* row)
{
    // The last row stays: a smart collection has at least one criterion.
    if (criteriaLayout_->count() <= 1)
        return;
    // Taking the row out of the layout does not hide or delete it, hence the hide(). It has to
    // come before updateRowControls(), so that going from two rows to one counts 1 and locks the
    // remaining row.
    criteriaLayout_->removeWidget(row);
    row->hide();
    updateRowControls();
    // The call comes from a signal of this very row, so deleting it at once would destroy an
    // object whose code is still running.
    row->deleteLater();
}

// With a single row, "any" and "all" mean the same, so the match picklist is disabled along with
// the row's remove control.
void EditSmartCollection::updateRowControls()
{
    const bool several = criteriaLayout_->count() > 1;
    for (SearchCriteriaWidget* row : criteria())
        row->setRemoveEnabled(several);
    match_->setEnabled(several);
}

void EditSmartCollection::refuseName(const QString& text)
{
    LvMessageBox::warning(this, tr("Bad Collection Name"), text, QMessageBox::Ok, QMessageBox::NoButton);
}

// Accepts the dialog once the name and then the rows pass. Each early return leaves it open with
// the input intact.
void EditSmartCollection::onOk()
{
    const QList<SearchCriteriaWidget*> rows = criteria();
    // A row with a pending settle ends the attempt without a message, before anything is checked;
    // the user has to press the button again.
    for (SearchCriteriaWidget* row : rows)
        if (row->isSettlePending())
            return;
    const QString name = name_->text().trimmed();
    // The name checks do not exclude each other: a name such as "a|b" that is also taken brings up
    // two messages in turn. The flag defers the return until all of them have run.
    bool bad = false;
    if (name.isEmpty()) {
        refuseName(tr("You must specify a collection name"));
        bad = true;
    }
    static const QRegularExpression reserved(QStringLiteral("[|;]"));
    if (name.contains(reserved)) {
        refuseName(tr("A collection name cannot contain | or ;"));
        bad = true;
    }
    if (existingNames_.contains(name.toLower())) {
        refuseName(tr("A collection with that name already exists"));
        bad = true;
    }
    if (bad) {
        name_->selectAll();
        name_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Stops at the first row that refuses, so later rows are not asked until that one is
    // corrected.
    for (SearchCriteriaWidget* row : rows)
        if (!row->validate(this))
            return;
    // Only now, with every row good, do typed new keywords enter the catalog.
    for (SearchCriteriaWidget* row : rows)
        row->createNewKeywords();
    accept();
}

MediaItemsQuery EditSmartCollection::query() const
{
    QList<MediaItemsQuery::Term> terms;
    for (SearchCriteriaWidget* row : criteria())
        terms << row->term();
    // Trims again because the line edit still holds the raw text; the result is the name onOk()
    // checked.
    return MediaItemsQuery(terms, match_->currentData().toInt(), name_->text().trimmed());
}

// Returns true and overwrites query only when the user accepts; otherwise query keeps its value.
// For a new collection the incoming query is not read.
bool EditSmartCollection::run(MediaItemsQuery& query, const QSet<QString>& existingNames,
                              KeywordManager* keywordManager, CollectionManager* collectionManager,
                              FolderItemsModel* folderItemsModel, bool create, QWidget* parent)
{
    auto* dialog = new EditSmartCollection(existingNames, keywordManager, collectionManager, folderItemsModel,
                                           create, parent);
    if (create) {
        dialog->addCriteria(defaultTerm());
    } else {
        dialog->setQuery(query);
    }
    // exec() runs a nested event loop in which the parent, and the dialog with it, may be
    // destroyed. The guarded pointer then turns null, the result counts as not accepted, and the
    // delete below does nothing.
    QPointer<EditSmartCollection> alive(dialog);
    const bool accepted = dialog->exec() == QDialog::Accepted && alive;
    if (accepted)
        query = dialog->query();
    delete alive.data();
    return accepted;
}

bool EditSmartCollection::createSmartCollection(MediaItemsQuery& query, const QSet<QString>& existingNames,
                                                KeywordManager* keywordManager, CollectionManager* collectionManager,
                                                FolderItemsModel* folderItemsModel, QWidget* parent)
{
    return run(query, existingNames, keywordManager, collectionManager, folderItemsModel, true, parent);
}

bool EditSmartCollection::editSmartCollection(MediaItemsQuery& query, const QSet<QString>& existingNames,
                                              KeywordManager* keywordManager, CollectionManager* collectionManager,
                                              FolderItemsModel* folderItemsModel, QWidget* parent)
{
    return run(query, existingNames, keywordManager, collectionManager, folderItemsModel, false, parent);
}
