#pragma once

#include "SearchValueData.h"

#include <QStringList>

#include <functional>

// Free text every word of which must occur inside some word of the property
// text (a text, or a list of texts such as the search table's columns),
// without regard to case, or as the catalog's search table finds it where
// the catalog installed its match. Payload: "/", then the text.
class SVDFullText : public SearchValueData
{
public:
    SVDFullText();
    explicit SVDFullText(const QString& text);

    bool isEmpty() const override { return text.isEmpty(); }
    bool matches(const QVariant& v) const override;
    bool equals(const SearchValueData& other) const override;
    void decode(const QStringRef& payload) override;
    QString encode() const override;

    QString text;
    // Quoted runs of words that must occur in order; the words of `text`
    // never fill it, since they are split with quotes left as they are.
    QStringList exactTokens;
    QStringList tokens;

    // Whether the catalog's search table finds every token in an item's
    // search words, a text per column, as its tokenizer cuts and folds them
    // (case and accents). The catalog library installs it at start; without
    // it each token must occur inside some word of the texts, case ignored.
    using CatalogMatch = std::function<bool(const QStringList& columns, const QStringList& tokens)>;
    static void installCatalogMatch(CatalogMatch match);

protected:
    std::unique_ptr<SearchValueData> copy() const override { return std::make_unique<SVDFullText>(*this); }

private:
    void deriveTokens();
};
