#pragma once

#include "ColorManager.h"
#include "MediaCacheRequest.h"
#include "MediaItem.h"
#include "RequestClient.h"
#include "SettingsSceneInterface.h"

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QStringList>
#include <QUrl>

#include <functional>

class CategoryObject;
class EditWindowServices;
class QGraphicsSceneDragDropEvent;
class QMimeData;
#include <QAction>
class QGraphicsRectItem;
class QTimer;
class RequestServer;
class SettingThumbnail;
class SettingsManager;

// The preset browser's scene: the settings library's presets as collapsible
// categories of tiles. A click applies a preset to the window's selected
// images with one undo step named after it; resting on a tile previews it
// once the pointer has been in the browser for 700 ms.
//
// Every tile shows the current image rendered with its preset: until the
// render arrives, the plain image (the image at tile size without a preset)
// stands in. Only tiles in or just above the view are rendered.
class SettingsScene : public QGraphicsScene, public SettingsSceneInterface, public RequestClient
{
    Q_OBJECT

public:
    // 0 names only, 1 to 3 tiles in that many columns.
    enum PresetStyle { NamesOnly = 0, OneColumn = 1, TwoColumns = 2, ThreeColumns = 3 };

    // window: the editing window (the installed one when null).
    SettingsScene(SettingsManager* library, EditWindowServices* window, QObject* parent = nullptr);
    ~SettingsScene() override;

    // ---- The library's side.
    void clearSettings() override;
    void addSetting(const QString& key, const QString& category, bool recentCategory, bool user,
                    const QString& name, const QString& tooltip) override;
    void setSettingFlags(const QString& key, bool favourite, bool user, int filterMode, bool recent) override;
    void setSettingData(const QString& key, const QString& role, const QVariant& value) override;
    void removeSetting(const QString& key, bool user) override;
    void refresh(bool full) override;
    void restoreExpandedCategories() override;
    // Stores which categories are open (each open or close does, and the
    // window as it saves its state); not while a search opens them.
    void saveExpandedCategories() const;
    void revealSetting(const QString& key) override;
    QStringList settingKeys() const override;
    QString selectedKey() const override { return selectedSettingId_; }
    void clearSelection() override;
    void selectSetting(const QString& key, bool currentChanged) override;
    // The current image's edit, for the library's mask rule; null without one.
    const MediaParams* shownItemParams() const override;

    // ---- Choosing and previewing.
    void setCurrentSetting(const QString& settingId, bool noApply, bool layerHandled, bool userSelected);
    void startHoverPreview(const QString& settingId);
    void endHoverPreview();
    bool isHoverPreviewing() const { return !hoveredSettingId_.isEmpty(); }
    // The gate of the hover preview; replaced, for example, by a timer a
    // test drives. The scene takes ownership and sets the 700 ms.
    void setHoverDelayTimer(QTimer* timer);
    QTimer* hoverDelayTimer() const { return hoverDelayTimer_; }
    bool isHoverEnabled() const { return hoverEnabled_; }
    // The preference "Show setting on preview": off, resting on a tile
    // previews nothing.
    void setHoverPreviewAllowed(bool allowed);
    bool isHoverPreviewAllowed() const { return hoverPreviewAllowed_; }
    // The window's selected items, to tell a repeated click on the same
    // images from one on others; without it every click applies.
    void setSelectedItemsSource(std::function<QVariantList()> source) { selectedItemsSource_ = std::move(source); }
    // Whether the preview area is auditioning presets; hover previews wait
    // while it is. Without it the preview is taken as not auditioning.
    void setAuditioningQuery(std::function<bool()> query) { auditioningQuery_ = std::move(query); }
    // The preview area shows auditioned presets side by side.
    bool isAuditioning() const { return auditioningQuery_ && auditioningQuery_(); }
    QString categoryNameOf(const QString& key) const { return categoryOfKey_.value(key); }
    // The marker of a preset auditioned in the preview area, or null.
    QGraphicsRectItem* auditionMarker(const QString& key) const { return auditionMarkers_.value(key, nullptr); }
    QGraphicsRectItem* selectionBorder() const { return selectionBorder_; }

