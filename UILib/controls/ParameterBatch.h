#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QVariant>

// Collects the parameter changes of one user action (a randomize button, the
// reset of a composite control) and hands them on as one ValuesChanged list
// followed by at most one undo step. The owner connects both signals to its
// own.
class ParameterBatch : public QObject
{
    Q_OBJECT

public:
    explicit ParameterBatch(QObject* parent = nullptr);

    void beginBatch();
    bool isBatching() const { return batching_; }
    // Appends whether or not a batch is open.
    void addValue(int key, const QVariant& value);
    void setUndoRequested(bool requested);
    // Closes the batch: nothing when the list is empty (a requested undo stays
    // requested); else the list, then the undo step when requested.
    void endBatch(const QVariant& description);
    // Empties the list and clears both flags without emitting.
    void cancelBatch();

signals:
    void ValuesChanged(QList<QPair<int, QVariant> > values);
    void AddUndoStep(QVariant description);

private:
    QList<QPair<int, QVariant> > pending_;
    bool batching_ = false;
    bool undoRequested_ = false;
};
