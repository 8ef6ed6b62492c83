#pragma once

#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>

// One participant's share of a recorded undo step. The undoer stores and
// hands these back without looking inside; each participant derives its own
// kind and alone knows how to capture and re-apply it. Shared by reference
// count: a write through a shared pointer copies the fragment first (with
// clone(), keeping the description), so stored steps never change.
class UndoStateFragmentData : public QSharedData
{
public:
    UndoStateFragmentData() = default;
    UndoStateFragmentData(const UndoStateFragmentData& other) = default;
    virtual ~UndoStateFragmentData();

    // "Info:" and the description, for the undoer's state dumps; derived
    // kinds append their own text.
    virtual QString debugText() const;
    // A new heap copy with the derived kind's data.
    virtual UndoStateFragmentData* clone() const = 0;
    // Empties the derived kind's per-step data.
    virtual void clear();
    // How many recorded things (item copies, say) the fragment holds: what
    // a stored step costs. None in the base.
    virtual int weight() const;

    // A null description, then clear().
    void reset();

    // The description of the change that produced this fragment.
    QString info;

private:
    UndoStateFragmentData& operator=(const UndoStateFragmentData&) = delete;
};

// Copy on write keeps the derived kind: the copy comes from clone().
template <>
UndoStateFragmentData* QSharedDataPointer<UndoStateFragmentData>::clone();

using UndoStateFragment = QSharedDataPointer<UndoStateFragmentData>;

// The fragment made unshared: a shared one is replaced by its copy.
void detachFragment(UndoStateFragment& fragment);