    // ---- A preset's own actions (its tile's star and menu).
    SettingsManager* library() const;
    void toggleFavorite(const QString& key);
    // Deletes the preset once the event that asked is over (its tile goes).
    void requestDeleteSetting(const QString& key);
    // The current image can be rendered, so a preset can be tried on it.
    bool canRender() const;

    // ---- Rendering on the current image.
    // The cache the renders go to; the process's media cache unless set.
    void setRequestServer(RequestServer* server);
    void setCurrentItem(const MediaItemPtr& item);
    MediaItemPtr currentItem() const { return currentItem_; }
    // The same image was modified: everything renders again.
    void refreshForCurrentItem();
    void refreshAllThumbnails();
    void updateSetting(const QString& key);
    void setThumbnailColorProfile(ColorManager::ColorProfilePtr profile) { thumbnailProfile_ = std::move(profile); }
    ColorManager::ColorProfilePtr thumbnailColorProfile() const { return thumbnailProfile_; }
    // The preview area's profile, which renders take while the browser has
    // none of its own (before it is first on a screen).
    void setPreviewColorProfile(std::function<ColorManager::ColorProfilePtr()> profile)
    {
        previewProfile_ = std::move(profile);
    }
    QPixmap plainImage() const { return plainImage_; }
    QTimer* plainImageTimer() const { return plainImageTimer_; }
    QTimer* visibleUpdateTimer() const { return visibleUpdateTimer_; }
    // A thumbnail's render size in device pixels.
    QSize thumbnailPixelSize() const;
    // Renders the tiles in view in 50 ms, unless already on its way.
    void scheduleVisibleUpdate();
    QTimer* iconSizeTimer() const { return iconSizeTimer_; }
    QTimer* rectChangeTimer() const { return rectChangeTimer_; }
    void requestFinished(const QVariant& result, const QVariant& identifier, const QVariant& information) override;

    // ---- Layout.
    // Stacks the categories and places their tiles; sets the scene's
    // rectangle and the view's scroll range.
    void relayout();
    void setPresetStyle(int style);
    int presetStyle() const { return presetStyle_; }
    void setViewWidth(int width);
    void setImageSize(const QSize& size);
    QSize thumbnailSize() const;
    static QSize computeThumbnailSize(int viewWidth, int columns, const QSize& image);
    void setCategoryExpanded(const QString& category, bool expanded);

    // ---- Search: presets whose category, name or tool tip holds one of the
    // terms at the start of a word; empty shows every preset again and puts
    // the categories back as they were before the search.
    void setFilterText(const QString& text);
    QString filterText() const { return filterText_; }
    // Blanks and full stops part terms; double quotes keep a term together.
    static QStringList searchTerms(const QString& text);
    static bool matchesAtWordStart(const QString& text, const QString& term);
    bool isShownByFilter(const QString& key) const;

    // ---- Filter modes: which presets the tabs offer.
    enum FilterMode { AllPresets = 0, ByLook = 1, Favourites = 2, UserPresets = 3, RecentlyUsed = 4 };
    int filterMode() const { return filterMode_; }
    // The look code ("e4cf" colour film, "e4bw" black and white) of ByLook.
    int filterValue() const { return filterValue_; }
    // Stored only: it filters once the mode is ByLook.
    void setFilterValue(int value) { filterValue_ = value; }
    void setFilterMode(int mode, int value);
    bool passesFilter(const QString& key) const;
    // Launched on its own, the program keeps no recently used presets to
    // offer: their copies never pass.
    void setStandalone(bool standalone);
    bool isStandalone() const { return standalone_; }
    // Files dropped on a category or a tile go to the window's import, and
    // only on its own: a host hands over its images itself. accepts tells
    // which drags carry files to import.
    void setFileImport(std::function<bool(const QMimeData*)> accepts,
                       std::function<bool(const QList<QUrl>&)> import);
    // For the categories and tiles: a drag of files is taken (to be linked),
    // any other is left alone.
    void takeFileDrag(QGraphicsSceneDragDropEvent* event) const;
    void dropFiles(QGraphicsSceneDragDropEvent* event);
    // With solo mode on, opening a category closes the others. The action
    // is the window's; not owned.
    void setSoloModeAction(QAction* action);
    QAction* soloModeAction() const { return soloModeAction_; }
    // The panel group's checkable action, followed as the solo mode: the
    // browser's categories go solo with the panels around it.
    void setGroupAction(QAction* action) { setSoloModeAction(action); }
    // Asks the panel around the browser to bring an item into view.
    void scrollToItem(const QGraphicsItem* item, int margin);

