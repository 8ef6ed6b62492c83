#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class MediaParams;
class Preset;
class PresetManager;
class PresetWidget;

// The modal "Edit Preset" dialog in which a preset is named, filed under a
// category and described before its caller saves or renames it. OK checks
// the entries (blank name, blank category, protected category) and keeps
// the dialog open on the first failure; the caller reads presetName,
// presetCategory and presetDescription once exec returned Accepted.
//
// Its object name is "EditPresetDialog-<owner>", under which it remembers
// its geometry and whether its settings section was expanded.
class EditPresetDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EditPresetDialog(const QString& ownerName, QWidget* parent = nullptr);
    ~EditPresetDialog() override;

    void setPresetManager(PresetManager* manager, bool categoryRequired);
    void setPreset(Preset* preset);
    void showSelectedPreset();
    void setCategories(const QStringList& categories, bool categoryRequired,
                       const QStringList& protectedCategories = QStringList());
    void setPresetDetails(const QString& name, const QString& category, const QString& description);
    void setDefaultCategory(const QString& text);
    // Offers the choice of the edit's adjustments the preset is to hold;
    // OK then also checks that choice.
    void setMediaParams(const MediaParams& params, int fileType);

    // Trimmed; the category is empty for "None".
    QString presetName() const;
    QString presetCategory() const;
    // As typed, not trimmed.
    QString presetDescription() const;
    // The edit reduced to the chosen adjustments (after setMediaParams).
    MediaParams selectedMediaParams() const;

    PresetWidget* presetWidget() const;

    // True when nothing is at the path or the user agrees to replace it.
    static bool confirmReplace(QWidget* parent, const QString& path, const QString& displayName);
    // Moves the file to the trash; true when nothing is left at the path,
    // false (after telling the user) when it could not be removed.
    static bool deleteFile(QWidget* parent, const QString& path);

public slots:
    void onOk();
    void onSettingsButtonClicked();

private:
    struct Form;

    void warn(const QString& title, const QString& text);

    std::unique_ptr<Form> m_form;
    QString m_ownerName;
    QStringList m_protectedCategories;
    bool m_settingsUsed = false;
    bool m_settingsExpanded = false;
};
