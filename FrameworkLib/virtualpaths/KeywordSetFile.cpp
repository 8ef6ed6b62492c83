/*
 * Converts keyword sets between memory, JSON and indented text, and keeps the sets file on disk.
 * The readers share one path: raw levels pass through cleanLevels, are tested by levelsProblem and
 * become a path in keywordOf. They differ in strictness: the exchange forms fail on the first
 * keyword that cannot be kept, while the sets document logs it and goes on. read and write put
 * file handling around parseSetsDocument and setsDocument, and report through *log and *error. No
 * state is kept between calls.
 */
#include "KeywordSetFile.h"

#include "CheckedSaveFile.h"
#include "OwnFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <functional>
#include <map>
#include <memory>

namespace {

QJsonArray levelsArray(const VirtualPath& keyword)
{
    return QJsonArray::fromStringList(keyword.fragments());
}

// Levels as a keyword keeps them (see VirtualPath::sanitizeFragments), the
// empty ones left out.
QStringList cleanLevels(const QStringList& raw)
{
    QStringList levels = VirtualPath::sanitizeFragments(VirtualPath::KeywordScheme, raw);
    // Dropping an empty level closes the gap, so "Animals", "", "Cat" at this point becomes the
    // two levels Animals and Cat. When nothing is left the list is empty, which the parsers take
    // as no keyword.
    levels.removeAll(QString());
    return levels;
}

// The strings of a JSON array, in order; other values count as empty.
QStringList levelsOf(const QJsonArray& array)
{
    QStringList raw;
    for (const QJsonValue& value : array)
        raw << value.toString();
    return cleanLevels(raw);
}

VirtualPath keywordOf(const QStringList& levels)
{
    return VirtualPath(VirtualPath::KeywordScheme, levels);
}

QString quoted(const QString& level)
{
    // At most 40 characters of a level go into a message, so an overlong level stays readable in
    // the log.
    return QStringLiteral("'%1'").arg(level.left(40));
}

} // namespace

