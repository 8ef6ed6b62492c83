#pragma once

#include <QString>
#include <QVariant>

// What the registry knows of one edit parameter.
struct ParameterInfo
{
    int type = 0;          // Qt meta-type id of the value
    QVariant defaultValue; // the value of the parameter in an edit that does not hold it
    QString name;          // English name shown in lists and descriptions
};
