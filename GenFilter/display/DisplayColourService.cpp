/*
 * Holds the conversion from sRGB into the profile of the screen under the window. An update picks
 * the screen, asks the sources in turn and compares the digest of the bytes found with the stored
 * one. When they differ, profile, transform, digest and source name are replaced together under
 * m_mutex, and the signal follows once the lock is gone. Readers hold the same mutex just long
 * enough to copy a value. An empty digest stands for sRGB.
 */
#include "DisplayColourService.h"

#include "ColorProfileWrapper.h"
#include "ColordProfileSource.h"
#include "LogToConsole.h"
#include "PixelOrganization.h"
#include "X11ProfileSource.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QScreen>
#include <QWidget>

namespace {

std::vector<std::unique_ptr<DisplayProfileSource>> programSources()
{
    std::vector<std::unique_ptr<DisplayProfileSource>> sources;
    sources.push_back(std::make_unique<ColordProfileSource>());
    sources.push_back(std::make_unique<X11ProfileSource>());
    return sources;
}

// Null both for bytes that fail the ICC check and for a profile that cannot be opened, so the
// caller can treat them alike and ask the next source.
ColorManager::ColorProfilePtr openProfile(const QByteArray& bytes)
{
    auto data = std::make_shared<PixelOrganization::ProfileData>(bytes.cbegin(), bytes.cend());
    if (!ColorManager::isValidIccData(data))
        return {};
    PixelOrganization organization;
    organization.SetEmbeddedProfile(data);
    ColorManager::ColorProfilePtr profile = ColorManager::instance().profileFor(organization);
    return profile && profile->hasProfile() ? profile : ColorManager::ColorProfilePtr();
}

// A centre that lies in a gap between monitors or off the desktop belongs to no screen; the
// primary one stands in.
QScreen* screenUnder(const QRect& frame)
{
    const QPoint centre((frame.left() + frame.right()) / 2, (frame.top() + frame.bottom()) / 2);
    QScreen* screen = QGuiApplication::screenAt(centre);
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

DisplayColourService::DisplayColourService(QObject* parent)
    : DisplayColourService(programSources(), parent)
{
}

// The start state is sRGB with an empty digest, so a first look that finds no profile equals it
// and announces nothing.
DisplayColourService::DisplayColourService(std::vector<std::unique_ptr<DisplayProfileSource>> sources,
                                           QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_profile(ColorManager::sRGBProfile())
    , m_sourceName(QStringLiteral("sRGB"))
{
}

DisplayColourService::~DisplayColourService() = default;

void DisplayColourService::update(const QWidget* window)
{
    if (window)
        updateForFrame(window->frameGeometry());
}

void DisplayColourService::updateIfScreenChanged(const QWidget* window)
{
    // m_lastScreen is null before the first look and again once its screen is gone, so in both
    // cases a window over a screen is looked at anew.
    if (window && screenUnder(window->frameGeometry()) != m_lastScreen)
        update(window);
}

void DisplayColourService::updateForFrame(const QRect& frame)
{
    QScreen* screen = screenUnder(frame);
    m_lastScreen = screen;
    // -1 when there is no screen at all; the X11 source turns that down.
    const int index = QGuiApplication::screens().indexOf(screen);
    QByteArray bytes;
    ColorManager::ColorProfilePtr profile;
    QString from = QStringLiteral("sRGB");
    for (const auto& source : m_sources) {
        bytes = source->profileFor(screen, index);
        if (bytes.isEmpty())
            continue;
        profile = openProfile(bytes);
        if (profile) {
            from = source->name();
            break;
        }
        LogToConsole(QStringLiteral("[Warning] - DisplayColourService: the %1 profile of screen %2 does not open")
                         .arg(source->name())
                         .arg(index));
        // Without this, a profile from the last source that failed to open would still give a
        // digest, and the display would no longer count as sRGB.
        bytes.clear();
    }
    const QByteArray digest = bytes.isEmpty() ? QByteArray()
                                              : QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    int generation = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (digest == m_digest)
            return;
        m_digest = digest;
        m_profile = profile ? profile : ColorManager::sRGBProfile();
        m_sourceName = from;
        m_transform = profile ? ColorManager::instance().getColorTransformSameFormat(
                                    ColorManager::sRGBProfile(), profile, 1, 255, false, 0, true)
                              : ColorManager::ColorTransformPtr();
        // The digest is set all the same, so isSRGB() answers false here although
        // convertedForDisplay() hands images back as they are.
        if (profile && !m_transform)
            LogToConsole(QStringLiteral("[Warning] - DisplayColourService: no conversion into the %1 profile of "
                                        "screen %2; images are shown unconverted")
                             .arg(from)
                             .arg(index));
        generation = ++m_generation;
    }
    // Emitted outside the lock's block: a directly connected slot may call the getters, and
    // locking this non-recursive mutex twice in one thread would deadlock.
    emit displayProfileChanged(generation);
}

bool DisplayColourService::isSRGB() const
{
    QMutexLocker lock(&m_mutex);
    return m_digest.isEmpty();
}

int DisplayColourService::generation() const
{
    QMutexLocker lock(&m_mutex);
    return m_generation;
}

QByteArray DisplayColourService::digest() const
{
    QMutexLocker lock(&m_mutex);
    return m_digest;
}

QString DisplayColourService::sourceName() const
{
    QMutexLocker lock(&m_mutex);
    return m_sourceName;
}

ColorManager::ColorProfilePtr DisplayColourService::profile() const
{
    QMutexLocker lock(&m_mutex);
    return m_profile;
}

QImage DisplayColourService::convertedForDisplay(const QImage& srgb) const
{
    ColorManager::ColorTransformPtr transform;
    {
        QMutexLocker lock(&m_mutex);
        // Only the pointer is taken under the lock. The long conversion below holds up neither an
        // update nor other readers.
        transform = m_transform;
    }
    if (!transform || srgb.isNull())
        return srgb;
    const QImage in = srgb.convertToFormat(QImage::Format_RGB888);
    QImage out(in.size(), QImage::Format_RGB888);
    for (int y = 0; y < in.height(); ++y)
        ColorManager::doTransform(transform, in.constScanLine(y), out.scanLine(y), in.width());
    if (!srgb.hasAlphaChannel())
        return out.convertToFormat(QImage::Format_RGB32);
    // The colours change, the coverage does not.
    QImage withAlpha = out.convertToFormat(QImage::Format_ARGB32);
    // RGB888 has no alpha, so the coverage is taken from the source image and put back.
    withAlpha.setAlphaChannel(srgb.convertToFormat(QImage::Format_Alpha8));
    return withAlpha;
}
