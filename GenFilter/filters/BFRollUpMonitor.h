#pragma once

#include <QObject>

// Watches the roll-up panels of the editing window it is parented to. The
// panels and their roll-up state come with the basic edit panels.
class BFRollUpMonitor : public QObject
{
    Q_OBJECT

public:
    explicit BFRollUpMonitor(QObject* parent);
    ~BFRollUpMonitor() override;
};
