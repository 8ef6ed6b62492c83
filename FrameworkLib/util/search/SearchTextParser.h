#pragma once

#include "MediaItemPropertyID.h"
#include "SearchValue.h"
#include "VirtualPath.h"

#include <QHash>
#include <QString>
#include <QStringList>

// What the user types in the library's search field, split into plain
// words, quoted phrases and the property criteria the text names: an ISO
// number, an f-stop, an exposure time, a contact e-mail address and words
// that read as folder paths. Built and parsed once, then only read; every
// text is accepted, and what matches no rule stays among the words. The
// time taken grows linearly with the text.
class SearchTextParser
{
public:
    enum Option { NoProperties = 1, NoExactTokens = 2 };

    SearchTextParser() = default;
    explicit SearchTextParser(const QString& text, int options = 0);

    QString text() const { return m_text; }
    int options() const { return m_options; }
    // The remaining words, lower-case, in text order.
    const QStringList& tokens() const { return m_tokens; }
    // The quoted phrases, lower-case, without their outer quotes.
    const QStringList& exactTokens() const { return m_exactTokens; }
    const QHash<MediaItemPropertyID, SearchValue>& properties() const { return m_properties; }
    // The keyword paths a found item must also be filed under (the
    // browser's keyword filter); they travel with the text, not in it.
    const VirtualPathSet& keywords() const { return m_keywords; }
    void setKeywords(const VirtualPathSet& keywords) { m_keywords = keywords; }

    // Each returns the text without what it found; a value comes with
    // *found true only.
    static QString extractExactTokens(const QString& text, QStringList* exactTokens);
    static QString extractISO(const QString& text, SearchValue* value, bool* found);
    static QString extractFStop(const QString& text, SearchValue* value, bool* found);
    static QString extractExposureTime(const QString& text, SearchValue* value, bool* found);
    static QString extractContactEmail(const QString& text, SearchValue* value, bool* found);
    static QString extractPath(const QString& text, SearchValue* value, bool* found);
    // A word that reads as a folder path: "a/b" is one, "26/8/2016" is not.
    static bool isPathFragment(const QString& word);

private:
    void parse();

    QString m_text;
    int m_options = 0;
    QStringList m_tokens;
    QStringList m_exactTokens;
    QHash<MediaItemPropertyID, SearchValue> m_properties;
    VirtualPathSet m_keywords;
};
