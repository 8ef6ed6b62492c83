#pragma once

#include "PresetManager.h"

#include <QDialog>
#include <QItemSelection>
#include <QPointer>

#include <functional>
#include <memory>

class PresetItemModel;
class PresetItemNode;

// The modal "Manage Presets" dialog: the presets of one manager as a tree of
// categories, in which the user renames, re-files, describes, deletes and
// hides presets, renames categories, drags presets between categories, and
// exports or imports ".presets" files. Edits of the shown preset or
// category wait for "Apply"; "Revert" drops them. The caller calls
// setPresetManager once, then exec.
class ManagePresetsDialog : public QDialog
{
    Q_OBJECT

public:
    // Asks for a file to write (forSaving) or read; empty when the user
    // declined. Tests set one; the program uses the file dialog.
    using FileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& start,
                                              const QString& filter, bool forSaving)>;

    explicit ManagePresetsDialog(QWidget* parent = nullptr);
    ~ManagePresetsDialog() override;

    void setPresetManager(PresetManager* manager);
    PresetManager* presetManager() const { return m_manager; }
    PresetItemModel* model() const { return m_model; }
    bool isModified() const { return m_modified; }

    // Returns the previous chooser; an empty one restores the file dialog.
    static FileChooser setFileChooser(FileChooser chooser);

public slots:
    void updateControls();
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void onRenamingCategory(const QModelIndex& modelIndex);
    void onCategoryRenamed(bool successful, const QString& newCategory, bool factoryPresetsNotMoved);
    void onDataEdited();
    void onDeleteClicked();
    void onHiddenClicked(bool hidden);
    void exportSelected();
    void import();
    void apply();
    void revert();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Form;

    bool showsPreset() const;
    bool showsCategory() const;
    void setModified(bool modified);
    void focusCategoryName(const QString& name);
    QString chooseFile(const QString& caption, const QString& start, const QString& filter, bool forSaving);
    void rememberFolder(const QString& key, const QString& file);
    QString rememberedFolder(const QString& key) const;

    std::unique_ptr<Form> m_form;
    QPointer<PresetManager> m_manager;
    PresetItemModel* m_model = nullptr;
    // Owned by the model, which may remove it (a deletion, a rename).
    QPointer<PresetItemNode> m_currentNode;
    bool m_modified = false;
    bool m_restoringSelection = false;
    bool m_categoryWasExpanded = false;
};
