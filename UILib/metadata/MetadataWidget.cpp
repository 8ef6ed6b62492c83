#include "MetadataWidget.h"

#include "ChildSignals.h"
#include "CollectionManager.h"
#include "CollectionsPool.h"
#include "FolderItemsModel.h"
#include "IngestMetadata.h"
#include "KeywordFlowWidget.h"
#include "KeywordManager.h"
#include "KeywordsPool.h"
#include "KeywordsPopover.h"
#include "MetaDataBatchModel.h"
#include "MetadataPreset.h"
#include "SettingEntry.h"
#include "SettingsManager.h"
#include "SortedListItemModel.h"

#include <QAbstractProxyModel>
#include <QAction>
#include <QActionGroup>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Chips sort by their last level, as the locale orders words.
bool chipLessThan(const VirtualPath& a, const VirtualPath& b)
{
    const QStringList fa = a.fragments();
    const QStringList fb = b.fragments();
    return QString::localeAwareCompare(fa.isEmpty() ? QString() : fa.last(),
                                       fb.isEmpty() ? QString() : fb.last())
        < 0;
}

QToolButton* entryButton(QWidget* parent, const char* name, const QString& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setAutoRaise(true);
    button->setIcon(QIcon(icon));
    return button;
}

} // namespace

template <typename T> MetadataWidget::Record MetadataWidget::recordOf(T* metadata)
{
    Record record;
    if (!metadata)
        return record;
    record.copyright = &metadata->copyright;
    record.name = &metadata->name;
    record.address = &metadata->address;
    record.email = &metadata->email;
    record.title = &metadata->title;
    record.description = &metadata->description;
    record.keywords = &metadata->keywords;
    record.collections = &metadata->collections;
    record.presets = &metadata->presets;
    return record;
}

