#include "SynonymTokenizer.h"

#include "UnicodeInnerTokenizer.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

struct Instance
{
    UnicodeInnerTokenizer inner;
    // Room for "_word_"; grows for longer words, so tokenizing allocates only
    // when a longer word than any before comes along.
    std::vector<char> buffer = std::vector<char>(10000);
};

struct TokenContext
{
    void* ftsContext;
    int (*token)(void*, int, const char*, int, int, int);
    bool isDocument;
    std::vector<char>* buffer;
};

bool isContinuation(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

int onWord(void* context, int /*flags*/, const char* word, int size, int start, int end)
{
    auto* ctx = static_cast<TokenContext*>(context);
    if (!ctx->isDocument)
        return ctx->token(ctx->ftsContext, 0, word, size, start, end);

    std::vector<char>& buffer = *ctx->buffer;
    if (buffer.size() < static_cast<std::size_t>(size) + 2)
        buffer.resize(static_cast<std::size_t>(size) + 2);
    buffer[0] = '_';
    std::copy(word, word + size, buffer.begin() + 1);
    buffer[static_cast<std::size_t>(size) + 1] = '_';
    int rc = ctx->token(ctx->ftsContext, 0, buffer.data(), size + 2, start, end);
    for (int i = 0; rc == SQLITE_OK && i < size; ++i) {
        if (isContinuation(static_cast<unsigned char>(word[i])))
            continue;
        rc = ctx->token(ctx->ftsContext, FTS5_TOKEN_COLOCATED, word + i, size - i, start, end);
    }
    return rc;
}

} // namespace

fts5_tokenizer SynonymTokenizer::functions()
{
    fts5_tokenizer table;
    table.xCreate = &SynonymTokenizer::create;
    table.xDelete = &SynonymTokenizer::destroy;
    table.xTokenize = &SynonymTokenizer::tokenize;
    return table;
}

int SynonymTokenizer::create(void* context, const char** args, int argCount, Fts5Tokenizer** out)
{
    return UnicodeInnerTokenizer::createWrapper<Instance>(context, args, argCount, out);
}

void SynonymTokenizer::destroy(Fts5Tokenizer* tokenizer)
{
    UnicodeInnerTokenizer::destroyWrapper<Instance>(tokenizer);
}

int SynonymTokenizer::tokenize(Fts5Tokenizer* tokenizer, void* ftsContext, int flags, const char* text, int length,
                               int (*token)(void*, int, const char*, int, int, int))
{
    auto* instance = reinterpret_cast<Instance*>(tokenizer);
    TokenContext context { ftsContext, token, (flags & FTS5_TOKENIZE_DOCUMENT) != 0, &instance->buffer };
    return instance->inner.functions.xTokenize(instance->inner.instance, &context, flags, text, length, &onWord);
}
