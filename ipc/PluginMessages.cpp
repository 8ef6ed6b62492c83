#include "PluginMessages.h"

int32_t olderSelectorNumber(int32_t selector)
{
    if (selector >= selPing && selector <= selSendOneImage)
        return selector;
    if (selector >= selOnOK && selector <= selConvertColor)
        return selector - 1;
    if (selector >= selColorCorrect && selector <= selProgressAndAbort)
        return selector - 3;
    return -1;
}
