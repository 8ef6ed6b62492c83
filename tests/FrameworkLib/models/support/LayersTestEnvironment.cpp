// What the layers tests need beyond the shared model environment: a home
// folder of their own for the shared settings file, the stroke-list value
// type for "BRst", and the item handle meta-type.
#include "EditParameterTable.h"
#include "LayersRenderer.h"
#include "MediaItem.h"
#include "MediaParamsServices.h"
#include "SharedSettings.h"
#include "StrokeList.h"

#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class LayersTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        qputenv("HOME", m_home.path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        QStandardPaths::setTestModeEnabled(true);
        SharedSettings::updateFilePath();

        StrokeList::registerMetaType();
        MediaItem::registerMetaType();
        LayersRenderer::registerMetaTypes();

        MediaParamsServices::ValueCodec codec;
        codec.type = qMetaTypeId<StrokeList>();
        codec.defaultValue = QVariant::fromValue(StrokeList());
        // Only what the layer operations change: the inverted flag.
        codec.toJson = [](const QVariant &value, bool) {
            QJsonObject object;
            object.insert(QStringLiteral("inverted"), value.value<StrokeList>() == StrokeList(true));
            return QJsonValue(object);
        };
        codec.fromJson = [](const QJsonValue &json, QVariant *value) {
            if (!json.isObject())
                return false;
            *value = QVariant::fromValue(
                StrokeList(json.toObject().value(QStringLiteral("inverted")).toBool()));
            return true;
        };
        codec.toBytes = [](const QVariant &value) {
            return QByteArray::number(value.value<StrokeList>() == StrokeList(true));
        };
        MediaParamsServices::setStrokeListCodec(codec);
        // Registered again so that "BRst" takes the stroke-list type,
        // whichever environment ran first.
        registerEditParameters();
    }

private:
    QTemporaryDir m_home;
};

::testing::Environment *const g_environment
    = ::testing::AddGlobalTestEnvironment(new LayersTestEnvironment);
} // namespace
