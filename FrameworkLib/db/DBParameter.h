#pragma once

#include <QString>

// A statement parameter's name (":name") with the slot a direct run keeps
// its value in. Every name has one slot, the same in every statement and
// every run, so a run binds by index and looks a name up at most once per
// query. Made once (a constant, or when a statement is prepared), then
// copied freely; making one is thread-safe.
class DBParameter
{
public:
    explicit DBParameter(const QString& name);

    const QString& name() const { return m_name; }
    int slot() const { return m_slot; }
    // How many names have a slot so far.
    static int slotCount();

private:
    QString m_name;
    int m_slot = 0;
};
