#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

class MediaParams;

// What the settings library needs of the preset browser's scene. The browser
// of the preset user interface implements it; the library runs without one.
class SettingsSceneInterface
{
public:
    virtual ~SettingsSceneInterface() = default;

    virtual void clearSettings() = 0;
    virtual void addSetting(const QString &key, const QString &category, bool recentCategory, bool user,
                            const QString &name, const QString &tooltip) = 0;
    virtual void setSettingFlags(const QString &key, bool favourite, bool user, int filterMode, bool recent) = 0;
    virtual void setSettingData(const QString &key, const QString &role, const QVariant &value) = 0;
    virtual void removeSetting(const QString &key, bool user) = 0;
    virtual void refresh(bool full) = 0;
    virtual void restoreExpandedCategories() = 0;
    virtual void revealSetting(const QString &key) = 0;
    // The keys in display order (category after category).
    virtual QStringList settingKeys() const = 0;
    virtual QString selectedKey() const = 0;
    virtual void clearSelection() = 0;
    // Selects the preset in the browser's list (the preset widget's selection).
    virtual void selectSetting(const QString &key, bool currentChanged) = 0;
    // The edit of the image the browser shows its previews on; null for none.
    virtual const MediaParams *shownItemParams() const = 0;
    // The white point (x, y) of that image from its raw camera profile; saved
    // presets keep it.
    virtual QPointF shownItemWhitePoint() const { return defaultWhitePoint(); }

    // The white point of an image without a raw camera profile.
    static QPointF defaultWhitePoint() { return QPointF(0.3324, 0.3474); }
};
