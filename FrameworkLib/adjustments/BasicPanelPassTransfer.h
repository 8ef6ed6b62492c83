/*
 * Ties the kernel BasicPanelColor_Pass to the parameter record BasicPanelPass_Struct through
 * EasyTransfer, adding no state or behaviour of its own.
 */
#pragma once

#include "EasyTransfer.h"
#include "SharedDefinitions.h"
#include "BasicPanel.cl"

// The basic panel's pixel pass of ":kernels/BasicPanel.cl".
class BasicPanelPassTransfer : public EasyTransfer<BasicPanelPass_Struct>
{
public:
    BasicPanelPassTransfer()
        : EasyTransfer<BasicPanelPass_Struct>(QStringLiteral(":kernels/BasicPanel.cl"),
                                              QStringLiteral("BasicPanelColor_Pass"), 2)
    {
    }
};