    SettingThumbnail* thumbnail(const QString& key) const { return settings_.value(key, nullptr); }
    CategoryObject* category(const QString& name) const;
    QStringList categoryNames() const;
    // Some shown category is opening or closing.
    bool isAnyCategoryAnimating() const;

    // A picture rendered for a tile; dropped unless the tile still exists
    // and still waits for that generation.
    bool deliverRender(const QString& key, quint64 generation, const QImage& image);

signals:
    void AddUndoStep(QVariant description, bool force);
    void filterModeChanged(int mode, int value);
    // The window adds a layer before the preset is applied to it.
    void appendLayer();
    // The window makes new virtual copies with the presets.
    void settingsChosenForItems(QSet<QString> settingIds, bool asVirtualCopy);
    void startAudition(QString settingId);
    // The preset an audition steps to from the one it shows.
    void navigateAudition(QString settingId);
    // Stepping forward found nothing the browser shows: every preset is
    // shown again and the window is asked to go back to neutral settings.
    void pressHome();
    // A category of the browser, also one made later, opened or closed.
    void categoryExpandedCollapsed(bool expand);
    void startBatchedChange();
    void hoveringPreviewChanged(bool hovering);
    void userSettingSelected();
    void factorySettingSelected();
    // No preset is selected any more: nothing for the delete command.
    void selectionCleared();
    // A rectangle of the scene the panel around the browser should scroll
    // into view, with the margin to keep around it.
    void requestScrollIntoView(QRectF rect, int margin);

public slots:
    void forwardSelection(bool layerHandled, bool userSelected);
    // The next or previous preset the browser shows, wrapping at the ends;
    // presets hidden by the search and unreadable ones are passed over.
    void showAll();
    void showColor();
    void showBlackAndWhite();
    // Shows the presets of the look a category helper names (its
    // four-character code as an int).
    void categoryHelperUpdated(const QVariant& helperValue);
    void showFavorite();
    void showUser();
    void showRecent();
    // 0 opens every category, 1 closes every open one.
    void expandCollapseAll(int state);
    void SelectNextSetting();
    void SelectPreviousSetting();
    void enableDelayedHovering();
    // The preview area began or ended auditioning a preset: its tile is
    // marked for as long.
    void auditioningSettingBegan(const QString& settingId);
    void auditioningSettingEnded(const QString& settingId);
    void AuditionNextSetting(const QString& settingId);
    void AuditionPreviousSetting(const QString& settingId);
    // Renders the tiles in or just above the first view, top to bottom.
    void updateVisibleThumbnails();
    // The view or the panel around it scrolled: the tiles in view render
    // once the scrolling has rested for 50 ms, not on every step.
    void viewScrolled();
    // The settle checks of resizing and scrolling, every 50 ms while they run.
    void triggerNewIconSize();
    void triggerRectChangeAction();

protected:
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    // A click between the tiles of a category chooses the nearest one.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    struct Category;

    bool holdsName(const Category& category, QStringList::const_iterator from, const QString& name, bool user) const;

