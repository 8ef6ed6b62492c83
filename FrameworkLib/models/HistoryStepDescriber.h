#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

class MediaParams;
class MediaParamsHistory;

// The one-line description of an edit-history step: a text given by the
// caller, or for a change of one parameter "name;change;value".
class HistoryStepDescriber
{
public:
    // The display text of a parameter value, as the whole-edit filter gives
    // it ("CGff", "FiMO"); empty when it has none. Unset: the filter in use.
    using ValueDisplayName = std::function<QString(int key, const QVariant &value)>;

    explicit HistoryStepDescriber(ValueDisplayName valueDisplayName = ValueDisplayName());

    // The description of the step about to be committed to an item's history:
    // `change` is a text (taken unchanged) or the key of the changed parameter.
    QString describeChange(const QVariant &change, const MediaParamsHistory &history) const;

    // The step's name: the layer-name and preset texts, else the name the
    // parameter's control shows (ParameterShownNames), else the table
    // below, else the registered name.
    QString parameterDisplayName(int key, const MediaParams &after) const;
    QString valueChangeText(int key, const MediaParams &before, const MediaParams &after) const;
    QString valueText(int key, const MediaParams &after) const;

    // Names that replace the registered names of some parameters.
    static const QMap<int, QString> &parameterDisplayNames();
    static const QSet<int> &presetNameKeys();

private:
    ValueDisplayName m_valueDisplayName;
};
