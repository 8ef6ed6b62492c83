/*
 * Compares a folder with a list of criterion paths, one rule deciding each pair and another
 * combining the results. The constructor and decode fill paths and folders together: paths keeps
 * order and spelling for matching and encoding, while folders holds the normalized set that equals
 * compares. Code that changes one must change the other.
 */
#include "SVDPaths.h"

#include "FilePathString.h"
#include "SearchValueLetters.h"
#include "SearchValueText.h"

SVDPaths::SVDPaths()
    : SearchValueData(SearchValueType::Paths)
{
}

SVDPaths::SVDPaths(const QStringList& paths, SetMatchMode setMode, StringMatchMode stringMode)
    : SearchValueData(SearchValueType::Paths)
    , paths(paths)
    , setMode(setMode)
    , stringMode(stringMode)
{
    for (const QString& path : paths)
        folders.insert(toFolderPath(path));
}

bool SVDPaths::matchPath(const QString& s, const QString& p, StringMatchMode mode)
{
    // Equality and a leading path name folders, whose identity keeps case;
    // the other modes look for typed text, as a search does, whatever its
    // case.
    switch (mode) {
    case StringMatchMode::Equal: return toFolderPath(s) == toFolderPath(p);
    case StringMatchMode::NotEqual: return toFolderPath(s) != toFolderPath(p);
    case StringMatchMode::Contains: return s.contains(p, Qt::CaseInsensitive);
    case StringMatchMode::NotContains: return !s.contains(p, Qt::CaseInsensitive);
    case StringMatchMode::StartsWith: return s.startsWith(p);
    case StringMatchMode::EndsWith: return toFolderPath(s).endsWith(toFolderPath(p), Qt::CaseInsensitive);
    }
    return false;
}

bool SVDPaths::matches(const QVariant& v) const
{
    static const int folderType = QMetaType::type("FolderString");
    // Id 0 means no type of that name was registered at the first call. An invalid QVariant also
    // reports 0, so without the folderType test it would pass as a folder here.
    if (v.userType() != QMetaType::QString && !(folderType != 0 && v.userType() == folderType))
        return false;
    const QString s = v.toString();
    // With paths "/a" and "/b", StartsWith and the folder "/b/x", All fails at "/a", Any passes at
    // "/b" and None fails there. With no paths, All and None pass and Any fails.
    switch (setMode) {
    case SetMatchMode::All:
        for (const QString& p : paths) {
            if (!matchPath(s, p, stringMode))
                return false;
        }
        return true;
    case SetMatchMode::Any:
        for (const QString& p : paths) {
            if (matchPath(s, p, stringMode))
                return true;
        }
        return false;
    case SetMatchMode::None:
        for (const QString& p : paths) {
            if (matchPath(s, p, stringMode))
                return false;
        }
        return true;
    }
    return false;
}

bool SVDPaths::equals(const SearchValueData& other) const
{
    if (other.type() != SearchValueType::Paths)
        return false;
    const auto& o = static_cast<const SVDPaths&>(other);
    // Comparing sets makes order and repeated paths irrelevant.
    return setMode == o.setMode && stringMode == o.stringMode && folders == o.folders;
}

void SVDPaths::decode(const QStringRef& payload)
{
    paths.clear();
    folders.clear();
    setMode = SetMatchMode::All;
    // The size test comes first, as the checks after it read positions 1 and 3.
    if (payload.size() < 4 || payload.at(1) != QLatin1Char(':') || payload.at(3) != QLatin1Char('/'))
        return;
    setMode = SetMatchMode(SearchValueLetters::setModeFromLetter(payload.at(0)));
    stringMode = StringMatchMode(SearchValueLetters::stringModeFromLetter(payload.at(2)));
    // The paths are split at TAB keeping empty ones: nothing after the header
    // is one empty path.
    for (const QStringRef& part : SearchValueText::split(payload.mid(4), QLatin1Char('\t'))) {
        // Unescaping follows the split, so a TAB it brings back stays inside its path.
        const QString path = SearchValueText::unescape(part);
        paths.append(path);
        folders.insert(toFolderPath(path));
    }
}

QString SVDPaths::encode() const
{
    QStringList texts;
    for (const QString& p : paths)
        texts.append(SearchValueText::escape(p));
    return QString(SearchValueLetters::setModeLetter(int(setMode))) + QLatin1Char(':')
        + SearchValueLetters::stringModeLetter(int(stringMode)) + QLatin1Char('/') + texts.join(QLatin1Char('\t'));
}