    void scrollSelectedIntoView();
    // The selected preset's category opened and the preset scrolled into
    // view, once any opening or closing category has come to rest.
    void revealSelected();
    void categoryAnimationFinished(CategoryObject* header);
    // The same, only when some of the selected preset is out of sight.
    void scrollSelectedIntoViewWhenHidden();
    // The part of the scene the first view shows through its parents (the
    // side panel's scroll area); empty without a view.
    QRectF shownSceneArea() const;
    // A category opened in solo mode shows its title at the top.
    void scrollItemIntoView(const QGraphicsItem* item);

    EditWindowServices* window() const;
    void makeSelectionBorder();
    void checkReadable();
    Category* categoryOf(const QString& key) const;
    void selectNeighbour(int step);
    // The next shown, readable preset from key in that direction, wrapping;
    // empty when there is none.
    QString neighbourOf(const QString& key, int step) const;
    void updateAuditionMarkers();
    void updateSelectionBorder();
    // The visible tile nearest to a point inside its category's tile area.
    SettingThumbnail* nearestTileAt(const QPointF& scenePos) const;
    // A frame behind its tile, five display units wide; a bar behind the
    // name in the names-only style.
    void shapeFrame(QGraphicsRectItem* frame, const QColor& fill) const;
    void applyFilter();
    void soloModeChanged(bool solo);
    void categoryToggled(CategoryObject* header, bool expanded);
    RequestServer* server() const;
    RequestServer* attachedServer() const;
    qreal devicePixelRatio() const;
    void setPlaceholderPlainImage(const QSize& size);
    QImage scaledPlainImage(const QSize& pixels);
    void requestNakedPixmap();
    void updateThumbnail(SettingThumbnail* thumb);
    void setThumbnailResult(SettingThumbnail* thumb, QImage image);

    QPointer<SettingsManager> library_;
    EditWindowServices* window_;
    QList<Category*> categories_;
    QHash<QString, SettingThumbnail*> settings_;
    QHash<QString, QString> categoryOfKey_;
    QString selectedSettingId_;
    QVariantList selectedItems_;
    std::function<QVariantList()> selectedItemsSource_;
    std::function<bool()> auditioningQuery_;
    QHash<QString, QGraphicsRectItem*> auditionMarkers_;
    QGraphicsRectItem* selectionBorder_ = nullptr;
    bool applyingSelection_ = false;
    bool pendingRevealSelected_ = false;
    bool pressBetweenTiles_ = false;
    bool hoverPreviewActive_ = false;
    QString hoveredSettingId_;
    bool hoverEnabled_ = false;
    bool hoverPreviewAllowed_ = true;
    QTimer* hoverDelayTimer_ = nullptr;
    QString pendingHoverId_;
    int presetStyle_ = ThreeColumns;
    int viewWidth_ = 300;
    QSize imageSize_{80, 60};
    int readCheckId_ = -1;
    QString filterText_;
    QSet<QString> filteredOut_;
    QHash<QString, bool> savedExpansion_;
    int filterMode_ = AllPresets;
    bool standalone_ = false;
    std::function<bool(const QMimeData*)> acceptsFiles_;
    std::function<bool(const QList<QUrl>&)> importFiles_;
    bool applyingFilter_ = false;
    int filterValue_;
    QList<CategoryObject*> autoExpanded_;
    QPointer<QAction> soloModeAction_;
    RequestServer* server_ = nullptr;
    MediaItemPtr currentItem_;
    QPixmap plainImage_;
    MediaCacheRequest plainImageRequest_;
    QTimer* plainImageTimer_ = nullptr;
    QTimer* visibleUpdateTimer_ = nullptr;
    QElapsedTimer resizeClock_;
    QTimer* iconSizeTimer_ = nullptr;
    QElapsedTimer scrollClock_;
    QTimer* rectChangeTimer_ = nullptr;
    ColorManager::ColorProfilePtr thumbnailProfile_;
    std::function<ColorManager::ColorProfilePtr()> previewProfile_;
    ColorManager::ColorProfilePtr renderProfile() const;
    bool widthKnown_ = false;
};
