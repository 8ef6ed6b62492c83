#pragma once

#include <QWidget>

class FileNamingComponent;
class FileNamingSettings;
class FileNamingSettingsModel;
class ImageMediaItem;
class QAction;
class QItemSelection;
class QListView;
class QMenu;
class QPushButton;
class QToolButton;

// A naming template as a wrapping row of chips, one per component: "Add..."
// appends a component, a click opens the component editor under the row,
// Delete or Backspace (while the focus is inside this widget) or the editor's
// trash removes the selected one, and dragging reorders. The editor writes
// only to a component the template still has, and closes when the template
// is replaced.
class FileNamingConfigurator : public QWidget
{
    Q_OBJECT

public:
    explicit FileNamingConfigurator(QWidget* parent = nullptr);
    ~FileNamingConfigurator() override;

    // Null detaches.
    void setFileNamingSettings(FileNamingSettings* settings);
    FileNamingSettings* fileNamingSettings() const;
    void setExampleMediaItem(const ImageMediaItem& item);
    const ImageMediaItem& exampleMediaItem() const;
    void setInformationVisible(bool visible);
    bool isInformationVisible() const;
    void disablePrompt();

public slots:
    void onAddComponentTriggered(QAction* action);
    void onCloseClicked();
    void deleteSelected();

private:
    void onSelection(const QItemSelection& selected);
    void closeEditor();

    FileNamingSettingsModel* m_model;
    QListView* m_listView;
    QPushButton* m_addComponentButton;
    QMenu* m_addMenu;
    QWidget* m_closeControls;
    QWidget* m_listControls;
    FileNamingComponent* m_fileNamingComponent;
    QWidget* m_informationHolder;
};
