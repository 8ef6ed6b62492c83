/*
 * Looks up SQLite's unicode61 functions, then makes and later deletes the single instance that a
 * wrapping tokenizer hands its text to.
 */
#include "UnicodeInnerTokenizer.h"

bool UnicodeInnerTokenizer::create(void* context, const char** args, int argCount)
{
    auto* api = static_cast<fts5_api*>(context);
    if (!api)
        return false;
    void* userData = nullptr;
    if (api->xFindTokenizer(api, "unicode61", &userData, &functions) != SQLITE_OK)
        return false;
    if (functions.xCreate(userData, args, argCount, &instance) != SQLITE_OK) {
        // destroy() tests this pointer, so after a failed create xDelete is not called.
        instance = nullptr;
        return false;
    }
    return true;
}

void UnicodeInnerTokenizer::destroy()
{
    if (instance)
        functions.xDelete(instance);
    instance = nullptr;
}