MetadataWidget::MetadataWidget(QWidget* parent)
    : QWidget(parent)
    , entryTimer_(new QTimer(this))
    , collectionsMenu_(new QMenu(this))
    , collectionsActions_(new QActionGroup(this))
    , presetsMenu_(new QMenu(this))
    , presetsActions_(new QActionGroup(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MetadataWidget"));
    resize(338, 340);
    collectionsMenu_->setObjectName(QStringLiteral("collectionsMenu"));
    presetsMenu_->setObjectName(QStringLiteral("presetsMenu"));
    // Menu entries are picked, not toggled.
    collectionsActions_->setExclusive(false);
    presetsActions_->setExclusive(false);
    entryTimer_->setSingleShot(true);
    entryTimer_->setInterval(kEntryCommitMs);
    setFocusPolicy(Qt::StrongFocus);
    buildForm();
    QMetaObject::connectSlotsByName(this);
}

MetadataWidget::~MetadataWidget()
{
    ChildSignals::endEditAndCutFrom(this);
}

void MetadataWidget::buildForm()
{
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* fields = new QWidget(this);
    fields->setObjectName(QStringLiteral("metadataFields"));
    auto* grid = new QGridLayout(fields);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(8);
    grid->setContentsMargins(20, 0, 0, 0);
    verticalLayout->addWidget(fields);

    copyrightLineEdit_ = addTextRow(0, "label", "copyrightLineEdit", tr("Copyright"));
    nameLineEdit_ = addTextRow(1, "label_3", "nameLineEdit", tr("Name"));
    emailLineEdit_ = addTextRow(2, "label_5", "emailLineEdit", tr("Email"));
    addressLineEdit_ = addTextRow(3, "label_4", "addressLineEdit", tr("Address"));
    titleLineEdit_ = addTextRow(4, "label_7", "titleLineEdit", tr("Title"));
    captionLineEdit_ = addTextRow(5, "label_8", "captionLineEdit", tr("Caption"));
    collectionsLineEdit_ = addEntryRow(6, "label_9", "collectionsLineEdit", "collectionsToolButton", tr("Collections"),
                                       &collectionsToolButton_);
    collectionFlowWidget_ = addFlowRow(7, "collectionFlowWidget");
    collectionFlowWidget_->setCollection(true);
    keywordsLineEdit_ =
        addEntryRow(8, "label_6", "keywordsLineEdit", "keywordsToolButton", tr("Keywords"), &keywordsToolButton_);
    keywordFlowWidget_ = addFlowRow(9, "keywordFlowWidget");
    presetLineEdit_ =
        addEntryRow(12, "label_10", "presetLineEdit", "presetsToolButton", tr("Presets"), &presetsToolButton_);
    presetFlowWidget_ = addFlowRow(13, "presetFlowWidget");
    multiplePresetsLabel_ = new QLabel(tr("With multiple presets, each is added as a virtual copy"), fields);
    multiplePresetsLabel_->setObjectName(QStringLiteral("multiplePresetsLabel"));
    multiplePresetsLabel_->setProperty("Information", true);
    multiplePresetsLabel_->setWordWrap(true);
    multiplePresetsLabel_->setVisible(false);
    grid->addWidget(multiplePresetsLabel_, 14, 0, 1, 3);

    collectionsToolButton_->setIcon(QIcon(QStringLiteral(":/res/collection.png")));
    collectionsToolButton_->setPopupMode(QToolButton::InstantPopup);
    collectionsToolButton_->setProperty("MenuIndicator", false);
    collectionsToolButton_->setToolTip(tr("Add a collection"));
    keywordsToolButton_->setIcon(QIcon(QStringLiteral(":/res/key.png")));
    keywordsToolButton_->setProperty("ToggleButton", true);
    keywordsToolButton_->setProperty("ToggleOn", false);
    keywordsToolButton_->setToolTip(tr("Choose keywords"));
    presetsToolButton_->setIcon(QIcon(QStringLiteral(":/res/manage_preset.png")));
    presetsToolButton_->setPopupMode(QToolButton::InstantPopup);
    presetsToolButton_->setProperty("MenuIndicator", false);
    presetsToolButton_->setToolTip(tr("Add a preset"));

    QWidget* order[] = {copyrightLineEdit_,  nameLineEdit_,         emailLineEdit_,    addressLineEdit_,
                        titleLineEdit_,      captionLineEdit_,      collectionsLineEdit_, collectionsToolButton_,
                        keywordsLineEdit_,   keywordsToolButton_,   presetLineEdit_,   presetsToolButton_};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QLineEdit* MetadataWidget::addTextRow(int row, const char* labelName, const char* editName, const QString& label)
{
    QWidget* fields = findChild<QWidget*>(QStringLiteral("metadataFields"));
    auto* grid = static_cast<QGridLayout*>(fields->layout());
    auto* text = new QLabel(label, fields);
    text->setObjectName(QLatin1String(labelName));
    auto* edit = new QLineEdit(fields);
    edit->setObjectName(QLatin1String(editName));
    text->setBuddy(edit);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1, 1, 2);
    return edit;
}

QLineEdit* MetadataWidget::addEntryRow(int row, const char* labelName, const char* editName, const char* buttonName,
                                       const QString& label, QToolButton** button)
{
    QLineEdit* edit = addTextRow(row, labelName, editName, label);
    auto* grid = static_cast<QGridLayout*>(edit->parentWidget()->layout());
    grid->removeWidget(edit);
    grid->addWidget(edit, row, 1);
    *button = entryButton(edit->parentWidget(), buttonName, QString());
    grid->addWidget(*button, row, 2);
    return edit;
}

KeywordFlowWidget* MetadataWidget::addFlowRow(int row, const char* name)
{
    QWidget* fields = findChild<QWidget*>(QStringLiteral("metadataFields"));
    auto* flow = new KeywordFlowWidget(fields);
    flow->setObjectName(QLatin1String(name));
    flow->setSortFunction(chipLessThan);
    // The chips stand for the one batch, not for selected images.
    flow->setSingleImage(true);
    static_cast<QGridLayout*>(fields->layout())->addWidget(flow, row, 0, 1, 3);
    return flow;
}

void MetadataWidget::initialize(MetaDataBatchModel* metadata, KeywordManager* keywords,
                                CollectionManager* collections, FolderItemsModel* folders)
{
    bind(recordOf(metadata), keywords, collections, folders);
}

void MetadataWidget::initialize(IngestMetadata* metadata, KeywordManager* keywords, CollectionManager* collections,
                                FolderItemsModel* folders)
{
    bind(recordOf(metadata), keywords, collections, folders);
}

void MetadataWidget::bind(const Record& record, KeywordManager* keywords, CollectionManager* collections,
                          FolderItemsModel* folders)
{
    record_ = record;
    keywordManager_ = keywords;
    collectionManager_ = collections;
    folderItemsModel_ = folders;
    settingsManager_ = SettingsManager::instance();
    if (initialized_)
        return;
    initialized_ = true;

    connect(keywordsToolButton_, &QToolButton::clicked, this, &MetadataWidget::onKeywordsToolButtonClicked);
    keywordsLineEdit_->setPlaceholderText(tr("Specify Keywords"));
    if (keywordManager_) {
        keywordManager_->setupCompleter(keywordsLineEdit_);
        if (QCompleter* completer = keywordsLineEdit_->completer())
            connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
                    &MetadataWidget::onKeywordCompleterActivated);
    }
    connect(keywordsLineEdit_, &QLineEdit::editingFinished, this, &MetadataWidget::onKeywordLineEditingFinished);
    connect(keywordFlowWidget_, &KeywordFlowWidget::removeKeywordsRequested, this,
            [this](const QSet<VirtualPath>& removed) { removePaths(record_.keywords, removed, &MetadataWidget::showKeywords); });

    collectionsToolButton_->setMenu(collectionsMenu_);
    connect(collectionsMenu_, &QMenu::aboutToShow, this, &MetadataWidget::onCollectionMenuAboutToShow);
    connect(collectionsActions_, &QActionGroup::triggered, this, &MetadataWidget::onCollectionActionTriggered);
    collectionsLineEdit_->setPlaceholderText(tr("Specify Collections"));
    if (collectionManager_) {
        collectionManager_->setupCompleter(collectionsLineEdit_);
        if (QCompleter* completer = collectionsLineEdit_->completer())
            connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
                    &MetadataWidget::onCollectionCompleterActivated);
    }
    connect(collectionsLineEdit_, &QLineEdit::editingFinished, this,
            &MetadataWidget::onCollectionLineEditingFinished);
    connect(collectionFlowWidget_, &KeywordFlowWidget::removeKeywordsRequested, this,
            [this](const QSet<VirtualPath>& removed) { removePaths(record_.collections, removed, &MetadataWidget::showCollections); });

    presetsToolButton_->setMenu(presetsMenu_);
    connect(presetsMenu_, &QMenu::aboutToShow, this, &MetadataWidget::onApplyPresetsMenuAboutToShow);
    connect(presetsActions_, &QActionGroup::triggered, this, &MetadataWidget::onApplyPresetsActionTriggered);
    presetLineEdit_->setPlaceholderText(tr("Specify Presets"));
    if (settingsManager_) {
        settingsManager_->attachCompleter(presetLineEdit_);
        if (QCompleter* completer = presetLineEdit_->completer())
            connect(completer, QOverload<const QModelIndex&>::of(&QCompleter::activated), this,
                    &MetadataWidget::onPresetCompleterActivated);
    }
    connect(presetLineEdit_, &QLineEdit::editingFinished, this, &MetadataWidget::onPresetLineEditingFinished);
    connect(presetFlowWidget_, &KeywordFlowWidget::removeKeywordsRequested, this,
            &MetadataWidget::onRemovePresetsRequested);
}

