#include "MetadataWidget.h"

#include "CollectionManager.h"
#include "IngestMetadata.h"
#include "KeywordManager.h"
#include "MetadataPreset.h"
#include "VirtualPath.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

QString listText(const QSet<VirtualPath>& paths)
{
    QStringList texts;
    for (const VirtualPath& path : paths)
        texts << path.displayString();
    texts.sort(Qt::CaseInsensitive);
    return texts.join(QStringLiteral(", "));
}

} // namespace

MetadataWidget::MetadataWidget(QWidget* parent) : QWidget(parent), entryTimer_(new QTimer(this))
{
    entryTimer_->setSingleShot(true);
    entryTimer_->setInterval(kEntryCommitMs);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    copyright_ = addField("copyrightEdit", tr("Copyright:"));
    name_ = addField("nameEdit", tr("Name:"));
    address_ = addField("addressEdit", tr("Address:"));
    email_ = addField("emailEdit", tr("Email:"));
    title_ = addField("titleEdit", tr("Title:"));
    caption_ = addField("captionEdit", tr("Caption:"));
    keywords_ = addField("keywordsEdit", tr("Keywords:"));
    collections_ = addField("collectionsEdit", tr("Collections:"));
    keywords_->setPlaceholderText(tr("Keyword, Parent > Child"));
    for (QLineEdit* list : {keywords_, collections_})
        connect(list, &QLineEdit::returnPressed, entryTimer_, qOverload<>(&QTimer::start));
}

MetadataWidget::~MetadataWidget() = default;

QLineEdit* MetadataWidget::addField(const char* name, const QString& label)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    static_cast<QFormLayout*>(layout())->addRow(label, edit);
    connect(edit, &QLineEdit::textEdited, this, &MetadataWidget::storeFields);
    return edit;
}

void MetadataWidget::initialize(IngestMetadata* metadata, KeywordManager* keywords, CollectionManager* collections,
                                FolderItemsModel*)
{
    metadata_ = metadata;
    keywordManager_ = keywords;
    collectionManager_ = collections;
    updateFromModel();
}

void MetadataWidget::updateFromModel()
{
    updating_ = true;
    const IngestMetadata empty;
    const IngestMetadata& m = metadata_ ? *metadata_ : empty;
    copyright_->setText(m.copyright);
    name_->setText(m.name);
    address_->setText(m.address);
    email_->setText(m.email);
    title_->setText(m.title);
    caption_->setText(m.description);
    keywords_->setText(listText(m.keywords));
    collections_->setText(listText(m.collections));
    updating_ = false;
}

void MetadataWidget::storeFields()
{
    if (updating_ || !metadata_)
        return;
    metadata_->copyright = copyright_->text();
    metadata_->name = name_->text();
    metadata_->address = address_->text();
    metadata_->email = email_->text();
    metadata_->title = title_->text();
    metadata_->description = caption_->text();
    metadata_->keywords = VirtualPath::parseList(VirtualPath::KeywordScheme, keywords_->text());
    metadata_->collections = VirtualPath::parseList(VirtualPath::CollectionScheme, collections_->text());
    emit metadataChanged();
}

void MetadataWidget::createTypedEntries()
{
    if (!metadata_)
        return;
    // Typed keywords take the library's spelling, and the new ones join it.
    if (keywordManager_ && !metadata_->keywords.isEmpty()) {
        metadata_->keywords = keywordManager_->canonicalKeywordPaths(metadata_->keywords);
        keywordManager_->createKeywords(metadata_->keywords);
    }
    if (collectionManager_) {
        for (const VirtualPath& collection : qAsConst(metadata_->collections)) {
            if (!collectionManager_->containsCollection(collection))
                collectionManager_->addCollection(collection);
        }
    }
}

bool MetadataWidget::isAddingEntry() const
{
    return entryTimer_->isActive();
}

void MetadataWidget::saveToPreset(MetadataPreset* preset) const
{
    if (!preset || !metadata_)
        return;
    preset->setCopyright(metadata_->copyright);
    preset->setCreatorName(metadata_->name);
    preset->setAddress(metadata_->address);
    preset->setEmail(metadata_->email);
    preset->setTitle(metadata_->title);
    preset->setCaption(metadata_->description);
    preset->setKeywords(metadata_->keywords);
    preset->setCollections(metadata_->collections);
    preset->setPresets(metadata_->presets);
}

void MetadataWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    copyright_->setFocus();
}
