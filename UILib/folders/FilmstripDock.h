#pragma once

#include <QWidget>

class FilterSortBar;
class QScrollBar;
class ThumbnailControlMaster;
class ThumbnailControlState;
class ThumbnailGroupView;
struct ThumbnailPageServices;

// The browser's thumbnails as one horizontal strip, with the filter and sort
// bar above it and a thin scroll bar below, which the "Filmstrip" controls'
// scroll-bar choice shows or hides. The strip reveals nothing while the dock
// is hidden.
class FilmstripDock : public QWidget
{
    Q_OBJECT

public:
    explicit FilmstripDock(QWidget* parent = nullptr);

    // The same services as the centre grid's; the strip follows the
    // model's "Filmstrip" controls, and its master gets the services it
    // uses (ThumbnailPageServices::handTo). Once; a null model does nothing.
    void initialize(const ThumbnailPageServices& services);
    ThumbnailGroupView* filmstrip() const { return m_strip; }
    FilterSortBar* filterSortBar() const { return m_bar; }
    // The strip's own control master, "Filmstrip": its frames follow the
    // "Filmstrip" controls; the window hands it the services of its menu.
    ThumbnailControlMaster* controlMaster() const { return m_master; }
    QScrollBar* miniScrollBar() const { return m_scrollBar; }

signals:
    void fileOperationInProgressChanged(bool inProgress);

public slots:
    void onControlVisibilityChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    FilterSortBar* m_bar = nullptr;
    ThumbnailGroupView* m_strip = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    ThumbnailControlState* m_controlState = nullptr;
    ThumbnailControlMaster* m_master = nullptr;
};
