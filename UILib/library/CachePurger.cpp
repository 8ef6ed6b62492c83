/*
 * Finds which product versions have a catalog or render cache folder on disk, measures those
 * folders and empties them on request, handing both jobs to BackgroundComputation. The product
 * list, the parallel list of company folders and the table of sizes are replaced together, so a
 * product outside the list can be neither measured nor purged. A job is known by its id in a
 * pending set; a finishing callback whose id is gone from the set drops its result. Measuring and
 * purging both end in storeUsage, which records the size and emits it.
 */
#include "CachePurger.h"

#include "BackgroundComputation.h"
#include "ProductFolders.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QCoreApplication>
#include <QTime>

#include <memory>

namespace {

// The first version carries no number: 1 gives "Lumivane X", 7 gives "Lumivane X7".
QString productName(int major)
{
    return major == 1 ? QStringLiteral("Lumivane X") : QStringLiteral("Lumivane X%1").arg(major);
}

// Versions 1 to 5 lie under one company folder, 6 and later under the other.
QString companyFolder(int major)
{
    return major <= 5 ? QStringLiteral("Brackenfold") : QStringLiteral("Lumivane Software");
}

// Compares canonical paths, so links and ".." anywhere in the path are resolved first. A path that
// does not exist has an empty canonical path and is refused. The added slash keeps a sibling such
// as /data/cache2 from passing as lying below /data/cache.
bool isBelow(const QString& path, const QString& root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonicalRoot.isEmpty() && !canonical.isEmpty() && canonical.startsWith(canonicalRoot + QLatin1Char('/'));
}

} // namespace

CachePurger::CachePurger(const QString& dataRoot, const QString& cacheRoot, int runningMajorVersion, QObject* parent)
    : QObject(parent)
    , dataRoot_(dataRoot)
    , cacheRoot_(cacheRoot)
    , runningMajorVersion_(runningMajorVersion)
{
    refreshProductList();
}

CachePurger* CachePurger::forThisUser(QObject* parent)
{
    // The render cache lies beside the catalog in the program's data folder,
    // where the media cache makes it.
    return new CachePurger(userApplicationSupportFolder(), userApplicationSupportFolder(), 7, parent);
}

CachePurger::~CachePurger()
{
    cancelUsageCalculation();
}

QString CachePurger::runningProduct() const
{
    return productName(runningMajorVersion_);
}

QString CachePurger::folderPath(const QString& product, const QString& whichFolder) const
{
    // The index is good for companies_ too, since both lists are filled in step.
    const int index = products_.indexOf(product);
    if (index < 0)
        return QString();
    const QString root = whichFolder == QLatin1String(Catalog) ? dataRoot_ : cacheRoot_;
    return QDir(root).filePath(companies_.at(index) + QLatin1Char('/') + product + QLatin1Char('/') + whichFolder);
}

void CachePurger::refreshProductList()
{
    QStringList companies;
    QStringList products;
    for (int major = 1; major <= runningMajorVersion_; ++major) {
        const QString folder = companyFolder(major) + QLatin1Char('/') + productName(major) + QLatin1Char('/');
        if (QFileInfo::exists(QDir(dataRoot_).filePath(folder + QLatin1String(Catalog)))
            || QFileInfo::exists(QDir(cacheRoot_).filePath(folder + QLatin1String(RenderCache)))) {
            companies << companyFolder(major);
            products << productName(major);
        }
    }
    // With the same products, the known sizes and running measurements stay valid and nothing is
    // emitted.
    if (products == products_)
        return;
    // Measurements still running belong to the old list, so they are dropped before its sizes are.
    cancelUsageCalculation();
    usages_.clear();
    companies_ = companies;
    products_ = products;
    // -1 stands for a size not yet known. The entry itself marks the product as listed, which
    // storeUsage and isPurgeable test.
    for (const QString& product : qAsConst(products_))
        usages_.insert(product, { -1, -1 });
    emit productListChanged(products_);
}

qint64 CachePurger::usage(const QString& product, const QString& whichFolder) const
{
    const auto it = usages_.constFind(product);
    if (it == usages_.constEnd())
        return -1;
    if (whichFolder == QLatin1String(Catalog))
        return it->first;
    if (whichFolder == QLatin1String(RenderCache))
        return it->second;
    return -1;
}

// Returns the id of the job. The caller must have it in pendingUsage_ before the finishing
// callback runs, or the size is thrown away.
int CachePurger::measure(const QString& product, const QString& whichFolder, const QString& path)
{
    return BackgroundComputation::start(
        QStringLiteral("CachePurger::calculateUsage"),
        [this, path](int id) {
            const qint64 size = folderSize(path);
            QMutexLocker locker(&resultsLock_);
            results_.insert(id, size);
        },
        [this, product, whichFolder](int id) {
            qint64 size = 0;
            {
                // Taken out before the pending check, so the size of a cancelled measurement does
                // not stay behind in results_.
                QMutexLocker locker(&resultsLock_);
                size = results_.take(id);
            }
            if (pendingUsage_.remove(id))
                storeUsage(product, whichFolder, size);
        },
        {});
}

