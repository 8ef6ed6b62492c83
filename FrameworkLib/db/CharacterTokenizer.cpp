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

// The bytes of the UTF-8 character a lead byte starts (1 for a byte that
// starts none).
int characterBytes(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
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

int CharacterTokenizer::tokenize(Fts5Tokenizer* tokenizer, void* ftsContext, int /*flags*/, const char* text,
                                 int length, int (*token)(void*, int, const char*, int, int, int))
{
    auto* instance = reinterpret_cast<Instance*>(tokenizer);
    // Every mode cuts a text alike. An empty text has no tokens; SQLITE_DONE
    // here would fail the row's insert.
    if (!text || length <= 0)
        return SQLITE_OK;

    char* character = instance->character;
    int size = 0;
    int wanted = 0;
    int start = 0;
    int end = 0;
    for (int i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (isContinuation(byte)) {
            // Past the bytes its lead byte gives the character, or before any
            // lead byte, a continuation byte belongs to no character: left out.
            if (size > 0 && size < wanted) {
                character[size++] = static_cast<char>(byte);
                end = i + 1;
            }
            continue;
        }
        if (size > 0) {
            const int rc = token(ftsContext, 0, character, size, start, end);
            if (rc != SQLITE_OK)
                return rc;
        }
        size = 0;
        // FTS5 cannot keep a NUL term (its index reads as damaged after
        // one): a NUL byte, like unicode61's, is no token.
        if (byte == 0)
            continue;
        start = i;
        end = i + 1;
        wanted = characterBytes(byte);
        character[size++] = static_cast<char>(byte);
    }
    if (size > 0)
        return token(ftsContext, 0, character, size, start, end);
    return SQLITE_OK;
}
