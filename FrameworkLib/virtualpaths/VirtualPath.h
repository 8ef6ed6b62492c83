#pragma once

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>

class QDebug;

// The name of a node of the keyword tree, the collection tree or the folder
// tree: a scheme, the levels of the path (fragments, root first) and an
// optional data part. Its encoded text ("kywd:||People|family|") is what is
// stored and compared; an ancestor's encoded text begins every descendant's.
// Immutable and explicitly shared, so copies are cheap and may cross threads.
class VirtualPath
{
public:
    enum SchemeType : quint32 {
        UnknownScheme = 0x756E6B6E,    // "unkn"
        KeywordScheme = 0x6B797764,    // "kywd"
        CollectionScheme = 0x636F6C6C, // "coll"
        FolderScheme = 0x666C6472,     // "fldr"
    };

    using Fragments = QStringList;

    // What may follow the last level: nothing, a text, or the text form of a
    // search ("?:/" and the query) that a smart collection carries.
    class Data
    {
    public:
        enum Kind : qint32 { NoData = 0, TextData = 1, QueryData = 2 };

        static Data fromString(const QString& text);
        QString toString() const;
        bool isEmpty() const { return m_kind == NoData || m_value.isEmpty(); }
        // False only for a query shorter than two characters.
        bool isValid() const { return m_valid; }
        Kind kind() const { return m_kind; }
        QString prefix() const { return m_prefix; }
        QString value() const { return m_value; }

    private:
        bool m_valid = true;
        Kind m_kind = NoData;
        QString m_prefix;
        QString m_value;
    };

    VirtualPath();
    // Parses an encoded text; text without a scheme separator gives the null path.
    explicit VirtualPath(const QString& encoded);
    VirtualPath(SchemeType scheme, const Fragments& fragments);
    VirtualPath(SchemeType scheme, const Fragments& fragments, const Data& data);
    VirtualPath(SchemeType scheme, const QString& fragment);
    VirtualPath(const VirtualPath& other);
    VirtualPath& operator=(const VirtualPath& other);
    ~VirtualPath();

    // The path of a folder in the form of toFolderPath ("/Users/none/").
    static VirtualPath parseFolder(const QString& folderPath);
    // The inverse of displayString: levels separated by " > ".
    static VirtualPath fromDisplayString(const QString& displayText, SchemeType scheme);
    // What a user types into a keyword or collection field: paths separated
    // by "," or ";", levels by ">" or "|", each level trimmed; parts without
    // a level give nothing.
    static QSet<VirtualPath> parseList(SchemeType scheme, const QString& text);
    static Fragments sanitizeFragments(SchemeType scheme, const Fragments& fragments);
    static QString schemeString(SchemeType scheme);

    SchemeType schemeType() const;
    Fragments fragments() const;
    Data data() const;
    // The encoded text.
    QString toString() const;
    // A path of a known scheme; false for the null path and unknown schemes.
    bool isValid() const;
    // Nothing was parsed or built.
    bool isNull() const;
    // No scheme, no levels, or an empty query: related to no other path.
    bool isEmpty() const;
    // A smart collection: its data is a query.
    bool isDynamic() const;
    // The folder of a folder path; empty for other schemes.
    QString toFolder() const;
    // The levels joined with " > ", a ">" inside a level written "&#x3e".
    QString displayString() const;

    VirtualPath child(const QString& fragment) const;
    // The path one level up; the null path for a path without levels.
    VirtualPath parent() const;
    bool isAncestorOf(const VirtualPath& other) const;
    // This path moved from below `from` to below `to`, without data; the path
    // itself when it is empty or does not lie at or below `from`.
    VirtualPath rebased(const VirtualPath& from, const VirtualPath& to) const;
    // This path without its data part, when it has at least the levels of
    // `reference`; otherwise the path itself.
    VirtualPath withoutData(const VirtualPath& reference) const;

    bool operator==(const VirtualPath& other) const;
    bool operator!=(const VirtualPath& other) const { return !(*this == other); }
    uint hash() const;

private:
    struct Private;
    explicit VirtualPath(Private* d);
    QExplicitlySharedDataPointer<Private> d;
};

inline uint qHash(const VirtualPath& path, uint seed = 0)
{
    return path.hash() ^ seed;
}

QDebug operator<<(QDebug debug, const VirtualPath& path);

using VirtualPathSet = QSet<VirtualPath>;
using VirtualPathList = QList<VirtualPath>;

// Whether the list holds the path, comparing encoded texts without regard to case.
bool containsIgnoringCase(const VirtualPathList& paths, const VirtualPath& path);
// Removes every element equal to the path without regard to case; answers how many went.
int removeAllIgnoringCase(VirtualPathList& paths, const VirtualPath& path);

Q_DECLARE_METATYPE(VirtualPath)
Q_DECLARE_METATYPE(VirtualPath::SchemeType)
Q_DECLARE_METATYPE(VirtualPathList)

// The two named sets of paths, declared after the path itself.
#include "CollectionPaths.h"
#include "KeywordPaths.h"
