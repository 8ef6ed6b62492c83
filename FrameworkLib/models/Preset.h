#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUuid>

class QAction;

// A named, categorised and described bundle of settings of one family. The
// base holds the identity, the three texts the user sees, the factory flag and
// a checkable action that stands for the preset in menus and action groups;
// the family's own values travel in the "_data" member of the preset's JSON
// object through readData and writeData. Presets are created and owned by
// their PresetManager, which saves its store on every dataChanged.
class Preset : public QObject
{
    Q_OBJECT

public:
    explicit Preset(QObject *parent = nullptr);

    QString presetName() const { return m_name; }
    QString presetCategory() const { return m_category; }
    QString presetDescription() const { return m_description; }
    QUuid uuid() const { return m_uuid; }
    QAction *action() const { return m_action; }
    bool isFactory() const { return m_factory; }

    // Each setter does nothing for a value equal to the current one.
    void setPresetName(const QString &name);
    void setPresetCategory(const QString &category);
    void setPresetDescription(const QString &description);
    void setUuid(const QUuid &uuid);
    void setFactory(bool factory) { m_factory = factory; }

    // "Category ▸ Name", or the name alone without a category.
    QString displayName() const;

    QJsonObject toJson() const;
    // Reads the texts and uuid through the setters, then the family values;
    // missing members give empty texts, a null uuid and an empty "_data".
    void fromJson(const QJsonObject &object);

    // The family's own values; readers never fail: a missing or unacceptable
    // member leaves or restores the field's default.
    virtual void readData(const QJsonObject &data) = 0;
    virtual void writeData(QJsonObject &data) const = 0;

signals:
    void presetNameChanged(const QString &presetName, const QString &oldPresetName);
    void presetCategoryChanged(const QString &presetCategory, const QString &oldPresetCategory);
    void presetDescriptionChanged(const QString &presetDescription, const QString &oldPresetDescription);
    void dataChanged();

private:
    QAction *m_action = nullptr;
    QUuid m_uuid;
    QString m_name;
    QString m_category;
    QString m_description;
    bool m_factory = false;
};

Q_DECLARE_METATYPE(Preset *)

// Menu order: names compared case-insensitively; on equal names a factory
// preset comes before a user preset.
bool presetLessThan(const Preset *a, const Preset *b);
