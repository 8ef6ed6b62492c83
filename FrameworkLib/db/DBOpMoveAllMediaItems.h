#pragma once

#include "DBOpTaggedGroup.h"

#include <QVector>

// Moves whole folders: for each source and target path, every folder link of
// the source moves to the target's row (added when new), the moved edits'
// search rows get the target's folder words, and the source row goes. All
// pairs run in one transaction.
class DBOpMoveAllMediaItems : public DBOpTaggedGroup
{
    Q_OBJECT
public:
    DBOpMoveAllMediaItems(const QVector<QString>& fromFolders, const QVector<QString>& toFolders, QObject* parent = nullptr);

    void start() override;
    QVector<QString> fromFolders() const { return m_from; }
    QVector<QString> toFolders() const { return m_to; }
    DBQuery buildDBQuery() const;

private:
    QVector<QString> m_from;
    QVector<QString> m_to;
};
