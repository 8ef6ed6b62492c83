/*
 * Turns file renames into undo steps and renames the files back or forth when a step moves.
 * recordRename writes the old path into the committed state and the new one into the current
 * state; applyUndoState compares the committed paths with m_live, the last known path of each
 * item, and calls the renamer where they differ. m_live is kept apart from the states, so it tells
 * where a file is whichever step is applied.
 */
#include "FileRenameUndoable.h"

#include "LogToConsole.h"

#include <QFileInfo>

using Fragment = FileRenameUndoable::FileRenameUndoStateFragmentData;

QString Fragment::debugText() const
{
    QStringList entries;
    for (auto it = paths.cbegin(); it != paths.cend(); ++it)
        entries << it.key().toString(QUuid::WithoutBraces) + QStringLiteral(" ") + it.value();
    return UndoStateFragmentData::debugText() + QStringLiteral("[ Renamed: %1 ]").arg(entries.join(QStringLiteral(", ")));
}

UndoStateFragmentData* Fragment::clone() const
{
    return new Fragment(*this);
}

FileRenameUndoable::FileRenameUndoable(QObject* parent) : QObject(parent), Undoable(new Fragment)
{
}

void FileRenameUndoable::recordRename(const QUuid& item, const QString& from, const QString& to)
{
    if (m_applying || item.isNull() || from == to)
        return;
    // The state the step leaves holds the old name, so that undoing it (and
    // every step before it) finds the file there; the states stored before
    // keep theirs.
    writableCommitted<Fragment>()->paths.insert(item, from);
    Fragment* after = writableCurrent<Fragment>();
    after->paths.insert(item, to);
    after->info = tr("Rename");
    m_live.insert(item, to);
    emit undoableChanged(id());
}

void FileRenameUndoable::applyUndoState()
{
    const Fragment* state = committed<Fragment>();
    if (!state)
        return;
    // While this is set, recordRename drops any rename reported back from within the renamer.
    m_applying = true;
    for (auto it = state->paths.cbegin(); it != state->paths.cend(); ++it) {
        const QString now = m_live.value(it.key());
        if (now.isEmpty() || now == it.value())
            continue;
        if (!m_renamer) {
            LogToConsole(QStringLiteral("[Warning] - FileRenameUndoable: no renamer; %1 stays").arg(now));
            continue;
        }
        // m_live moves only on success, so after a failure the next step still starts from the
        // path the file kept.
        if (m_renamer(it.key(), now, it.value()))
            m_live.insert(it.key(), it.value());
        else
            LogToConsole(QStringLiteral("FileRenameUndoable: %1 was not renamed back to %2")
                             .arg(now, QFileInfo(it.value()).fileName()));
    }
    m_applying = false;
}
