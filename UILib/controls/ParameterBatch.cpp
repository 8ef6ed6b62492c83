/*
 * Gathers key and value pairs in call order and sends them out by signal when the batch ends.
 */
#include "ParameterBatch.h"

ParameterBatch::ParameterBatch(QObject* parent) : QObject(parent)
{
    // Its list travels through queued connections as a control's does.
    static const int registered = qRegisterMetaType<QList<QPair<int, QVariant> > >();
    Q_UNUSED(registered)
}

void ParameterBatch::beginBatch()
{
    batching_ = true;
}

void ParameterBatch::addValue(int key, const QVariant& value)
{
    // A repeated key is kept, so whoever applies the list in order ends with its last value.
    pending_.append({key, value});
}

void ParameterBatch::setUndoRequested(bool requested)
{
    undoRequested_ = requested;
}

void ParameterBatch::endBatch(const QVariant& description)
{
    batching_ = false;
    if (pending_.isEmpty())
        return;
    // Copied and cleared before the signal, so a slot that adds values fills a new list and leaves
    // the delivered one alone.
    const QList<QPair<int, QVariant> > values = pending_;
    pending_.clear();
    emit ValuesChanged(values);
    if (undoRequested_) {
        undoRequested_ = false;
        emit AddUndoStep(description);
    }
}

void ParameterBatch::cancelBatch()
{
    pending_.clear();
    batching_ = false;
    undoRequested_ = false;
}
