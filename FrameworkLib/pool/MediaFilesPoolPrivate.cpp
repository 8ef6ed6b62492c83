/*
 * Keeps three tables in step under one lock: the catalog's count per hash, the records held per
 * hash and path, and a journal of arrivals for hashes a reader asked about. Public methods take
 * the lock and call the Locked helpers, which expect it to be held for writing. Records go in
 * through load and insertLocked, which also note the arrival, and come out through takeLocked,
 * which lowers the count with them. Readers compare the count with the records held to learn
 * whether some are still to be loaded.
 */
#include "MediaFilesPoolPrivate.h"

#include "LogToConsole.h"

void MediaFilesPoolPrivate::setHashes(const QHash<QUuid, int>& counts)
{
    QWriteLocker locker(&m_lock);
    // The counts are replaced as a whole; records already held stay.
    m_counts = counts;
    m_loaded = true;
}

bool MediaFilesPoolPrivate::hashesLoaded() const
{
    QReadLocker locker(&m_lock);
    return m_loaded;
}

void MediaFilesPoolPrivate::load(const MediaFileList& files)
{
    QWriteLocker locker(&m_lock);
    if (!m_loaded)
        return;
    for (const MediaFile& file : files) {
        if (file.hash().isNull())
            continue;
        auto& held = m_files[file.hash()];
        // One record per path: the catalog holding two is worth a line.
        if (held.contains(file.path())) {
            LogToConsole(QStringLiteral("[Warning] MediaFilesPoolPrivate::load: multiple media files with the same "
                                        "hash and filepath: %1")
                             .arg(file.path().toString()));
            continue;
        }
        held.insert(file.path(), file);
        noteArrivalLocked(file);
        // A file the catalog's counts do not know yet (loaded after a change
        // the counts did not see) counts once.
        int& count = m_counts[file.hash()];
        // A count of 3 stays 3 while the first two records load; an unknown hash starts at 0 and
        // becomes 1 with its first record.
        count = std::max(count, held.size());
    }
}

void MediaFilesPoolPrivate::add(const MediaFile& file)
{
    if (file.hash().isNull())
        return;
    QWriteLocker locker(&m_lock);
    if (m_loaded)
        insertLocked(file, true);
}

void MediaFilesPoolPrivate::remove(const MediaFile& file)
{
    if (file.hash().isNull())
        return;
    QWriteLocker locker(&m_lock);
    if (!m_loaded || !m_counts.contains(file.hash()))
        return;
    takeLocked(file.hash(), file.path());
    forgetIfEmptyLocked(file.hash());
}

void MediaFilesPoolPrivate::removeOne(const MediaFile& file)
{
    if (file.hash().isNull())
        return;
    QWriteLocker locker(&m_lock);
    if (!m_loaded || !m_counts.contains(file.hash()))
        return;
    int& count = m_counts[file.hash()];
    // With 3 records held, a count of 4 drops to 3 and a count of 3 stays.
    count = std::max(int(m_files.value(file.hash()).size()), count - 1);
    forgetIfEmptyLocked(file.hash());
}

// The old record is looked up under the hash of the new one, so the content must be the same on
// both sides. Both steps happen under one write lock, and no reader sees the file missing: a count
// of 5 goes to 4 and back to 5.
void MediaFilesPoolPrivate::move(const FilePathString& from, const MediaFile& to)
{
    if (to.hash().isNull())
        return;
    QWriteLocker locker(&m_lock);
    if (!m_loaded || !m_counts.contains(to.hash()))
        return;
    // A move keeps the catalog's count: only an actual record moves.
    if (takeLocked(to.hash(), from))
        insertLocked(to, true);
}

void MediaFilesPoolPrivate::replace(const MediaFile& from, const MediaFile& to)
{
    QWriteLocker locker(&m_lock);
    if (!m_loaded)
        return;
    // The same file with other values: its record changes in its place, and
    // nothing arrives.
    if (!from.hash().isNull() && from.hash() == to.hash() && from.path() == to.path()) {
        const auto files = m_files.find(from.hash());
        if (files != m_files.end() && files->contains(from.path())) {
            files->insert(to.path(), to);
            return;
        }
    }
    if (!from.hash().isNull() && m_counts.contains(from.hash())) {
        // The hash is counted but this record is not held, so there is nothing to replace.
        if (!takeLocked(from.hash(), from.path()))
            return;
        forgetIfEmptyLocked(from.hash());
    }
    if (!to.hash().isNull())
        insertLocked(to, true);
}

