#pragma once

#include "MediaItemsQuery.h"

#include <QDialog>
#include <QSet>
#include <QString>

class CollectionManager;
class FolderItemsModel;
class KeywordManager;
class LvPushButton;
class PicklistWidget;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class SearchCriteriaWidget;

// The modal editor of a smart collection: its name, whether an image must
// meet any or all of the criteria, and the criteria rows. It hands back a
// query and stores nothing itself. Names that would break the stored path
// ("|" and ";"), empty names and names of siblings (ignoring case) are
// refused with a message, the dialog staying open.
class EditSmartCollection : public QDialog
{
    Q_OBJECT

public:
    // Run the editor; only when accepted is the query overwritten. A new
    // collection starts with one star-rating criterion that takes every
    // image; `existingNames` are the siblings' names the result may not
    // take.
    static bool createSmartCollection(MediaItemsQuery& query, const QSet<QString>& existingNames,
                                      KeywordManager* keywordManager, CollectionManager* collectionManager,
                                      FolderItemsModel* folderItemsModel, QWidget* parent);
    static bool editSmartCollection(MediaItemsQuery& query, const QSet<QString>& existingNames,
                                    KeywordManager* keywordManager, CollectionManager* collectionManager,
                                    FolderItemsModel* folderItemsModel, QWidget* parent);

    EditSmartCollection(const QSet<QString>& existingNames, KeywordManager* keywordManager,
                        CollectionManager* collectionManager, FolderItemsModel* folderItemsModel, bool create,
                        QWidget* parent = nullptr);
    ~EditSmartCollection() override;

    void setQuery(const MediaItemsQuery& query);
    MediaItemsQuery query() const;
    void addCriteria(const MediaItemsQuery::Term& term);
    // A star rating of at least 0: every image.
    static MediaItemsQuery::Term defaultTerm();

    QLineEdit* nameEdit() const { return name_; }
    PicklistWidget* matchPicklist() const { return match_; }
    QToolButton* addCriteriaButton() const { return addCriteria_; }
    LvPushButton* okButton() const { return ok_; }
    LvPushButton* cancelButton() const { return cancel_; }
    QList<SearchCriteriaWidget*> criteria() const;

public slots:
    void onOk();

private:
    static bool run(MediaItemsQuery& query, const QSet<QString>& existingNames, KeywordManager* keywordManager,
                    CollectionManager* collectionManager, FolderItemsModel* folderItemsModel, bool create,
                    QWidget* parent);
    void removeCriteria(SearchCriteriaWidget* row);
    void updateRowControls();
    void refuseName(const QString& text);

    KeywordManager* keywordManager_ = nullptr;
    CollectionManager* collectionManager_ = nullptr;
    FolderItemsModel* folderItemsModel_ = nullptr;
    QSet<QString> existingNames_;
    bool create_ = false;
    QLineEdit* name_ = nullptr;
    PicklistWidget* match_ = nullptr;
    QVBoxLayout* criteriaLayout_ = nullptr;
    QToolButton* addCriteria_ = nullptr;
    LvPushButton* ok_ = nullptr;
    LvPushButton* cancel_ = nullptr;
};