void MetadataWidget::removePaths(QSet<VirtualPath>* paths, const QSet<VirtualPath>& removed,
                                 void (MetadataWidget::*show)())
{
    if (!paths)
        return;
    paths->subtract(removed);
    (this->*show)();
    emit metadataChanged();
}

void MetadataWidget::updateFromModel()
{
    const auto text = [](const QString* field) { return field ? *field : QString(); };
    copyrightLineEdit_->setText(text(record_.copyright));
    nameLineEdit_->setText(text(record_.name));
    addressLineEdit_->setText(text(record_.address));
    emailLineEdit_->setText(text(record_.email));
    titleLineEdit_->setText(text(record_.title));
    captionLineEdit_->setText(text(record_.description));
    showKeywords();
    showCollections();
    refreshPresets();
}

void MetadataWidget::showKeywords()
{
    QSet<VirtualPath> keywords = record_.keywords ? *record_.keywords : QSet<VirtualPath>();
    if (keywordManager_ && !keywords.isEmpty())
        keywords = keywordManager_->canonicalKeywordPaths(keywords);
    keywordFlowWidget_->setKeywords(keywords);
}

void MetadataWidget::showCollections()
{
    collectionFlowWidget_->setKeywords(record_.collections ? *record_.collections : QSet<VirtualPath>());
}

