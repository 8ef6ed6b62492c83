#pragma once

#include "ColorTable.h"

#include <QMetaType>

#include <memory>

// Shared colour tables travel in kernel argument lists as QVariants of this
// type, registered on first use.
using ColorTablePtr = std::shared_ptr<ColorTable>;
Q_DECLARE_METATYPE(ColorTablePtr)
