#pragma once

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

class ExportPreset;
class ExportPresetManager;
class Picklist;
class QAction;
class QActionGroup;
class QLineEdit;
class QToolButton;
enum class ExportPresetType;

// One row of the export profiles: the profile at a fixed position of the
// manager's order, with its name, a picklist of part presets per part type
// ("missing" for a part preset that is gone), its quick-export number and
// move and remove. The row follows the order; it keeps no profile of its own.
// Every edit of the name is stored as typed, so that other views show it at
// once; a blank name is the page's to refuse when it closes. The first edit
// of a factory profile makes its user copy.
class ExportSpec : public QWidget
{
    Q_OBJECT

public:
    // An empty widget unless 0 <= row < the number of profiles.
    ExportSpec(ExportPresetManager* manager, int row, QWidget* parent = nullptr);
    ~ExportSpec() override;

    QString name() const;
    void focusName();
    int row() const { return m_row; }

public slots:
    void onNameTextEdited(const QString& text);
    void onActionGroupTriggered(QAction* action);
    void onUpClicked();
    void onDownClicked();
    void onRemoveClicked();
    void onPresetOrderChanged(const QList<QUuid>& presetOrder);
    void refreshPicklists();

private:
    ExportPreset* profile() const;
    // The profile, replaced by its user copy when it is a factory one.
    ExportPreset* editableProfile();
    void fillMenu(ExportPresetType type);
    void showProfile();
    void showNumberAndButtons();
    void moveBy(int step);

    ExportPresetManager* m_manager;
    int m_row;
    QLineEdit* m_nameLineEdit = nullptr;
    QToolButton* m_shortcutButton = nullptr;
    QToolButton* m_moveUpButton = nullptr;
    QToolButton* m_moveDownButton = nullptr;
    QHash<int, Picklist*> m_picklists;
    QHash<int, QActionGroup*> m_groups;
};
