#pragma once

#include <QString>
#include <QStringList>

// An object that reports its activity to the background-activity report.
class StateQueryable
{
public:
    virtual QString name() const = 0;
    virtual QString state() const = 0;
    virtual QStringList details() const = 0;
    virtual ~StateQueryable() = default;
};
