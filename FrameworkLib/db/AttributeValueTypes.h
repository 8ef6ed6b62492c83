#pragma once

#include <QVector>

// The QMetaType id of the values of each catalog attribute, indexed by
// attribute id minus 1 (22 entries: QString, int or float).
const QVector<int>& attributeValueTypes();
