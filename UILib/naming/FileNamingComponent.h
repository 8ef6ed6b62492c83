#pragma once

#include <QJsonObject>
#include <QWidget>

class FileNamingSettings;
class PicklistWidget;
class QAction;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;

// Edits one component of a naming template, the one at its row: a page of
// controls per component type. Every user change writes a whole new
// component to the row; a change of the row in the settings reloads the
// controls. The row follows insertions and removals of other rows, and
// nothing is written while the row does not address a component.
class FileNamingComponent : public QWidget
{
    Q_OBJECT

public:
    explicit FileNamingComponent(QWidget* parent = nullptr);
    ~FileNamingComponent() override;

    // Follows the settings' row signals; the row and controls stay as they are.
    void setFileNamingSettings(FileNamingSettings* settings);
    // Ignored unless 0 <= row < the number of components.
    void setRow(int row);
    int row() const { return m_row; }
    // The controls keep their content.
    void clearRow();
    void setTypeAndMoveControlsVisible(bool visible);
    // For hosts that cannot ask for texts when they run.
    void disablePrompt();

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void onRowInserted(int i);
    void onRowChanged(int i);
    void onRowRemoved(int i);
    void onUpClicked();
    void onDownClicked();
    void onRemoveClicked();
    void onComponentTypePicklistEdited(int index);
    void onCustomTextPicklistEdited(int index);
    void onCustomTextEdited(const QString& text);
    void onSequenceFormatPicklistEdited(int index);
    void onSequenceEditorClicked();
    void onCaptureTimeFormatPicklistEdited();
    void onCaptureTimeFormatTextEdited(const QString& text);
    void onCurrentTimeFormatPicklistEdited();
    void onCurrentTimeFormatTextEdited(const QString& text);
    void onTimeFormatHelpClicked();
    void onMetadataPicklistEdited();

private:
    // The controls of one of the two time pages.
    struct TimePage
    {
        PicklistWidget* picklist = nullptr;
        QLineEdit* customEdit = nullptr;
        QToolButton* helpButton = nullptr;
    };

    QWidget* addPage(const char* name);
    void buildTimePage(TimePage& page, const char* pageName, const char* prefix, const QString& label,
                       const QString& picklistTip, const QString& editTip, const QString& helpTip);
    void showPage(int index);
    bool rowIsValid() const;
    void write(const QJsonObject& component);
    void writeTime(bool capture, const TimePage& page, bool picked);
    void loadTime(const TimePage& page, const QString& format, const QString& customFormat);
    static void applyCustomFormatRule(const TimePage& page);
    void updateMoveButtons();

    FileNamingSettings* m_settings = nullptr;
    int m_row = -1;
    QAction* m_askAction = nullptr;

    QWidget* m_componentTypePicklistHolder;
    PicklistWidget* m_componentTypePicklist;
    QStackedWidget* m_componentTypeStack;
    PicklistWidget* m_customTextPicklist;
    QStackedWidget* m_customTextStack;
    QLineEdit* m_customTextLineEdit;
    PicklistWidget* m_sequenceFormatPicklist;
    QLineEdit* m_startingNumberLineEdit;
    QToolButton* m_sequenceEditorButton;
    TimePage m_captureTime;
    TimePage m_currentTime;
    PicklistWidget* m_metadataPicklist;
    QToolButton* m_moveUpButton;
    QToolButton* m_moveDownButton;
    QToolButton* m_removeButton;
};
