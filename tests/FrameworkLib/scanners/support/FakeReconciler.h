#pragma once

#include "ReconcileRequest.h"

#include <QList>
#include <QObject>

// Stands in for the file reconciler: keeps what is submitted and announces
// finished requests when told.
class FakeReconciler : public QObject
{
    Q_OBJECT

public:
    void reconcile(const ReconcileRequest& request) { submitted << request; }
    void finish(const ReconcileRequest& request) { emit reconciled(request); }

    QList<ReconcileRequest> submitted;

signals:
    void reconciled(ReconcileRequest req);
};
