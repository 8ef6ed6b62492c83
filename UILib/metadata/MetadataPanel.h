#pragma once

#include "ControlPanel.h"
#include "VirtualPath.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QModelIndex>
#include <QSet>

class CollectionManager;
class KeywordFlowWidget;
class KeywordManager;
class KeywordsExtendedWidget;
class MediaItemsModel;
class QLabel;
class QLineEdit;
class QToolButton;

// The "Metadata" side panel: the current image's file, capture and
// descriptive fields, one row per item-data role. In its standalone form
// the descriptive fields, the file name and the keyword and collection
// lines are editable, and every edit goes to all selected images at once
// through the items model or the keyword and collection managers (the
// file rename to the current image only). It follows the model only while
// it is expanded; a collapsed panel costs nothing.
class MetadataPanel : public ControlPanel
{
    Q_OBJECT

public:
    MetadataPanel(bool standalone, QWidget* parent = nullptr);
    ~MetadataPanel() override;

    void setModel(MediaItemsModel* model);
    void setKeywordManager(KeywordManager* manager);
    void setCollectionManager(CollectionManager* manager) { collections_ = manager; }

    bool isAttached() const { return attached_; }
    bool isStandalone() const { return standalone_; }
    QList<int> roles() const { return roles_; }
    QWidget* editorFor(int role) const { return editors_.value(role); }
    // Rows followed by a divider line.
    QList<int> dividedRoles() const { return dividers_; }
    // Re-reads every row from the current item.
    void updateRows();
    void updateRow(int role);

    // The keyboard focus goes to the keyword (or collection) entry line.
    void focusKeywords();
    void focusCollections();

signals:
    void cropRotateClicked();
    void adjustCaptureTimeClicked();
    // A typed file name was refused; the text says why.
    void renameRefused(QString reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onLineEditEditingFinished();
    void onKeywordsTyped(const QString& text);
    void onCollectionsTyped(const QString& text);

private:
    void buildRows();
    void addRow(int role, QWidget* editor, bool divider);
    QLineEdit* lineEdit(int role);
    void attach();
    void detach();
    void onExpandedChanged(bool expanded);
    QModelIndex currentIndex() const;
    QModelIndexList selectedIndexes() const;
    void renameCurrentFile(QLineEdit* edit);
    void setEditorsEnabled(bool enabled);
    void removeFromSelection(int role, const QSet<VirtualPath>& paths);

    bool standalone_;
    bool attached_ = false;
    MediaItemsModel* model_ = nullptr;
    KeywordManager* keywords_ = nullptr;
    CollectionManager* collections_ = nullptr;
    QWidget* contents_;
    QList<int> roles_;
    QList<int> dividers_;
    QHash<int, QWidget*> editors_;
    QToolButton* adjustCaptureTime_ = nullptr;
    KeywordsExtendedWidget* library_ = nullptr;
    KeywordFlowWidget* keywordChips_ = nullptr;
    KeywordFlowWidget* collectionChips_ = nullptr;
    QList<QMetaObject::Connection> modelConnections_;
};
