/*
 * Maps selectors from the main to the older numbering and finds the answer owed to a request; the
 * older lookup goes through the main table and back.
 */
#include "PluginMessages.h"

#include <cstdint>

int32_t olderSelectorNumber(int32_t selector)
{
    if (selector >= selPing && selector <= selSendOneImage)
        return selector;
    // Main selector 4 has no older number, so 5 to 31 move down by one.
    if (selector >= selOnOK && selector <= selConvertColor)
        return selector - 1;
    // 32 and 33 have no older number either, so 34 to 36 become 31 to 33.
    if (selector >= selColorCorrect && selector <= selProgressAndAbort)
        return selector - 3;
    return -1;
}

int32_t answerSelectorOf(int32_t request)
{
    switch (request)
    {
    case selPing:
    case selSetParameters:
    case selGetParameters:
    case selGetParametersSize:
    case selReadScaledInputPixels:
    case selReadScaledMaskPixels:
    case selGetNewLayerParameters:
    case selConvertByteImageColorSpace:
    case selColorCorrect:
        return request + 1;
    case selPickColor:
    case selConvertColor:
        return request;
    default:
        // The selector is the peer's: the last number has no answer after it.
        return request > selProgressAndAbort && request < INT32_MAX ? request + 1 : -1;
    }
}

int32_t olderAnswerSelectorOf(int32_t request)
{
    // Back to the main numbering, whose table knows the kinds.
    int32_t main = -1;
    // Older 31 is main 34, whose answer 35 is older 32; older 3 is one-way and gives -1.
    if (request >= selPing && request <= olderSelectorNumber(selSendOneImage))
        main = request;
    else if (request >= olderSelectorNumber(selOnOK) && request <= olderSelectorNumber(selConvertColor))
        main = request + 1;
    else if (request >= olderSelectorNumber(selColorCorrect) && request <= olderSelectorNumber(selProgressAndAbort))
        main = request + 3;
    else if (request > olderSelectorNumber(selProgressAndAbort))
        return request < INT32_MAX ? request + 1 : -1;
    return main < 0 ? -1 : olderSelectorNumber(answerSelectorOf(main));
}
