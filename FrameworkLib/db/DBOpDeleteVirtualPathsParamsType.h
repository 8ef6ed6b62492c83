#pragma once

#include "VirtualPath.h"

// The virtual paths a delete-paths change removes.
using DBOpDeleteVirtualPathsParamsType = VirtualPathList;
