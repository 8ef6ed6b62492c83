#pragma once

#include "VirtualPath.h"

#include <QDialog>
#include <QSet>
#include <QStringList>

class LvPushButton;
class QLabel;

// Asks the user to confirm a migration from another catalog: the folders
// that will be bookmarked and the collections that will be made, with OK
// and Cancel. The caller carries the migration out only when it is accepted.
class MigrationReport : public QDialog
{
    Q_OBJECT

public:
    MigrationReport(const QStringList& bookmarks, const QSet<VirtualPath>& collections, QWidget* parent = nullptr);

    QLabel* bookmarksLabel() const { return m_bookmarks; }
    QLabel* collectionsSectionLabel() const { return m_collectionsSection; }
    QLabel* collectionsLabel() const { return m_collections; }
    LvPushButton* okButton() const { return m_ok; }
    LvPushButton* cancelButton() const { return m_cancel; }

private:
    QLabel* m_bookmarks;
    QLabel* m_collectionsSection;
    QLabel* m_collections;
    LvPushButton* m_ok;
    LvPushButton* m_cancel;
};
