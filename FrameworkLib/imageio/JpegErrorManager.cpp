/*
 * Routes libjpeg's error callbacks into C++: errors store their text and throw, while tolerated
 * warnings are counted. The static callbacks receive just the libjpeg object and find their
 * manager through its err pointer, which attach() sets.
 */
#include "JpegErrorManager.h"

#include "libjpegException.h"

#include <jerror.h>

JpegErrorManager::JpegErrorManager()
{
    // Fills in the whole handler table, so the replacements below must come after it.
    jpeg_std_error(&link_.manager);
    link_.manager.error_exit = &JpegErrorManager::errorExit;
    link_.manager.emit_message = &JpegErrorManager::emitMessage;
    link_.manager.output_message = &JpegErrorManager::outputMessage;
    link_.owner = this;
}

jpeg_error_mgr* JpegErrorManager::attach(j_common_ptr object)
{
    object->err = &link_.manager;
    return &link_.manager;
}

JpegErrorManager* JpegErrorManager::owner(j_common_ptr object)
{
    // The cast works because manager is Link's first member and shares its address; keep it first.
    return reinterpret_cast<Link*>(object->err)->owner;
}

void JpegErrorManager::keepMessage(j_common_ptr object)
{
    char text[JMSG_LENGTH_MAX] = {};
    link_.manager.format_message(object, text);
    message_ = QString::fromLocal8Bit(text);
}

void JpegErrorManager::errorExit(j_common_ptr object)
{
    // The text is formatted before throwing, while the libjpeg object still holds the error's code
    // and parameters.
    owner(object)->keepMessage(object);
    throw libjpegException();
}

void JpegErrorManager::emitMessage(j_common_ptr object, int level)
{
    if (level >= 0)
        return;  // trace output
    JpegErrorManager* self = owner(object);
    const int code = object->err->msg_code;
    if ((code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) && self->endOfDataIsError_) {
        self->keepMessage(object);
        throw libjpegException();
    }
    if (self->warnings_++ == 0)
        self->keepMessage(object);
    object->err->num_warnings++;
}

void JpegErrorManager::outputMessage(j_common_ptr)
{
}
