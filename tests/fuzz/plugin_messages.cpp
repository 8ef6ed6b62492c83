// Messages of the plug-in channel as a peer could fill a queue slot: the
// input is the slot (padded or cut to its size), read as the record its
// selector names, and checked as the plug-in side checks it.
#include "AnswerMatcher.h"
#include "CallNumber.h"
#include "HostImageDescription.h"
#include "MessageText.h"
#include "PluginMessages.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    alignas(8) unsigned char slot[MessageSlotSize] = {};
    std::memcpy(slot, data, std::min(size, sizeof slot));
    const auto* message = reinterpret_cast<const msgBase*>(slot);
    // A selector no side serves is answered from its number alone.
    answerSelectorOf(messageAs<msgBase>(message).enSelector);
    olderAnswerSelectorOf(messageAs<msgBase>(message).enSelector);
    // As an answer: its call number, and whether a waiting call takes it.
    AnswerMatcher answers;
    answers.gaveUp(1, selGetParametersResponse);
    answers.gaveUp(2, selColorCorrectResponse);
    answers.answersCall(slot, 3, selReadScaledInputPixelsResponse);
    CallNumber::read(slot);
    switch (messageAs<msgBase>(message).enSelector) {
    case selSendOneImage:
    case selReattachImage: {
        const msgSendOneImage image = messageAs<msgSendOneImage>(message);
        const HostImageDescription d = HostImageDescription::fromMessage(image);
        if (d.problem().isEmpty()) {
            HostImageDescription::imageBytes(d.layerArea, d.bytesPerChannel, d.pixelOrganization().totalChannels);
            d.selectionBounds.Intersection(d.layerArea).DivideIntoBlocks(256);
        }
        MessageText::readName(image.profileBufferName);
        break;
    }
    case msgGetParameters::Selector:
        MessageText::readName(messageAs<msgGetParameters>(message).bufferName);
        break;
    case msgSetParameters::Selector:
        MessageText::readName(messageAs<msgSetParameters>(message).bufferName);
        break;
    default:
        break;
    }
    return 0;
}