MediaFileList MediaFilesPoolPrivate::mediaFiles(const QUuid& hash, bool* incomplete) const
{
    return mediaFilesByPath(hash, incomplete).values();
}

MediaFilesByPath MediaFilesPoolPrivate::mediaFilesByPath(const QUuid& hash, bool* incomplete) const
{
    if (incomplete)
        *incomplete = false;
    QReadLocker locker(&m_lock);
    if (!m_loaded)
        return {};
    // value() answers 0 for an unknown hash without inserting a key, which the read lock would not
    // allow.
    const int count = m_counts.value(hash);
    if (count <= 0)
        return {};
    const MediaFilesByPath held = m_files.value(hash);
    // Two records held of five counted is incomplete.
    if (incomplete)
        *incomplete = held.size() < count;
    return held;
}

bool MediaFilesPoolPrivate::contains(const QUuid& hash) const
{
    QReadLocker locker(&m_lock);
    // A count, not the bare key: a hash whose last file left the catalog is
    // no longer held.
    return m_loaded && m_counts.value(hash) > 0;
}

int MediaFilesPoolPrivate::count(const QUuid& hash) const
{
    QReadLocker locker(&m_lock);
    return m_counts.value(hash);
}

void MediaFilesPoolPrivate::insertLocked(const MediaFile& file, bool counted)
{
    auto& held = m_files[file.hash()];
    // Asked before the insert, which overwrites: a path already held gets the new record but
    // neither a count nor an arrival.
    const bool present = held.contains(file.path());
    held.insert(file.path(), file);
    if (!present)
        noteArrivalLocked(file);
    if (counted && !present)
        ++m_counts[file.hash()];
}

void MediaFilesPoolPrivate::noteArrivalLocked(const MediaFile& file)
{
    const auto journal = m_journals.find(file.hash());
    if (journal == m_journals.end())
        return;
    journal->paths << file.path();
    // Paths that left are dropped once they are as many as those held: the
    // journal stays in proportion to the group, and a reader of the new
    // epoch reads the group once again.
    const auto held = m_files.constFind(file.hash());
    // Both callers insert the record first, so the size includes the new path. With 10 held, the
    // journal is rebuilt when it reaches 37 paths.
    const int size = held == m_files.constEnd() ? 0 : held->size();
    if (journal->paths.size() <= 2 * size + 16)
        return;
    journal->paths.clear();
    for (auto it = held->cbegin(); it != held->cend(); ++it)
        journal->paths << it.key();
    // The new number makes positions in the old journal void. The counter is shared by all hashes,
    // so a journal dropped and made again does not repeat an epoch.
    journal->epoch = ++m_epochs;
}

HashArrivals MediaFilesPoolPrivate::arrivals(const QUuid& hash, quint64 epoch, int from)
{
    HashArrivals answer;
    // A write lock although this is a question: the first one for a hash creates its journal.
    QWriteLocker locker(&m_lock);
    const auto held = m_files.constFind(hash);
    if (!m_loaded || held == m_files.constEnd())
        return answer;
    auto journal = m_journals.find(hash);
    if (journal == m_journals.end()) {
        journal = m_journals.insert(hash, Journal());
        journal->epoch = ++m_epochs;
        for (auto it = held->cbegin(); it != held->cend(); ++it)
            journal->paths << it.key();
    }
    answer.epoch = journal->epoch;
    answer.end = journal->paths.size();
    // With 5 paths in the journal, position 3 gets the last two and position 5 gets none. Epochs
    // start at 1, so a new reader passing 0 gets the whole journal.
    const bool since = epoch == journal->epoch && from >= 0 && from <= answer.end;
    answer.paths = since ? journal->paths.mid(from) : journal->paths;
    return answer;
}

bool MediaFilesPoolPrivate::takeLocked(const QUuid& hash, const FilePathString& path)
{
    // False leaves the count as it was; move and replace then insert nothing.
    auto files = m_files.find(hash);
    if (files == m_files.end() || !files->remove(path))
        return false;
    int& count = m_counts[hash];
    count = std::max(0, count - 1);
    // The journal goes with the last record; if files of the hash come back, readers find another
    // epoch and start again.
    if (files->isEmpty()) {
        m_files.erase(files);
        m_journals.remove(hash);
    }
    return true;
}

void MediaFilesPoolPrivate::forgetIfEmptyLocked(const QUuid& hash)
{
    if (m_counts.value(hash) <= 0 && !m_files.contains(hash))
        m_counts.remove(hash);
}