// Stops at the first problem, so one message describes one fault. The limits are inclusive: 64
// levels and 255 characters pass, 65 and 256 do not. Length is counted in UTF-16 code units, so a
// character stored as a surrogate pair counts twice.
QString KeywordSetFile::levelsProblem(const QStringList& levels)
{
    if (levels.size() > MaximumLevels)
        return QStringLiteral("a keyword has more than %1 levels").arg(MaximumLevels);
    for (const QString& level : levels) {
        if (level.size() > MaximumLevelLength)
            return QStringLiteral("the keyword level %1... is longer than %2 characters")
                .arg(quoted(level))
                .arg(MaximumLevelLength);
        for (const QChar c : level) {
            // Tabs and line feeds carry the structure of the outline form, so a level holding one
            // could not be read back from it. The code is padded to four hex digits: a line feed
            // shows as U+000a.
            if (c.category() == QChar::Other_Control)
                return QStringLiteral("the keyword level %1 holds a control character (U+%2)")
                    .arg(quoted(level))
                    .arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

// The name is written as given. parseKeywordSetJson refuses an empty name, so the caller must pass
// a real one for the result to be readable again.
QByteArray KeywordSetFile::keywordsAsJson(const QString& name, const VirtualPathList& keywords)
{
    QJsonArray array;
    for (const VirtualPath& keyword : keywords)
        array.append(levelsArray(keyword));
    QJsonObject object;
    object.insert(QStringLiteral("keywords"), array);
    object.insert(QStringLiteral("name"), name);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Builds a tree of levels, then writes it depth first with one tab per depth. Animals/Cat and
// Animals/Dog give "Animals", "\tCat", "\tDog". A parent gets a line even when it was not in the
// list itself, and parseKeywordSetText will return it as a keyword of its own.
QByteArray KeywordSetFile::keywordsAsText(const VirtualPathList& keywords)
{
    // Levels shared by several keywords are written once; siblings sort by
    // their UTF-16 code units.
    struct Node
    {
        std::map<QString, std::unique_ptr<Node>> children;
    };
    Node root;
    for (const VirtualPath& keyword : keywords) {
        Node* node = &root;
        for (const QString& level : keyword.fragments()) {
            // operator[] leaves a null pointer for a level not seen before, which is filled at
            // once; a later keyword with the same level walks into the existing node.
            std::unique_ptr<Node>& child = node->children[level];
            if (!child)
                child = std::make_unique<Node>();
            node = child.get();
        }
    }
    QByteArray out;
    // A std::function rather than a plain lambda variable, because the body has to call itself by
    // name. It captures itself by reference, so it must not outlive this call.
    const std::function<void(const Node&, int)> write = [&](const Node& node, int depth) {
        for (const auto& entry : node.children) {
            out += QByteArray(depth, '\t') + entry.first.toUtf8() + '\n';
            write(*entry.second, depth + 1);
        }
    };
    write(root, 0);
    return out;
}

bool KeywordSetFile::parseKeywordSetJson(const QByteArray& data, Set* set, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not a keyword set: %1 at %2").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    // A document whose top is an array gives an empty object here, and so fails the name test that
    // follows.
    const QJsonObject object = document.object();
    const QString name = object.value(QStringLiteral("name")).toString();
    if (name.isEmpty()) {
        *error = QStringLiteral("the keyword set has no name");
        return false;
    }
    // The name is held to the same length and control character rules as a single keyword level.
    if (const QString problem = levelsProblem({ name }); !problem.isEmpty()) {
        *error = QStringLiteral("the keyword set's name cannot be used: %1").arg(problem);
        return false;
    }
    VirtualPathList keywords;
    for (const QJsonValue& entry : object.value(QStringLiteral("keywords")).toArray()) {
        // An entry that is no array, or has no levels left after cleaning, is passed over
        // silently; only levels that cannot be kept refuse the whole set.
        if (!entry.isArray())
            continue;
        const QStringList levels = levelsOf(entry.toArray());
        if (levels.isEmpty())
            continue;
        if (const QString problem = levelsProblem(levels); !problem.isEmpty()) {
            *error = problem;
            return false;
        }
        keywords << keywordOf(levels);
    }
    // *set is first touched here, after the last possible failure, so a refused file leaves the
    // caller's set as it was.
    set->name = name;
    set->keywords = keywords;
    return true;
}

// The number of tabs picks how many levels of the previous keyword are kept. After "Animals" and
// "\tCat", the line "\tDog" has its tab at position 0, keeps one level and becomes Animals/Dog.
// *keywords is replaced only on success.
bool KeywordSetFile::parseKeywordSetText(const QStringList& lines, VirtualPathList* keywords, QString* error)
{
    VirtualPathList out;
    QStringList previous;
    int lineNumber = 0;
    for (const QString& line : lines) {
        ++lineNumber;
        // Taken from the raw line, since the depth has to be known whatever cleaning does to the
        // text. Without a tab it is -1 and the line starts a top keyword.
        const int position = line.lastIndexOf(QLatin1Char('\t'));
        const QStringList cleaned = cleanLevels({ line });
        // previous stays unchanged here, so a blank line between a parent and its child does not
        // break the outline. It still counts in lineNumber, which keeps reported numbers in step
        // with the input.
        if (cleaned.isEmpty())
            continue; // a blank line names no keyword
        const QString& text = cleaned.first();
        QStringList levels;
        // With two levels in previous, positions 0 and 1 are accepted; position 2 would need a
        // parent that does not exist, and levels stays empty.
        if (position >= 0 && position < previous.size())
            levels = previous.mid(0, position + 1);
        levels << text;
        if (const QString problem = levelsProblem(levels); !problem.isEmpty()) {
            *error = QStringLiteral("line %1: %2").arg(lineNumber).arg(problem);
            return false;
        }
        out << keywordOf(levels);
        previous = levels;
    }
    *keywords = out;
    return true;
}

QByteArray KeywordSetFile::setsDocument(const QList<Set>& sets)
{
    QJsonArray array;
    for (const Set& set : sets) {
        // parseSetsDocument skips unnamed sets anyway, so they are not written. A named set
        // without keywords is kept, with an empty array.
        if (set.name.isEmpty())
            continue;
        QJsonArray keywords;
        for (const VirtualPath& keyword : set.keywords)
            keywords.append(levelsArray(keyword));
        QJsonObject object;
        object.insert(QStringLiteral("keywords"), keywords);
        object.insert(QStringLiteral("name"), set.name);
        array.append(object);
    }
    QJsonObject root;
    root.insert(QStringLiteral("sets"), array);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Only a broken document as a whole gives false; faults inside it cost a single set or keyword and
// a log line. Sets are appended to *sets, so the caller should start with an empty list.
bool KeywordSetFile::parseSetsDocument(const QByteArray& data, QList<Set>* sets, QStringList* log, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("%1 at %2: %3").arg(int(parseError.error)).arg(parseError.offset)
                     .arg(parseError.errorString());
        return false;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("document does not contain a valid JSON object");
        return false;
    }
    const QJsonObject root = document.object();
    if (!root.contains(QStringLiteral("sets"))) {
        *error = QStringLiteral("document does not contain a 'sets' element");
        return false;
    }
    QSet<QString> seen;
    for (const QJsonValue& element : root.value(QStringLiteral("sets")).toArray()) {
        // An element that is no object turns into an empty one and is logged as a set without a
        // name.
        const QJsonObject object = element.toObject();
        const QString name = object.value(QStringLiteral("name")).toString();
        if (name.isEmpty()) {
            *log << QStringLiteral("set name is empty");
            continue;
        }
        if (seen.contains(name)) {
            *log << QStringLiteral("duplicate set '%1' skipped").arg(name);
            continue;
        }
        // Registered before its keywords are read, so the first set of a name wins even if none of
        // its keywords can be kept. Later ones are dropped, not merged.
        seen.insert(name);
        Set set;
        set.name = name;
        for (const QJsonValue& entry : object.value(QStringLiteral("keywords")).toArray()) {
            if (!entry.isArray()) {
                *log << QStringLiteral("keywords object for '%1' is not an array").arg(name);
                continue;
            }
            const QStringList levels = levelsOf(entry.toArray());
            if (levels.isEmpty())
                continue;
            if (const QString problem = levelsProblem(levels); !problem.isEmpty()) {
                *log << QStringLiteral("keyword of '%1' skipped: %2").arg(name, problem);
                continue;
            }
            set.keywords << keywordOf(levels);
        }
        *sets << set;
    }
    return true;
}

QString KeywordSetFile::filePath(const QString& folder, const QString& name)
{
    // A relative folder is resolved against the current directory, so the result is an absolute
    // path.
    return QDir(folder).absoluteFilePath(name + QStringLiteral(".json"));
}

// On a missing file or a failure *sets is left untouched. Failure to open and failure to parse
// both end in the same step that moves the file aside, with the cause in problem.
bool KeywordSetFile::read(const QString& path, QList<Set>* sets, QStringList* log, QString* error)
{
    if (!QFileInfo::exists(path)) {
        *log << QStringLiteral("file not found");
        return true;
    }
    QFile file(path);
    QString problem;
    QByteArray content;
    // Read only as the user's own regular file, never through a link.
    if (!OwnFile::open(file, QIODevice::ReadOnly, &problem)) {
        problem = QStringLiteral("Could not open file for reading: %1").arg(problem);
    } else {
        content = file.readAll();
        // Closed before parsing, because a file still open here could not be renamed on Windows if
        // parsing fails.
        file.close();
        *log << QStringLiteral("read %1 bytes").arg(content.size());
        QList<Set> parsed;
        if (parseSetsDocument(content, &parsed, log, &problem)) {
            *sets = parsed;
            return true;
        }
    }
    // Kept aside, so the next write does not replace what could still be saved by hand.
    const QString aside = path + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss_zzz"));
    // QFile::rename does not replace an existing file; the milliseconds in the name make a clash
    // unlikely.
    const bool moved = QFile::rename(path, aside);
    *error = moved ? QStringLiteral("%1; the file was moved aside to %2").arg(problem, aside)
                   : QStringLiteral("%1; the file could not be moved aside").arg(problem);
    *log << *error;
    return false;
}

// Order matters: the backup is copied from the old file before the new content is committed over
// it. Trouble with the backup is only logged and does not stop the write.
bool KeywordSetFile::write(const QString& path, const QList<Set>& sets, bool backups, QStringList* log,
                           QString* error)
{
    // A backup is made of the user's own file only, and only the user's own
    // backups are removed: the entries themselves, never what a link names.
    if (backups && QFileInfo::exists(path) && OwnFile::problem(path).isEmpty()) {
        const QFileInfo info(path);
        const QDateTime cutOff = QDateTime::currentDateTime().addDays(-3);
        // Only this file's own backups.
        const QStringList pattern { info.fileName() + QStringLiteral(".*.bak") };
        // For "sets.json" the pattern is "sets.json.*.bak", which passes over backups of other
        // files in the folder and the files that read moved aside.
        for (const QFileInfo& backup : info.dir().entryInfoList(pattern, QDir::Files)) {
            if (backup.lastModified() < cutOff && OwnFile::problem(backup.absoluteFilePath()).isEmpty())
                QFile::remove(backup.absoluteFilePath());
        }
        const QString backup =
            path + QLatin1Char('.') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_HH_mm_ss"))
            + QStringLiteral(".bak");
        // QFile::copy does not overwrite, so a second write within the same second finds the name
        // taken, logs the failure and keeps the earlier backup.
        if (QFile::copy(path, backup))
            *log << QStringLiteral("created backup file %1").arg(backup);
        else
            *log << QStringLiteral("could not copy backup file");
    }
    CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("failed to open %1 for writing: %2").arg(path, file.errorString());
        *log << *error;
        return false;
    }
    const QByteArray content = setsDocument(sets);
    const qint64 written = file.write(content);
    // commit runs only when the full byte count was accepted, so a short write never replaces the
    // previous file.
    if (written != content.size() || !file.commit()) {
        *error = QStringLiteral("failed to write %1: %2").arg(path, file.errorString());
        *log << *error;
        return false;
    }
    // Counts as setsDocument does, leaving out unnamed sets, so the log matches what is in the
    // file.
    int named = 0;
    for (const Set& set : sets)
        named += set.name.isEmpty() ? 0 : 1;
    *log << QStringLiteral("wrote %1 sets (%2 bytes)").arg(named).arg(written);
    return true;
}
