#pragma once

#include "DBOp.h"

// A change the catalog has no way to write (a kind it does not know, or one
// that lacks what it needs): it reports at once, with a log line, that the
// change failed, so that whoever follows it hears so and keeps its items.
class DBOpUnwritableChange : public DBOp
{
    Q_OBJECT
public:
    DBOpUnwritableChange(int kind, const MediaList& items, const QString& reason, QObject* parent = nullptr);

    void start() override;
    MediaList mediaItems() const override { return m_started ? MediaList() : m_items; }
    MediaList failedMediaItems() const override { return m_started ? m_items : MediaList(); }
    bool hasFailed() const override { return m_started; }

    int kind() const { return m_kind; }

private:
    int m_kind;
    MediaList m_items;
    QString m_reason;
    bool m_started = false;
};
