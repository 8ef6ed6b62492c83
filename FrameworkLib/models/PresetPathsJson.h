#pragma once

#include "VirtualPath.h"

#include <QJsonArray>
#include <QJsonValue>

// Catalog paths in preset "_data": an array holding one array of fragment
// texts per path, top level first.
QJsonArray presetPathsJson(const VirtualPathSet &paths);
// Every element that is an array gives one path of the scheme, made of its
// non-empty texts; other elements are skipped.
void readPresetPaths(const QJsonValue &value, VirtualPath::SchemeType scheme, VirtualPathSet &paths);
