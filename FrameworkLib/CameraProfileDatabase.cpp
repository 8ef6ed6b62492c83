/*
 * Keeps camera profiles in one map keyed by case-folded make and model, guarded by m_mutex, and
 * can add to that map during a look-up. profileFor generates a factory profile for an unknown
 * camera only once loadFactoryProfiles has turned that on. The static functions reach a database
 * through an accessor that has a mutex of its own.
 */
#include "CameraProfileDatabase.h"

#include "FactoryCameraProfiles.h"

#include <QMutexLocker>

namespace {

QMutex& accessorMutex()
{
    static QMutex mutex;
    return mutex;
}

CameraProfileDatabase::Accessor& accessorSlot()
{
    static CameraProfileDatabase::Accessor accessor;
    return accessor;
}

} // namespace

CameraProfileDatabase::CameraProfileDatabase() = default;

CameraProfileDatabase::~CameraProfileDatabase() = default;

QString CameraProfileDatabase::keyFor(const QString& make, const QString& model)
{
    // A separator that no make contains keeps ("ab", "c") apart from ("a", "bc").
    return make.toCaseFolded() + QChar(0x1F) + model.toCaseFolded();
}

CameraProfilePtr CameraProfileDatabase::profileFor(const QString& make, const QString& model) const
{
    const QString key = keyFor(make, model);
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_profiles.constFind(key);
        if (found != m_profiles.constEnd() || !m_factoryOnDemand)
            return found != m_profiles.constEnd() ? found.value() : nullptr;
    }
    // Generated with the lock released, so look-ups of other cameras need not wait. Two threads
    // may both get here for the same key.
    CameraProfilePtr made = FactoryCameraProfiles::generate(make, model);
    QMutexLocker lock(&m_mutex);
    // Another thread may have added one meanwhile; it stays.
    return *m_profiles.insert(key, m_profiles.value(key, made));
}

int CameraProfileDatabase::loadFactoryProfiles()
{
    const std::vector<CameraProfilePtr> profiles = FactoryCameraProfiles::generateAll();
    QMutexLocker lock(&m_mutex);
    for (const CameraProfilePtr& profile : profiles)
        for (const CameraProfileData::CameraIdentity& identity : profile->data()->cameraIdentities) {
            const QString key = keyFor(identity.make, identity.model);
            // A missing key and a stored null both read as null, so a camera for which an earlier
            // look-up found nothing can still get a profile here, while one set by addProfile
            // stays.
            if (!m_profiles.value(key))
                m_profiles.insert(key, profile);
        }
    m_factoryOnDemand = true;
    return int(profiles.size());
}

void CameraProfileDatabase::addProfile(CameraProfilePtr profile)
{
    if (!profile || !profile->data())
        return;
    QMutexLocker lock(&m_mutex);
    for (const CameraProfileData::CameraIdentity& identity : profile->data()->cameraIdentities)
        m_profiles.insert(keyFor(identity.make, identity.model), profile);
}

void CameraProfileDatabase::setApplicationDatabaseAccessor(Accessor accessor)
{
    QMutexLocker lock(&accessorMutex());
    accessorSlot() = std::move(accessor);
}

CameraProfileDatabase* CameraProfileDatabase::applicationDatabase()
{
    // The accessor is copied under the lock and called after its release, so one that calls back
    // into these static functions does not deadlock on the mutex.
    Accessor accessor;
    {
        QMutexLocker lock(&accessorMutex());
        accessor = accessorSlot();
    }
    return accessor ? accessor() : nullptr;
}

CameraProfilePtr CameraProfileDatabase::applicationProfileFor(const QString& make, const QString& model)
{
    CameraProfileDatabase* database = applicationDatabase();
    return database ? database->profileFor(make, model) : nullptr;
}
