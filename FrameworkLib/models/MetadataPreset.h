/*
 * Declares a preset whose values are read through plain getters, changed through setters that
 * signal real changes, and exchanged with storage as JSON through two overrides.
 */
#pragma once

#include "Preset.h"
#include "VirtualPath.h"

#include <QSet>

// Descriptive metadata applied to images in one step: copyright, the
// creator's contact details, title and caption, keyword and collection
// paths to add, and settings-library keys of edit presets to apply.
class MetadataPreset : public Preset
{
    Q_OBJECT

public:
    explicit MetadataPreset(QObject *parent = nullptr);

    // The getters return references into the preset: they show later changes and end with the
    // object, so copy a value that must outlive it.
    const QString &copyright() const { return m_copyright; }
    const QString &creatorName() const { return m_creatorName; }
    const QString &address() const { return m_address; }
    const QString &email() const { return m_email; }
    const QString &title() const { return m_title; }
    const QString &caption() const { return m_caption; }
    const QSet<VirtualPath> &keywords() const { return m_keywords; }
    const QSet<VirtualPath> &collections() const { return m_collections; }
    const QSet<QString> &presets() const { return m_presets; }
    void setCopyright(const QString &text);
    void setCreatorName(const QString &text);
    void setAddress(const QString &text);
    void setEmail(const QString &text);
    void setTitle(const QString &text);
    void setCaption(const QString &text);
    // The scheme of the paths is not checked here, while readData reads these as keyword paths and
    // the next set as collection paths.
    void setKeywords(const QSet<VirtualPath> &paths);
    void setCollections(const QSet<VirtualPath> &paths);
    void setPresets(const QSet<QString> &keys);

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    // Defined in the .cpp file, so it can be used only by the setters there.
    template <typename T> void assign(T &field, const T &value);

    QString m_copyright;
    QString m_creatorName;
    QString m_address;
    QString m_email;
    QString m_title;
    QString m_caption;
    QSet<VirtualPath> m_keywords;
    QSet<VirtualPath> m_collections;
    QSet<QString> m_presets;
};
