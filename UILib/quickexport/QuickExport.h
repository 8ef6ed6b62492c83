#pragma once

#include <QDialog>
#include <QList>
#include <QModelIndexList>
#include <QStringList>

#include <functional>

class ExportPresetManager;
struct ImageSaveOptions;
class Exporter;
class PreferencesManager;
class QAbstractItemModel;
class QCheckBox;
class QGridLayout;
class QLabel;
class QAction;
class QMenu;
class QPushButton;

// Runs export profiles on the selected images without the export dialog:
// one given by the caller, or those chosen in this dialog, which lists the
// profiles in the user's order with the keys 1 to 9 for the first nine and
// 0 for "Select Multiple".
class QuickExport : public QDialog
{
    Q_OBJECT

public:
    // The item a model row holds (a MediaItemPtr).
    static constexpr int kMediaItemRole = 257;

    // Without a preferences manager the link to the export page is hidden.
    QuickExport(int imageCount, ExportPresetManager* presets, PreferencesManager* preferences = nullptr,
                QWidget* parent = nullptr);
    ~QuickExport() override;

    // Exports the exportable items of the selection with profile `profile`
    // (an index into the manager's presets), or with those the dialog gives
    // for -1. A profile that names a missing part preset is refused with a
    // message, never run with default fields. pause runs once the selection
    // holds something to export, before the profiles are chosen (the window
    // stops its folder monitor there); resume runs after it when nothing is
    // exported in the end (cancelled, a profile refused, or an export the
    // exporter neither planned nor started), and else as the run ends (the
    // exporter's FinishedRendering); once in every case.
    static void runQuickExport(QAbstractItemModel* model, const QModelIndexList& indexes, Exporter* exporter,
                               ExportPresetManager* presets, PreferencesManager* preferences, QWidget* parent,
                               int profile, const std::function<void()>& pause = {},
                               const std::function<void()>& resume = {});

    // Fills a "Quick Export" submenu: one entry per profile in the user's
    // order, its data the profile's index, handed to connectEntry; an
    // ampersand shows as itself. Entries of incomplete profiles, and all of
    // them when !enabled, are disabled. Then "Customize Export...".
    static void fillProfileMenu(QMenu* menu, ExportPresetManager* presets, bool enabled,
                                const std::function<void(QAction* entry)>& connectEntry,
                                const std::function<void()>& customize);

    QList<int> selectedPresetIndexes() const { return m_selected; }
    QString countText() const;
    const QList<QCheckBox*>& checkBoxes() const { return m_checkBoxes; }

public slots:
    void onSelect();
    // Opens the export page of the preferences, then lists the profiles anew.
    void onPreferences();
    void onSelectMultipleClicked(bool checked);
    void onExportClicked();
    void updateCount();

private:
    // The options of the profiles to run, in order; none when the dialog
    // was cancelled or a profile is refused.
    static QList<ImageSaveOptions> chooseOptions(int imageCount, ExportPresetManager* presets,
                                                 PreferencesManager* preferences, QWidget* parent, int profile);
    void buildRows();
    void clearRows();
    void checkRemembered();

    int m_imageCount;
    ExportPresetManager* m_presets;
    PreferencesManager* m_preferences;
    QStringList m_rememberedNames;
    QList<int> m_selected;
    QList<QCheckBox*> m_checkBoxes;
    QGridLayout* m_grid;
    QCheckBox* m_selectMultiple;
    QPushButton* m_exportButton;
    QLabel* m_countLabel;
};
