#pragma once

#include <QDir>
#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class ImageMediaItem;
class QWidget;
class SequenceGenerator;

// A file-naming template: an ordered list of components (original name,
// fixed or prompted text, sequence, capture time, metadata, current time,
// copy name, number suffix) and three options, all held in one JSON object.
// It composes new names, finds names not yet handed out in a run and checks
// itself; every change is reported through the row signals and dataChanged.
//
// Templates come from presets and settings files, so every text a component
// yields is cleaned of the characters a file name cannot hold, and composed
// names are plain names (never "", "." or "..", no separator, no control
// character, at most 255 bytes).
class FileNamingSettings : public QObject
{
    Q_OBJECT

public:
    enum FileNamingConflictOption { ConflictAsk = 0, ConflictKeepBoth = 1, ConflictReplace = 2, ConflictSkip = 3 };
    Q_ENUM(FileNamingConflictOption)

    enum ComponentType
    {
        OriginalNameComponent = 0,
        CustomTextComponent = 1,
        SequenceComponent = 2,
        CaptureTimeComponent = 3,
        MetadataComponent = 4,
        CurrentTimeComponent = 5,
        CopyNameComponent = 6,
        NumberSuffixComponent = 7
    };

    explicit FileNamingSettings(QObject* parent = nullptr);
    FileNamingSettings(const FileNamingSettings& other);
    FileNamingSettings& operator=(const FileNamingSettings& other);
    ~FileNamingSettings() override;

    // Replaces the template and repairs it (unknown or mistyped keys removed,
    // defaults filled in); emits nothing.
    void setJson(const QJsonObject& json);
    // The template without any answer given to a prompt.
    QJsonObject toJson() const;

    bool upperCaseExtensions() const;
    void setUpperCaseExtensions(bool upperCaseExtensions);
    bool longExtensions() const;
    void setLongExtensions(bool longExtensions);
    FileNamingConflictOption fileNamingConflictOption() const;
    void setFileNamingConflictOption(FileNamingConflictOption option);

    int numComponents() const;
    QJsonObject component(int i) const;
    int componentType(const QJsonObject& component) const;
    void appendComponent(const QJsonObject& component);
    void insertComponent(int i, const QJsonObject& component);
    void removeComponent(int i);
    void setComponent(int i, const QJsonObject& component);

    static QJsonObject originalNameComponent();
    static QJsonObject customTextComponent(const QString& text, bool prompt = false,
                                           const QString& promptedText = QString());
    static QJsonObject sequenceComponent(int digits, const QString& sequenceId);
    static QJsonObject captureTimeComponent(const QString& format, const QString& customFormat = QString());
    static QJsonObject currentTimeComponent(const QString& format, const QString& customFormat = QString());
    static QJsonObject metadataComponent(int role);
    static QJsonObject copyNameComponent();
    static QJsonObject numberSuffixComponent();
    static QJsonObject defaultComponent(int type);

    static void customTextValues(const QJsonObject& component, QString& text, bool& prompt, QString& promptedText);
    static void sequenceValues(const QJsonObject& component, int& digits, QString& sequenceId);
    static void captureTimeValues(const QJsonObject& component, QString& format, QString& customFormat);
    static void currentTimeValues(const QJsonObject& component, QString& format, QString& customFormat);
    static void metadataFieldValue(const QJsonObject& component, int& role);

    // The new file name of a file with this original name. With preview,
    // sequences show their next number without using it.
    QString createName(const QString& originalName, const ImageMediaItem& item, bool preview = false) const;
    QString composeBaseName(const QString& originalBase, const ImageMediaItem& item, bool preview) const;
    QString componentText(const QJsonObject& component, const QString& originalBase, const ImageMediaItem& item,
                          bool preview) const;
    QString convertExtension(const QString& extension) const;

    // A name whose path in baseDir is not yet in usedPaths ("abc~1.jpg" ...);
    // the path is recorded.
    static QString uniqueName(const QString& name, const QDir& baseDir, QSet<QString>& usedPaths);

    static QStringList illegalCharacters();
    static bool containsIllegalCharacters(const QString& text);
    static void replaceIllegalCharacters(QString& text);

    // True when the template can be used; otherwise warns and returns false.
    bool validate(const QString& prefix, bool allowEmpty, QWidget* parent) const;
    bool needsPrompting() const;
    void clearPromptedText();
    bool hasComponentType(int type) const;
    bool needsMetadata() const;

    static QList<int> componentTypes();
    static QString componentTypeName(int type);
    static QList<QPair<int, QString>> conflictOptions();
    static QList<QPair<QString, QString>> dateTimeFormats();
    static QList<int> metadataFields();
    static std::shared_ptr<ImageMediaItem> exampleMediaItem();

    void setSequenceGenerator(SequenceGenerator* generator) { generator_ = generator; }
    SequenceGenerator* sequenceGenerator() const { return generator_; }
    void setLocale(const QLocale& locale) { locale_ = locale; }

    // The text of a metadata field for an item, "Unknown" when empty.
    static QString metadataText(int role, const ImageMediaItem& item);

    // How warnings of validate reach the user; without one they are logged.
    using Warner = void (*)(QWidget* parent, const QString& title, const QString& text);
    static void setWarner(Warner warner);

signals:
    void upperCaseExtensionsChanged(bool upperCaseExtensions);
    void longExtensionsChanged(bool longExtensions);
    void fileNamingConflictOptionChanged(FileNamingSettings::FileNamingConflictOption fileNamingConflictOption);
    void aboutToBeReset();
    void reset();
    void rowAboutToBeInserted(int i);
    void rowInserted(int i);
    void rowChanged(int i);
    void rowAboutToBeRemoved(int i);
    void rowRemoved(int i);
    void dataChanged();

private:
    void normalize();
    QString formatDateTime(const QDateTime& time, const QString& format, const QString& customFormat) const;

    QLocale locale_;
    QJsonObject json_;
    SequenceGenerator* generator_ = nullptr;
};