void MetadataWidget::storeText(QString* field, QLineEdit* edit)
{
    if (!field)
        return;
    *field = edit->text();
    emit metadataChanged();
}

void MetadataWidget::on_copyrightLineEdit_editingFinished()
{
    storeText(record_.copyright, copyrightLineEdit_);
}

void MetadataWidget::on_nameLineEdit_editingFinished()
{
    storeText(record_.name, nameLineEdit_);
}

void MetadataWidget::on_addressLineEdit_editingFinished()
{
    storeText(record_.address, addressLineEdit_);
}

void MetadataWidget::on_emailLineEdit_editingFinished()
{
    storeText(record_.email, emailLineEdit_);
}

void MetadataWidget::on_titleLineEdit_editingFinished()
{
    storeText(record_.title, titleLineEdit_);
}

void MetadataWidget::on_captionLineEdit_editingFinished()
{
    storeText(record_.description, captionLineEdit_);
}

QSet<VirtualPath> MetadataWidget::parsedKeywords(const QString& text) const
{
    QSet<VirtualPath> keywords = KeywordsPool::parseKeywords(text);
    if (keywordManager_ && !keywords.isEmpty())
        keywords = keywordManager_->canonicalKeywordPaths(keywords);
    return keywords;
}

void MetadataWidget::startEntryTimer()
{
    entryTimer_->start();
}

void MetadataWidget::onKeywordLineEditingFinished()
{
    const QString text = keywordsLineEdit_->text();
    if (text.trimmed().isEmpty())
        return;
    onAddKeywordsRequested(parsedKeywords(text));
    keywordsLineEdit_->clear();
    startEntryTimer();
}

void MetadataWidget::onKeywordCompleterActivated(const QString& text)
{
    onAddKeywordsRequested(parsedKeywords(text));
}

void MetadataWidget::onAddKeywordsRequested(const QSet<VirtualPath>& keywords)
{
    if (!record_.keywords || keywords.isEmpty())
        return;
    // A keyword typed here joins the library at once, whichever dialog
    // hosts the editor.
    if (keywordManager_) {
        QSet<VirtualPath> missing;
        for (const VirtualPath& keyword : keywords) {
            if (!keywordManager_->containsKeyword(keyword))
                missing.insert(keyword);
        }
        if (!missing.isEmpty())
            keywordManager_->createKeywords(missing);
    }
    record_.keywords->unite(keywords);
    showKeywords();
    emit metadataChanged();
}

