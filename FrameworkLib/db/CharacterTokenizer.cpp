#include "CharacterTokenizer.h"

#include "UnicodeInnerTokenizer.h"

#include <cstring>

namespace {

struct Instance
{
    UnicodeInnerTokenizer inner;
    char character[8];
};

bool isContinuation(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

} // namespace

fts5_tokenizer CharacterTokenizer::functions()
{
    fts5_tokenizer table;
    table.xCreate = &CharacterTokenizer::create;
    table.xDelete = &CharacterTokenizer::destroy;
    table.xTokenize = &CharacterTokenizer::tokenize;
    return table;
}

int CharacterTokenizer::create(void* context, const char** args, int argCount, Fts5Tokenizer** out)
{
    return UnicodeInnerTokenizer::createWrapper<Instance>(context, args, argCount, out);
}

void CharacterTokenizer::destroy(Fts5Tokenizer* tokenizer)
{
    UnicodeInnerTokenizer::destroyWrapper<Instance>(tokenizer);
}

int CharacterTokenizer::tokenize(Fts5Tokenizer* tokenizer, void* ftsContext, int flags, const char* text,
                                 int length, int (*token)(void*, int, const char*, int, int, int))
{
    auto* instance = reinterpret_cast<Instance*>(tokenizer);
    const bool wanted = (flags & FTS5_TOKENIZE_DOCUMENT) || (flags & (FTS5_TOKENIZE_QUERY | FTS5_TOKENIZE_PREFIX));
    if (!wanted || !text || length == 0)
        return SQLITE_DONE;
    if (length < 0)
        return SQLITE_OK;

    char* character = instance->character;
    int size = 0;
    int start = 0;
    auto emit = [&](int end) { return token(ftsContext, 0, character, size, start, end); };
    for (int i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (isContinuation(byte)) {
            if (size >= 4)
                return SQLITE_DONE;
            character[size++] = static_cast<char>(byte);
            continue;
        }
        if (size > 0) {
            const int rc = emit(i);
            if (rc != SQLITE_OK)
                return rc;
        }
        size = 0;
        start = i;
        character[size++] = static_cast<char>(byte);
    }
    if (size > 0)
        return emit(length);
    return SQLITE_OK;
}
