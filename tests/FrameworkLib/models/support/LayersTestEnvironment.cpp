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
        codec.toJson = [](const QVariant &value, bool) {
            const StrokeList list = value.value<StrokeList>();
            QJsonObject object;
            object.insert(QStringLiteral("inverted"), list.isInverted());
            object.insert(QStringLiteral("strokes"), list.strokes().size());
            return QJsonValue(object);
        };
        codec.fromJson = [](const QJsonValue &json, QVariant *value) {
            if (!json.isObject())
                return false;
            StrokeList list(json.toObject().value(QStringLiteral("inverted")).toBool());
            for (int i = 0; i < json.toObject().value(QStringLiteral("strokes")).toInt(); ++i)
                list.append(StrokeList::Stroke());
            *value = QVariant::fromValue(list);
            return true;
        };
        codec.toBytes = [](const QVariant &value) {
            const StrokeList list = value.value<StrokeList>();
            return QByteArray::number(list.isInverted()) + QByteArray::number(list.strokes().size());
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
