// Installs the stand-in value codecs and registers the parameter table once
// for the whole test run.
#include "FakeEditValues.h"

#include "EditParameterTable.h"
#include "MediaParams.h"
#include "MediaParamsServices.h"

#include <QDebug>

#include <QJsonDocument>

#include <gtest/gtest.h>

// Wraps plain text and JSON arrays in two small metatypes, so that code which handles strokes and
// spots as QVariant can run on simple values. A global googletest environment, created during
// static initialization, builds one codec per type, hands both to MediaParamsServices and then
// registers the edit parameters. Googletest runs that set-up before the first test.
QVariant strokes(const QString &text)
{
    return QVariant::fromValue(FakeStrokeList{text});
}

QVariant spots(const QJsonArray &list)
{
    return QVariant::fromValue(FakeSpotFixList{list});
}

void PrintTo(const MediaParams &edit, std::ostream *out)
{
    // The QDebug temporary dies at the end of its statement, which flushes its output into this
    // string before the string is streamed.
    QString text;
    QDebug(&text) << edit;
    *out << text.toStdString();
}

namespace {
class EditTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Without a registered comparator, QVariant does not compare custom types by their
        // content, so equal lists in two variants could count as different.
        QMetaType::registerEqualsComparator<FakeStrokeList>();
        QMetaType::registerEqualsComparator<FakeSpotFixList>();

        MediaParamsServices::ValueCodec strokeCodec;
        strokeCodec.type = qMetaTypeId<FakeStrokeList>();
        strokeCodec.defaultValue = strokes(QString());
        strokeCodec.toJson = [](const QVariant &value, bool) {
            return QJsonValue(value.value<FakeStrokeList>().text);
        };
        strokeCodec.fromJson = [](const QJsonValue &json, QVariant *value) {
            // toString() would turn a number or null into an empty string, so other types are
            // refused first and *value stays untouched.
            if (!json.isString())
                return false;
            *value = strokes(json.toString());
            return true;
        };
        strokeCodec.toBytes = [](const QVariant &value) {
            return value.value<FakeStrokeList>().text.toUtf8();
        };
        MediaParamsServices::setStrokeListCodec(strokeCodec);

        MediaParamsServices::ValueCodec spotCodec;
        spotCodec.type = qMetaTypeId<FakeSpotFixList>();
        spotCodec.defaultValue = spots(QJsonArray());
        spotCodec.toJson = [](const QVariant &value, bool) {
            return QJsonValue(value.value<FakeSpotFixList>().spots);
        };
        spotCodec.fromJson = [](const QJsonValue &json, QVariant *value) {
            if (!json.isArray())
                return false;
            *value = spots(json.toArray());
            return true;
        };
        spotCodec.toBytes = [](const QVariant &value) {
            return QJsonDocument(value.value<FakeSpotFixList>().spots).toJson(QJsonDocument::Compact);
        };
        MediaParamsServices::setSpotFixListCodec(spotCodec);

        registerEditParameters();
    }
};

::testing::Environment *const g_environment
    = ::testing::AddGlobalTestEnvironment(new EditTestEnvironment);
} // namespace
