#pragma once

#include "DBQueryProcessor.h"

// Runs the groups that only read, smaller priorities first, equal ones in
// arrival order.
class DBReader : public DBQueryProcessor
{
    Q_OBJECT
public:
    explicit DBReader(std::shared_ptr<DBThread> thread);

    bool queueQueryGroup(const DBQueryGroup& group) override;
    int execQueryGroup(const DBQueryGroup& group) override;

protected slots:
    void onAboutToFinish() override;
};