void CachePurger::calculateUsage()
{
    // A round still under way is left to finish; a second call does not start the folders again.
    if (!pendingUsage_.isEmpty())
        return;
    for (const QString& product : qAsConst(products_)) {
        for (const char* which : { Catalog, RenderCache }) {
            const QString folder = QLatin1String(which);
            pendingUsage_.insert(measure(product, folder, folderPath(product, folder)));
        }
    }
}

void CachePurger::cancelUsageCalculation()
{
    for (int id : qAsConst(pendingUsage_))
        BackgroundComputation::cancel(id);
    // Emptying the set makes late callbacks drop their sizes and lets calculateUsage start a new
    // round.
    pendingUsage_.clear();
}

void CachePurger::storeUsage(const QString& product, const QString& whichFolder, qint64 usage)
{
    // The product may have left the list while the job ran; its size is then ignored.
    auto it = usages_.find(product);
    if (it == usages_.end())
        return;
    if (whichFolder == QLatin1String(Catalog))
        it->first = usage;
    else
        it->second = usage;
    emit usageCalculated(product, whichFolder, usage);
}

// The names are checked before a path is built from them. A true result promises that path holds
// an existing folder below its root.
bool CachePurger::isPurgeable(const QString& product, const QString& whichFolder, QString* path) const
{
    if (!usages_.contains(product))
        return false;
    if (whichFolder != QLatin1String(Catalog) && whichFolder != QLatin1String(RenderCache))
        return false;
    // The running version's catalog is open.
    if (whichFolder == QLatin1String(Catalog) && product == runningProduct())
        return false;
    *path = folderPath(product, whichFolder);
    const QFileInfo info(*path);
    // A link would hand the purge the files of wherever it points.
    if (info.isSymLink() || !info.isDir())
        return false;
    const QString root = whichFolder == QLatin1String(Catalog) ? dataRoot_ : cacheRoot_;
    // The link test above sees only the last part of the path. This one also catches a product or
    // company folder that is itself a link out of the root.
    return isBelow(*path, root);
}

// True means that the purge was started, not that it succeeded; failure comes later through
// purgeFailed.
bool CachePurger::purgeCache(const QString& product, const QString& whichFolder)
{
    QString path;
    if (!isPurgeable(product, whichFolder, &path))
        return false;
    // Read before the new id is inserted, so overlapping purges emit purgingChanged(true) once,
    // and false only after the last one ends.
    const bool wasIdle = pendingPurges_.isEmpty();
    // Shared by both callbacks, because the flag must outlive this call.
    auto outcome = std::make_shared<bool>(false);
    const int id = BackgroundComputation::start(
        QStringLiteral("CachePurger::purgeCache"), [path, outcome](int) { *outcome = purgeFolder(path); },
        [this, product, whichFolder, path, outcome](int id) {
            if (!pendingPurges_.remove(id))
                return;
            if (pendingPurges_.isEmpty())
                emit purgingChanged(false);
            if (!*outcome)
                emit purgeFailed(product, whichFolder);
            // What is there now, not what should be.
            storeUsage(product, whichFolder, folderSize(path));
        },
        {});
    pendingPurges_.insert(id);
    if (wasIdle)
        emit purgingChanged(true);
    return true;
}

// A missing folder counts as 0, the same as an empty one. Links add nothing, and linked folders
// are not entered.
qint64 CachePurger::folderSize(const QString& folder)
{
    qint64 size = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!info.isSymLink())
            size += info.size();
    }
    return size;
}

bool CachePurger::purgeFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return false;
    QDir parent = info.dir();
    const QString name = info.fileName();
    // The milliseconds run from 0 to 999, so "cache" becomes for example "_purging_cache_250".
    const QString aside = QStringLiteral("_purging_%1_%2").arg(name).arg(QTime::currentTime().msec());
    // A folder of that name is never replaced (a rename would replace an
    // empty one): the cache is then left as it is.
    if (parent.exists(aside) || !parent.rename(name, aside))
        return false;
    // The empty folder is put back before the slow deletion starts, so the usual path is missing
    // only briefly.
    parent.mkdir(name);
    // removeRecursively deletes links, never what they point to.
    return QDir(parent.filePath(aside)).removeRecursively();
}

QString CachePurger::sizeText(qint64 bytes, const QLocale& locale)
{
    const qint64 kb = 1024;
    if (bytes <= kb)
        return QCoreApplication::translate("CachePurgerWidget", "%1 bytes").arg(locale.toString(bytes));
    const char* units[] = { "KB", "MB", "GB" };
    double value = bytes / 1024.0;
    int unit = 0;
    qint64 limit = kb * kb;
    while (unit < 2 && bytes > limit) {
        value /= 1024.0;
        limit *= kb;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(locale.toString(value, 'f', 1), QLatin1String(units[unit]));
}
