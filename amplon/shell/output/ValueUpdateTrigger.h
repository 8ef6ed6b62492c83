#pragma once

#include <QMetaType>

namespace amplon {

// Why a size changed, carried by every size signal: the view and the report
// tell the user's own edits from refreshes and re-reads.
struct ValueUpdateTrigger
{
    enum source_type
    {
        UserEdit = 0,
        ControlsRefresh = 1,
        ParametersLoaded = 2,
        ResolutionChange = 3,
        AspectLink = 4,
    };
};

} // namespace amplon

Q_DECLARE_METATYPE(amplon::ValueUpdateTrigger::source_type)
