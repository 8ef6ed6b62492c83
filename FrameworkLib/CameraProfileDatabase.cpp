#include "CameraProfileDatabase.h"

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
    QMutexLocker lock(&m_mutex);
    return m_profiles.value(keyFor(make, model));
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