void MetadataWidget::onKeywordsToolButtonClicked()
{
    if (!keywordManager_ || popoverOpen_ || !record_.keywords)
        return;
    popoverOpen_ = true;
    keywordsToolButton_->setProperty("ToggleOn", true);
    QPointer<KeywordsPopover> popover = new KeywordsPopover(tr("Apply Keywords"), keywordManager_, this);
    popover->setObjectName(QStringLiteral("applyKeywordsPopover"));
    popover->setKeywords(*record_.keywords);
    connect(popover, &KeywordsPopover::addKeywordsRequested, this, [this, popover](const QSet<VirtualPath>& added) {
        onAddKeywordsRequested(added);
        if (popover)
            popover->setKeywords(*record_.keywords);
    });
    connect(popover, &KeywordsPopover::removeKeywordsRequested, this,
            [this, popover](const QSet<VirtualPath>& removed) {
                if (popover)
                    popover->setKeywords(*record_.keywords - removed);
                removePaths(record_.keywords, removed, &MetadataWidget::showKeywords);
            });
    QPointer<MetadataWidget> self(this);
    popover->exec(QRect(keywordsToolButton_->mapToGlobal(QPoint(0, 0)), keywordsToolButton_->size()), 0, 0);
    delete popover.data();
    if (!self)
        return;
    keywordsToolButton_->setProperty("ToggleOn", false);
    // The press that closed the popover over the button must not open it again.
    QTimer::singleShot(kPopoverRearmMs, this, [this] { popoverOpen_ = false; });
}

void MetadataWidget::onCollectionMenuAboutToShow()
{
    collectionsMenu_->clear();
    for (QAction* action : collectionsActions_->actions()) {
        collectionsActions_->removeAction(action);
        delete action;
    }
    if (!folderItemsModel_)
        return;
    QSet<VirtualPath> excluded;
    if (collectionManager_)
        excluded.insert(collectionManager_->lastCopyFromCardCollection());
    folderItemsModel_->fillCollectionMenu(collectionsMenu_, collectionsActions_, excluded);
}

void MetadataWidget::onCollectionActionTriggered(QAction* action)
{
    if (!action)
        return;
    const VirtualPath collection(action->data().toString());
    if (!collection.isValid())
        return;
    onAddCollectionsRequested({collection});
}

void MetadataWidget::onCollectionLineEditingFinished()
{
    const QString text = collectionsLineEdit_->text();
    if (text.trimmed().isEmpty())
        return;
    onAddCollectionsRequested(CollectionsPool::parseCollections(text));
    collectionsLineEdit_->clear();
    startEntryTimer();
}

void MetadataWidget::onCollectionCompleterActivated(const QString& text)
{
    onAddCollectionsRequested(CollectionsPool::parseCollections(text));
}

void MetadataWidget::onAddCollectionsRequested(const QSet<VirtualPath>& collections)
{
    if (!record_.collections || collections.isEmpty())
        return;
    record_.collections->unite(collections);
    showCollections();
    emit metadataChanged();
}

void MetadataWidget::refreshPresets()
{
    presetChipKeys_.clear();
    QSet<VirtualPath> chips;
    if (record_.presets && settingsManager_) {
        for (const QString& key : qAsConst(*record_.presets)) {
            SettingEntry entry;
            // A preset that has gone shows nothing, but stays in the record.
            if (!settingsManager_->findSetting(key, entry))
                continue;
            const VirtualPath chip(entry.user ? VirtualPath::CollectionScheme : VirtualPath::KeywordScheme,
                                   QStringList{entry.category, entry.name});
            chips.insert(chip);
            presetChipKeys_.insert(chip, key);
        }
    }
    presetFlowWidget_->setKeywords(chips);
    multiplePresetsLabel_->setVisible(chips.size() >= 2);
}

void MetadataWidget::addPresetKey(const QString& key)
{
    if (!record_.presets || key.isEmpty())
        return;
    record_.presets->insert(key);
    refreshPresets();
    emit metadataChanged();
}

