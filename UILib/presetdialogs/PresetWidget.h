#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class PicklistWidget;
class Preset;
class PresetItemModel;
class PresetManager;
class QCheckBox;
class QLineEdit;
class QTextEdit;

// The form in which a preset is named, filed under a category, described
// and, for a factory preset, hidden. It shows either a preset of a manager
// (following its changes; a factory preset read-only) or plain texts for a
// preset that does not exist yet. It never writes into a preset: its owner
// reads the fields back and applies them. Loading texts into the fields
// never emits textEdited, currentIndexEdited or textChanged, so an owner
// listening to those sees only the user's edits.
class PresetWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PresetWidget(QWidget* parent = nullptr);
    ~PresetWidget() override;

    // Categories come from the manager and follow its presets. Once.
    void setPresetManager(PresetManager* manager, bool categoryRequired);
    // Null shows no preset. Call with null before the shown preset goes.
    void setPreset(Preset* preset);
    Preset* preset() const;
    void showSelectedPreset();
    void setCategories(const QStringList& categories, bool categoryRequired);
    void setPresetDetails(const QString& name, const QString& category, const QString& description);
    // Offered in the new-category field when no category is listed.
    void setDefaultCategory(const QString& text) { m_defaultCategory = text; }
    bool isCategoryRequired() const { return m_categoryRequired; }

    // The texts as typed, untrimmed; the category is empty for "None".
    QString name() const;
    QString category() const;
    QString description() const;
    bool isNewCategory() const;
    bool isPresetHidden() const;
    // Makes the chosen category the manager's last one.
    void rememberCategory();
    void fixDescriptionHeight();

    QLineEdit* nameEdit() const;
    PicklistWidget* categoryPicklist() const;
    QLineEdit* categoryEdit() const;
    QTextEdit* descriptionEdit() const;
    QCheckBox* hiddenCheckBox() const;

public slots:
    void onCategoryIndexChanged(int currentIndex);
    void setDescriptionText(const QString& description);
    void clearDescriptionText();
    void updateCategories();
    void updateCurrentCategory();

private:
    struct Form;

    void fillCategories(const QStringList& categories);
    void selectCategory(const QString& category);
    void refresh();
    // The steps shared by a user preset and new details.
    void makeEditable();
    // The description editable, the hidden row hidden and unchecked.
    void hideHiddenRow();

    std::unique_ptr<Form> m_form;
    QString m_defaultCategory;
    PresetManager* m_manager = nullptr;
    PresetItemModel* m_model = nullptr;
    QStringList m_categories;
    bool m_categoryRequired = false;
    QPointer<Preset> m_preset;
};
