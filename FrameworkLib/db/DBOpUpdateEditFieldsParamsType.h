#pragma once

#include "MediaItemPropertyID.h"

#include <QList>
#include <QMetaType>

// The item properties an edit-fields change names.
using DBOpUpdateEditFieldsParamsType = QList<MediaItemPropertyID>;

Q_DECLARE_METATYPE(DBOpUpdateEditFieldsParamsType)
