/*
 * Holds one SelectAdjustmentsSettings for the manager's lifetime and filters an edit through it.
 * The object name doubles as the settings group, so the constructor sets it before loading; the
 * destructor writes the choice back to the same group as compact JSON.
 */
#include "PastePreviousManager.h"

#include "MediaParams.h"
#include "SelectAdjustmentsSettings.h"
#include "SharedSettings.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kMaskCategory = 7;

} // namespace

PastePreviousManager::PastePreviousManager(QObject* parent)
    : QObject(parent), settings_(new SelectAdjustmentsSettings(this))
{
    setObjectName(QStringLiteral("PastePreviousManager"));
    loadSettings();
}

PastePreviousManager::~PastePreviousManager()
{
    // The settings object is a child, deleted by the QObject base only after this body, so it can
    // still be read here.
    saveSettings();
}

MediaParams PastePreviousManager::pasteParams(const MediaParams& params) const
{
    return settings_->selectiveCopy(params);
}

void PastePreviousManager::resetToDefaults()
{
    settings_->setBaseAdjustments({});
    settings_->setPerLayer(false);
    settings_->setLayerAdjustments({SelectLayerAdjustments(true, {{kMaskCategory, true}})});
}

void PastePreviousManager::loadSettings()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    const QByteArray stored = settings.value(QStringLiteral("selectAdjustmentsSettings")).toByteArray();
    bool read = false;
    if (!stored.isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(stored, &error);
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            settings_->fromJson(document.object());
            read = document.object().contains(QStringLiteral("layerAdjustments"));
        }
    }
    // Stored text that is empty, malformed, not an object or without "layerAdjustments" ends in
    // the defaults, and so does a choice that is per layer or has no layer entries.
    if (!read || settings_->perLayer() || settings_->layerAdjustments().isEmpty())
        resetToDefaults();
}

void PastePreviousManager::saveSettings()
{
    QJsonObject json;
    settings_->toJson(json);
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("selectAdjustmentsSettings"), QJsonDocument(json).toJson(QJsonDocument::Compact));
}