void MetadataWidget::onApplyPresetsMenuAboutToShow()
{
    presetsMenu_->clear();
    for (QAction* action : presetsActions_->actions()) {
        presetsActions_->removeAction(action);
        delete action;
    }
    if (settingsManager_)
        settingsManager_->addPresetMenus(presetsMenu_, presetsActions_);
}

void MetadataWidget::onApplyPresetsActionTriggered(QAction* action)
{
    if (action)
        addPresetKey(action->data().toString());
}

void MetadataWidget::onPresetLineEditingFinished()
{
    const QString text = presetLineEdit_->text();
    if (text.isEmpty())
        return;
    presetLineEdit_->clear();
    SortedListItemModel* names = settingsManager_ ? settingsManager_->searchModel() : nullptr;
    const int row = names ? names->indexOfItem(text) : -1;
    // Only an exact name adds a preset; anything else is dropped.
    if (row < 0 || row >= names->rowCount() || names->itemAt(row) != text)
        return;
    const QString key = names->identifierAt(row);
    if (key.isEmpty())
        return;
    addPresetKey(key);
    startEntryTimer();
}

void MetadataWidget::onPresetCompleterActivated(const QModelIndex& modelIndex)
{
    if (!modelIndex.isValid())
        return;
    QCompleter* completer = presetLineEdit_->completer();
    const auto* proxy = completer ? qobject_cast<QAbstractProxyModel*>(completer->completionModel()) : nullptr;
    if (!proxy || !proxy->sourceModel())
        return;
    const QModelIndex source = proxy->mapToSource(modelIndex);
    addPresetKey(proxy->sourceModel()->index(source.row(), 0).data(Qt::UserRole + 1).toString());
}

void MetadataWidget::onAddPresetsRequested(const QSet<QString>& presets)
{
    if (!record_.presets)
        return;
    record_.presets->unite(presets);
    record_.presets->remove(QString());
    refreshPresets();
    emit metadataChanged();
}

void MetadataWidget::onRemovePresetsRequested(const QSet<VirtualPath>& presets)
{
    if (!record_.presets)
        return;
    for (const VirtualPath& chip : presets) {
        QString key = presetChipKeys_.value(chip);
        // A chip made elsewhere: its two levels name the preset.
        const QStringList levels = chip.fragments();
        if (key.isEmpty() && levels.size() == 2 && settingsManager_)
            key = settingsManager_->findSettingKey(levels.at(0), levels.at(1),
                                                   chip.schemeType() == VirtualPath::CollectionScheme);
        if (!key.isEmpty())
            record_.presets->remove(key);
    }
    refreshPresets();
    emit metadataChanged();
}

void MetadataWidget::saveToPreset(MetadataPreset* preset) const
{
    if (!preset)
        return;
    preset->setCopyright(copyrightLineEdit_->text());
    preset->setCreatorName(nameLineEdit_->text());
    preset->setAddress(addressLineEdit_->text());
    preset->setEmail(emailLineEdit_->text());
    preset->setTitle(titleLineEdit_->text());
    preset->setCaption(captionLineEdit_->text());
    preset->setKeywords(keywordFlowWidget_->keywords());
    preset->setCollections(collectionFlowWidget_->keywords());
    QSet<QString> keys;
    const QSet<VirtualPath> chips = presetFlowWidget_->keywords();
    for (const VirtualPath& chip : chips) {
        const QString key = presetChipKeys_.value(chip);
        if (!key.isEmpty())
            keys.insert(key);
    }
    preset->setPresets(keys);
}

void MetadataWidget::focusFirstField()
{
    copyrightLineEdit_->setFocus(Qt::OtherFocusReason);
}

bool MetadataWidget::isAddingEntry() const
{
    return entryTimer_->isActive();
}

void MetadataWidget::createTypedEntries()
{
    if (collectionManager_ && record_.collections) {
        for (const VirtualPath& collection : qAsConst(*record_.collections)) {
            if (!collectionManager_->containsCollection(collection))
                collectionManager_->addCollection(collection);
        }
    }
}

void MetadataWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    focusFirstField();
}
