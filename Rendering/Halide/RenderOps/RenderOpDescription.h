#pragma once

#include "ValueNode.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>

// What an operation type takes and gives: one default value per input and per
// output, in index order; each default shows the kind of its value.
struct RenderOpDescription
{
    QString name;
    QList<std::shared_ptr<ValueNode>> inputs;
    QList<std::shared_ptr<ValueNode>> outputs;
};

// The descriptions of the operation types by type id, built at static
// initialisation and read-only afterwards. Value operations have no entry.
extern QMap<int, RenderOpDescription> const renderOpDescriptions;
