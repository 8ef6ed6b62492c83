#include "SynonymTokenizer.h"

#include "FullCaseFolding.h"
#include "UnicodeInnerTokenizer.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

const int kWordCharacters = SynonymTokenizer::kWordCharacters;

struct Instance
{
    UnicodeInnerTokenizer inner;
    // Room for the longest enclosed term (four bytes a character); grows
    // only for bytes that are no UTF-8, which unicode61 never hands on.
    std::vector<char> buffer = std::vector<char>(4 * kWordCharacters + 2);
    // A word whose characters fold into several ("straße" into "strasse").
    std::string folded;
};

struct TokenContext
{
    void* ftsContext;
    int (*token)(void*, int, const char*, int, int, int);
    int flags;
    std::vector<char>* buffer;
    std::string* folded;
};

bool isContinuation(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

int characterCount(const char* text, int size)
{
    int count = 0;
    for (int i = 0; i < size; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[i])))
            ++count;
    }
    return count;
}

// The bytes of a text's first `characters` characters.
int bytesOfCharacters(const char* text, int size, int characters)
{
    int seen = 0;
    for (int i = 0; i < size; ++i) {
        if (isContinuation(static_cast<unsigned char>(text[i])))
            continue;
        if (seen == characters)
            return i;
        ++seen;
    }
    return size;
}

int enclosed(TokenContext& ctx, const char* word, int size, int start, int end)
{
    std::vector<char>& buffer = *ctx.buffer;
    if (buffer.size() < static_cast<std::size_t>(size) + 2)
        buffer.resize(static_cast<std::size_t>(size) + 2);
    buffer[0] = '_';
    std::copy(word, word + size, buffer.begin() + 1);
    buffer[static_cast<std::size_t>(size) + 1] = '_';
    return ctx.token(ctx.ftsContext, 0, buffer.data(), size + 2, start, end);
}

// A query term cut as the document's terms are, so that a longer text than
// was indexed still finds what was.
int onQueryWord(TokenContext& ctx, const char* word, int size, int start, int end)
{
    const bool prefix = (ctx.flags & FTS5_TOKENIZE_PREFIX) != 0;
    if (!prefix && size >= 2 && word[0] == '_' && word[size - 1] == '_') {
        const int kept = bytesOfCharacters(word + 1, size - 2, kWordCharacters);
        if (kept < size - 2)
            return enclosed(ctx, word + 1, kept, start, end);
        return ctx.token(ctx.ftsContext, 0, word, size, start, end);
    }
    return ctx.token(ctx.ftsContext, 0, word, bytesOfCharacters(word, size, kWordCharacters), start, end);
}

int onWord(void* context, int /*flags*/, const char* word, int size, int start, int end)
{
    auto& ctx = *static_cast<TokenContext*>(context);
    // unicode61 folds one character to one; the rest of Unicode's case
    // folding happens here, for documents and queries alike.
    if (FullCaseFolding::foldUtf8(word, size, *ctx.folded)) {
        word = ctx.folded->data();
        size = int(ctx.folded->size());
    }
    if (ctx.flags & FTS5_TOKENIZE_QUERY)
        return onQueryWord(ctx, word, size, start, end);
    if (!(ctx.flags & FTS5_TOKENIZE_DOCUMENT))
        return ctx.token(ctx.ftsContext, 0, word, size, start, end);

    // A word of no more bytes than the limit has no more characters either:
    // it is kept whole, and each tail runs to its end, with no counting.
    if (size <= kWordCharacters) {
        int rc = enclosed(ctx, word, size, start, end);
        for (int i = 0; rc == SQLITE_OK && i < size; ++i) {
            if (!isContinuation(static_cast<unsigned char>(word[i])))
                rc = ctx.token(ctx.ftsContext, FTS5_TOKEN_COLOCATED, word + i, size - i, start, end);
        }
        return rc;
    }

    int rc = enclosed(ctx, word, bytesOfCharacters(word, size, kWordCharacters), start, end);
    // Tails start at a word's first and last characters only, so that a long
    // word costs no more than one of twice the limit.
    const int characters = characterCount(word, size);
    int character = 0;
    for (int i = 0; rc == SQLITE_OK && i < size; ++i) {
        if (isContinuation(static_cast<unsigned char>(word[i])))
            continue;
        if (character < kWordCharacters || character >= characters - kWordCharacters) {
            const int tail = bytesOfCharacters(word + i, size - i, kWordCharacters);
            rc = ctx.token(ctx.ftsContext, FTS5_TOKEN_COLOCATED, word + i, tail, start, end);
        }
        ++character;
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
    TokenContext context { ftsContext, token, flags, &instance->buffer, &instance->folded };
    return instance->inner.functions.xTokenize(instance->inner.instance, &context, flags, text, length, &onWord);
}
