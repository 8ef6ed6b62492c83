#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QStringList>

// Measures and empties the catalog ("db") and render ("cache") folders of
// this and earlier versions of the program, in the background. The catalog
// folders lie below the data root (~/.local/share), the render caches below
// the cache root (~/.cache), each in <company>/<product>/. It never empties
// the running version's catalog, never follows a link, never leaves its
// roots, and reports a purge that failed with the size that is left.
class CachePurger : public QObject
{
    Q_OBJECT

public:
    static constexpr const char* Catalog = "db";
    static constexpr const char* RenderCache = "cache";

    // runningMajorVersion: the version whose catalog is open (7).
    CachePurger(const QString& dataRoot, const QString& cacheRoot, int runningMajorVersion = 7,
                QObject* parent = nullptr);
    ~CachePurger() override;
    // The user's own roots: the generic data and cache folders of the
    // desktop (~/.local/share, ~/.cache).
    static CachePurger* forThisUser(QObject* parent = nullptr);

    void refreshProductList();
    const QStringList& productList() const { return products_; }
    // -1 when not known (yet).
    qint64 usage(const QString& product, const QString& whichFolder) const;
    void calculateUsage();
    void cancelUsageCalculation();
    // False when the folder may not be purged (the open catalog, a link, a
    // folder outside the roots, an unknown product or folder).
    bool purgeCache(const QString& product, const QString& whichFolder);
    bool isPurging() const { return !pendingPurges_.isEmpty(); }
    // Whether purgeCache would take the folder.
    bool canPurge(const QString& product, const QString& whichFolder) const
    {
        QString path;
        return isPurgeable(product, whichFolder, &path);
    }
    QString folderPath(const QString& product, const QString& whichFolder) const;
    QString runningProduct() const;

    static qint64 folderSize(const QString& folder);
    // Renames the folder aside, puts an empty one in its place and deletes
    // the renamed one; false when nothing could be renamed or deleted.
    static bool purgeFolder(const QString& folder);
    // "1,024 bytes", "1.0 KB", ... in the locale.
    static QString sizeText(qint64 bytes, const QLocale& locale);

signals:
    void productListChanged(QStringList productList);
    void usageCalculated(QString product, QString whichFolder, qlonglong usage);
    void purgingChanged(bool purging);
    // A purge that could not be carried out; the folder keeps what is left.
    void purgeFailed(QString product, QString whichFolder);

private:
    bool isPurgeable(const QString& product, const QString& whichFolder, QString* path) const;
    void storeUsage(const QString& product, const QString& whichFolder, qint64 usage);
    int measure(const QString& product, const QString& whichFolder, const QString& path);

    QString dataRoot_;
    QString cacheRoot_;
    int runningMajorVersion_;
    QStringList companies_;
    QStringList products_;
    QHash<QString, QPair<qint64, qint64>> usages_;
    QSet<int> pendingUsage_;
    QMutex resultsLock_;
    QHash<int, qint64> results_;
    QSet<int> pendingPurges_;
};
