#pragma once

#include "VirtualPath.h"

#include <QHash>
#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QWidget>

class CollectionManager;
class FolderItemsModel;
class KeywordFlowWidget;
class KeywordManager;
class MetaDataBatchModel;
class MetadataPreset;
class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;
class SettingsManager;
struct IngestMetadata;

// The metadata a batch gives the files it brings in (a copy from a card, a
// monitored folder's new files): six texts, the keywords and collections to
// assign, and the edit presets to apply, each as a flow of chips. It edits
// the record its host owns in place and tells of every edit. A typed
// keyword the library lacks is created at once; a typed collection stays in
// the record only until the host accepts (createTypedEntries).
class MetadataWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MetadataWidget(QWidget* parent = nullptr);
    ~MetadataWidget() override;

    // The record outlives the widget; the managers and the folder model may
    // be null. The preset library is the process-wide one.
    void initialize(MetaDataBatchModel* metadata, KeywordManager* keywords, CollectionManager* collections,
                    FolderItemsModel* folders);
    void initialize(IngestMetadata* metadata, KeywordManager* keywords, CollectionManager* collections,
                    FolderItemsModel* folders);
    // The fields and chips take the record's values, without metadataChanged.
    void updateFromModel();
    // The shown texts and chips (presets by key) into the preset.
    void saveToPreset(MetadataPreset* preset) const;
    void focusFirstField();
    // True for a moment after Return committed a keyword, collection or
    // preset entry, so that the Return does not also press the host's
    // default button.
    bool isAddingEntry() const;
    // The record's collections that the library lacks are created: called
    // by the host when it takes the record.
    void createTypedEntries();

    static constexpr int kEntryCommitMs = 10;
    static constexpr int kPopoverRearmMs = 500;

signals:
    void metadataChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;

private slots:
    void on_copyrightLineEdit_editingFinished();
    void on_nameLineEdit_editingFinished();
    void on_addressLineEdit_editingFinished();
    void on_emailLineEdit_editingFinished();
    void on_titleLineEdit_editingFinished();
    void on_captionLineEdit_editingFinished();
    void onKeywordsToolButtonClicked();
    void onKeywordLineEditingFinished();
    void onKeywordCompleterActivated(const QString& text);
    void onAddKeywordsRequested(const QSet<VirtualPath>& keywords);
    void onCollectionMenuAboutToShow();
    void onCollectionActionTriggered(QAction* action);
    void onCollectionLineEditingFinished();
    void onCollectionCompleterActivated(const QString& text);
    void onAddCollectionsRequested(const QSet<VirtualPath>& collections);
    void onApplyPresetsMenuAboutToShow();
    void onApplyPresetsActionTriggered(QAction* action);
    void onPresetLineEditingFinished();
    void onPresetCompleterActivated(const QModelIndex& modelIndex);
    void onAddPresetsRequested(const QSet<QString>& presets);
    void onRemovePresetsRequested(const QSet<VirtualPath>& presets);

private:
    // The record's fields, whichever type the host keeps.
    struct Record
    {
        QString* copyright = nullptr;
        QString* name = nullptr;
        QString* address = nullptr;
        QString* email = nullptr;
        QString* title = nullptr;
        QString* description = nullptr;
        QSet<VirtualPath>* keywords = nullptr;
        QSet<VirtualPath>* collections = nullptr;
        QSet<QString>* presets = nullptr;
    };
    template <typename T> static Record recordOf(T* metadata);

    void bind(const Record& record, KeywordManager* keywords, CollectionManager* collections, FolderItemsModel* folders);
    void buildForm();
    QLineEdit* addTextRow(int row, const char* labelName, const char* editName, const QString& label);
    QLineEdit* addEntryRow(int row, const char* labelName, const char* editName, const char* buttonName,
                           const QString& label, QToolButton** button);
    KeywordFlowWidget* addFlowRow(int row, const char* name);
    void storeText(QString* field, QLineEdit* edit);
    QSet<VirtualPath> parsedKeywords(const QString& text) const;
    // A chip's removal: the paths leave the record and the chips follow.
    void removePaths(QSet<VirtualPath>* paths, const QSet<VirtualPath>& removed, void (MetadataWidget::*show)());
    void showKeywords();
    void showCollections();
    void refreshPresets();
    void addPresetKey(const QString& key);
    void startEntryTimer();

    Record record_;
    KeywordManager* keywordManager_ = nullptr;
    CollectionManager* collectionManager_ = nullptr;
    FolderItemsModel* folderItemsModel_ = nullptr;
    SettingsManager* settingsManager_ = nullptr;
    bool initialized_ = false;
    bool popoverOpen_ = false;
    QTimer* entryTimer_;
    QMenu* collectionsMenu_;
    QActionGroup* collectionsActions_;
    QMenu* presetsMenu_;
    QActionGroup* presetsActions_;
    // The key behind each preset chip: a chip's levels are made from the
    // preset's category and name, which need not read back to the key.
    QHash<VirtualPath, QString> presetChipKeys_;

    QLineEdit* copyrightLineEdit_;
    QLineEdit* nameLineEdit_;
    QLineEdit* emailLineEdit_;
    QLineEdit* addressLineEdit_;
    QLineEdit* titleLineEdit_;
    QLineEdit* captionLineEdit_;
    QLineEdit* collectionsLineEdit_;
    QToolButton* collectionsToolButton_;
    KeywordFlowWidget* collectionFlowWidget_;
    QLineEdit* keywordsLineEdit_;
    QToolButton* keywordsToolButton_;
    KeywordFlowWidget* keywordFlowWidget_;
    QLineEdit* presetLineEdit_;
    QToolButton* presetsToolButton_;
    KeywordFlowWidget* presetFlowWidget_;
    QLabel* multiplePresetsLabel_;
};
