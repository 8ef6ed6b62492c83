#pragma once

#include "Undoable.h"
#include "UndoStateFragmentData.h"

#include <QHash>
#include <QObject>
#include <QUuid>

#include <functional>

// The undo participant of file renames: each rename of an item's file is a
// step, and undo or redo renames the file (with its sidecar) back or forth.
// Its share of a step is the path each renamed item's file has there; the
// renames themselves go through the renamer the window installs, the way a
// rename of the user's goes. Main thread.
class FileRenameUndoable : public QObject, public Undoable
{
    Q_OBJECT

public:
    class FileRenameUndoStateFragmentData : public UndoStateFragmentData
    {
    public:
        QString debugText() const override;
        UndoStateFragmentData* clone() const override;

        // Item id to the path of its file in this state.
        QHash<QUuid, QString> paths;
    };

    // Renames the item's file from one path to another (the same folder);
    // false when it could not, having told the user why.
    using Renamer = std::function<bool(const QUuid& item, const QString& from, const QString& to)>;

    explicit FileRenameUndoable(QObject* parent = nullptr);

    void setRenamer(Renamer renamer) { m_renamer = std::move(renamer); }

    // A rename the user made: one step, "Rename". Renames this undoable
    // makes itself while a step is undone or redone are no new steps.
    void recordRename(const QUuid& item, const QString& from, const QString& to);
    bool isApplying() const { return m_applying; }

    void applyUndoState() override;

signals:
    void undoableChanged(QUuid id);

private:
    Renamer m_renamer;
    // Where each renamed item's file is now, as far as this undoable knows.
    QHash<QUuid, QString> m_live;
    bool m_applying = false;
};
