#pragma once

#include "MediaItem.h"

#include <QObject>
#include <QString>
#include <QUuid>

class BrowseGraphicsView;
class LvPushButton;
class PresetManager;
class QDialog;
class QHBoxLayout;
class QSlider;
class QToolButton;
class SearchLineEdit;

// What the camera profile and LUT browsers share around their preset grid:
// the search field, the column slider with its two buttons, Import, Close
// and Apply, the saved geometry and columns, and the search text stored
// under "filter", which is held until the grid is bound.
class LookBrowserForm : public QObject
{
    Q_OBJECT

public:
    // `kind` is the dialog's object name and settings group.
    LookBrowserForm(QDialog* dialog, const QString& kind, const QString& title, const QString& searchToolTip,
                    BrowseGraphicsView* view, const QString& viewName);

    // Where the camera browser puts its check box, after the search field.
    QHBoxLayout* topBar() const { return topBar_; }
    // Binds the grid to the manager and applies the held search text; once.
    void bind(const MediaItemPtr& image, PresetManager* manager);
    bool isBound() const { return bound_; }
    void saveSettings() const;

    QUuid currentPresetId() const;
    bool importRequested() const { return importRequested_; }

    static constexpr int kDefaultColumns = 2;

    BrowseGraphicsView* view;
    SearchLineEdit* searchText;
    QToolButton* increaseColumnsButton;
    QSlider* columnSlider;
    QToolButton* decreaseColumnsButton;
    LvPushButton* importButton;
    LvPushButton* closeButton;
    LvPushButton* applyButton;

private:
    void setSearchText(const QString& text);

    QDialog* dialog_;
    QHBoxLayout* topBar_;
    QString heldFilter_;
    bool bound_ = false;
    bool importRequested_ = false;
};
