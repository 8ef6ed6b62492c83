#pragma once

#include <QList>
#include <QObject>

#include "MediaItem.h"

// The application's exporter as the host link reaches it: one object owned by
// the application that renders items and writes them out. This build holds no
// export engine, so the base class refuses every run; the export subsystem
// derives from it.
class Exporter : public QObject
{
    Q_OBJECT

public:
    explicit Exporter(QObject* parent = nullptr);
    ~Exporter() override;

    // Starts an export run of the items; forHost sends the results back to the
    // host through the host adapter. False when no run could be started.
    virtual bool exportItems(const QList<MediaItemPtr>& items, bool forHost);

signals:
    void FinishedRendering();
};
