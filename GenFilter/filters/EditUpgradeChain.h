#pragma once

#include "MediaParams.h"
#include "RemoveDefaultAdjustments.h"

// The upgrade of a stored edit from the version date it was written with to
// the current one (20210901). Each step of the filter changes the edit in
// place, and the edit is stamped with the date the step reaches; the final
// step and the clean-up run on every edit. A date between two thresholds
// starts at the first step whose threshold it is below.
//
// Filter is the whole-edit filter, with the public steps UpgradeTo20160610,
// UpgradeTo20170901, UpgradeTo20180901, UpgradeTo20190901,
// UpgradeTo20200901, UpgradeTo20210901 and FinishUpgrade (MediaParams&).
template <typename Filter>
void runEditUpgrade(Filter &filter, MediaParams &params)
{
    struct Step
    {
        unsigned date;
        void (Filter::*run)(MediaParams &);
    };
    const Step steps[] = {
        {20160610u, &Filter::UpgradeTo20160610}, {20170901u, &Filter::UpgradeTo20170901},
        {20180901u, &Filter::UpgradeTo20180901}, {20190901u, &Filter::UpgradeTo20190901},
        {20200901u, &Filter::UpgradeTo20200901}, {20210901u, &Filter::UpgradeTo20210901},
    };
    for (const Step &step : steps) {
        if (params.version() < step.date) {
            (filter.*step.run)(params);
            params.setVersion(step.date);
        }
    }
    filter.FinishUpgrade(params);
    removeDefaultAdjustments(params);
}
