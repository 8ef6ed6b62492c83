#pragma once

#include <QWidget>

class CollectionManager;
class FolderItemsModel;
class KeywordManager;
class MetadataPreset;
class QLineEdit;
class QTimer;
struct IngestMetadata;

// The metadata a batch gives its files, as fields: copyright, creator,
// address, e-mail, title, caption, keywords and collections. It edits the
// metadata it is given in place and tells of every edit. Keywords and
// collections are typed as lists ("a, b > c"); the develop presets of the
// metadata are kept as they are.
class MetadataWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MetadataWidget(QWidget* parent = nullptr);
    ~MetadataWidget() override;

    // The managers may be null; `metadata` outlives the widget or is
    // detached with null.
    void initialize(IngestMetadata* metadata, KeywordManager* keywords, CollectionManager* collections,
                    FolderItemsModel* folders);
    // The fields take the metadata's values, without metadataChanged.
    void updateFromModel();
    // True for a moment after Return committed a keyword or collection
    // entry, so that the Return does not also press the dialog's default
    // button.
    bool isAddingEntry() const;
    // The typed keywords and collections that the library does not hold yet
    // are created: called by the host on its OK, so that a cancelled dialog
    // leaves the library as it was.
    void createTypedEntries();
    // Copies every field, the presets too, into the preset.
    void saveToPreset(MetadataPreset* preset) const;

    static constexpr int kEntryCommitMs = 10;

signals:
    void metadataChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    QLineEdit* addField(const char* name, const QString& label);
    void storeFields();

    IngestMetadata* metadata_ = nullptr;
    KeywordManager* keywordManager_ = nullptr;
    CollectionManager* collectionManager_ = nullptr;
    bool updating_ = false;
    QTimer* entryTimer_;
    QLineEdit* copyright_;
    QLineEdit* name_;
    QLineEdit* address_;
    QLineEdit* email_;
    QLineEdit* title_;
    QLineEdit* caption_;
    QLineEdit* keywords_;
    QLineEdit* collections_;
};
