/*
 * Shows the textures of one overlay kind in a grid filtered by category, and reports hovering as a
 * temporary choice and a click as a final one. Entries arrive through addTextures, which sorts
 * them; DoSetup builds the widgets once and refills the grid when entries have been added or
 * reloaded. Each grid item holds a position in the sorted list, so the grid has to be rebuilt
 * after the list changes. An import, edit or deletion goes through a full reload, after which
 * older entry pointers are invalid. open_ is cleared before the close notice goes out, so that one
 * showing sends it once.
 */
#include "TextureSwitchPopup.h"

#include "Analytics.h"
#include "ImportOverlays.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "SharedSettings.h"
#include "SingleLayer.h"
#include "TextureLibrary.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The mark of a factory texture that is placed by hand: an open hand, 24 px
// a side, light with a dark outline so that it reads on any thumbnail.
const QPixmap& handMark()
{
    // Loaded at the first use and kept, so a missing picture is logged once. A null pixmap has
    // size 0 and draws nothing, so callers need no test.
    static const QPixmap mark = [] {
        QPixmap pixmap(QStringLiteral("res:hand_24_normal.png"));
        if (pixmap.isNull())
            LogToConsole(QStringLiteral("[Warning] - TextureSwitchPopup: res:hand_24_normal.png is missing: textures "
                                        "placed by hand show no hand"));
        return pixmap;
    }();
    return mark;
}

} // namespace

TextureSwitchPopup::TextureSwitchPopup(QWidget* parent, int key, const QString& kindName)
    : QDialog(parent, Qt::Popup), key_(key), kindName_(kindName), random_(int(QDateTime::currentMSecsSinceEpoch()))
{
    // Started here so that the time since closing can be read before the popup has ever been
    // shown.
    closeTimer_.start();
    menu_ = new QMenu(this);
    editAction_ = new QAction(tr("Edit"), this);
    deleteAction_ = new QAction(tr("Delete"), this);
    updateAction_ = new QAction(tr("Update Current Settings"), this);
    connect(editAction_, &QAction::triggered, this, &TextureSwitchPopup::onEditTexture);
    connect(deleteAction_, &QAction::triggered, this, &TextureSwitchPopup::onDeleteTexture);
    connect(updateAction_, &QAction::triggered, this, &TextureSwitchPopup::onUpdateTexture);
    // The dialogs are run through this replaceable function, so a caller can put something else in
    // place of the blocking exec.
    runDialog = [](ImportOverlays& dialog) { dialog.exec(); };
    fade_ = new QPropertyAnimation(this, "windowOpacity", this);
    connect(fade_, &QPropertyAnimation::finished, this, &TextureSwitchPopup::OnShowHideAnimationFinished);
}

TextureSwitchPopup::~TextureSwitchPopup()
{
    // textureMap_ owns the entries; textures_, newTextures_ and the single pointers only refer to
    // them.
    qDeleteAll(textureMap_);
}

// Takes over the entries of the given map and leaves it empty. An entry whose key is already known
// is deleted, so the first one loaded under a key stays.
void TextureSwitchPopup::addTextures(TextureMap& textures, bool user)
{
    for (auto it = textures.begin(); it != textures.end(); ++it) {
        if (textureMap_.contains(it.key())) {
            delete it.value();
            continue;
        }
        textureMap_.insert(it.key(), it.value());
        newTextures_.push_back(it.value());
        textures_.push_back(it.value());
    }
    // The entries now belong to textureMap_ or are gone; clearing keeps the caller from deleting
    // them again.
    textures.clear();
    for (TextureDef* texture : textures_)
        if (!texture->settingsLoaded)
            texture->loadSettings();
    // Sorting shifts positions, and grid items find their entry by position, so items made earlier
    // are stale until DoSetup refills the grid.
    std::sort(textures_.begin(), textures_.end(), textureLessThan);
    // Gives the chooser something to show after the factory textures load. Reloads that put the
    // former choice back set suppressAutoSelect_, since this would otherwise replace it.
    if (!user && !textures_.empty() && !suppressAutoSelect_)
        emit TextureSelected(textures_.front(), true);
}

void TextureSwitchPopup::loadFolder(const QString& folder, bool user)
{
    TextureMap found;
    if (scanTextureFolder(found, key_, folder, kindName_, user))
        addTextures(found, user);
}

// With reloadPending_ set all entries are rebuilt; without it the folders are read again and only
// textures with new keys are added. The factory folder comes first and so wins over a user texture
// with the same key.
void TextureSwitchPopup::reloadTextures()
{
    if (reloadPending_) {
        // From scratch: the entries go, the grid is rebuilt by DoSetup.
        pendingSelection_ = nullptr;
        selectedTexture_ = nullptr;
        contextTexture_ = nullptr;
        textures_.clear();
        newTextures_.clear();
        qDeleteAll(textureMap_);
        textureMap_.clear();
        if (iconList_)
            iconList_->clear();
    }
    loadFolder(factoryTextureFolder(), false);
    loadFolder(texturesFolder(), true);
}

// With kindName_ "Abc" and no object name the group is "textureSwitchPopup" followed by "Abc", and
// the category is stored under that group, a slash and "Abc" again.
QString TextureSwitchPopup::settingsGroup() const
{
    return objectName().isEmpty() ? QStringLiteral("textureSwitchPopup") + kindName_ : objectName();
}

// Can be called at any time: the widgets are made on the first call, and later calls return early
// unless textures were added or a reload is pending.
void TextureSwitchPopup::DoSetup()
{
    if (!uiBuilt_) {
        uiBuilt_ = true;
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(12);
        auto* left = new QVBoxLayout;
        left->setContentsMargins(0, 0, 0, 0);
        left->setSpacing(0);
        categoryList_ = new QListWidget(this);
        categoryList_->setObjectName(QStringLiteral("textureSwitchCategoryList"));
        categoryList_->setProperty("CategoryList", true);
        left->addWidget(categoryList_);
        importButton_ = new LvPushButton(tr("Import..."), this);
        importButton_->setObjectName(QStringLiteral("textureSwitchImportButton"));
        importButton_->setToolTip(tr("Import a custom overlay"));
        importButton_->setDefault(false);
        importButton_->setAutoDefault(false);
        connect(importButton_, &LvPushButton::clicked, this, &TextureSwitchPopup::onAddTexture);
        left->addWidget(importButton_);
        layout->addLayout(left);
        iconList_ = new QListWidget(this);
        iconList_->setObjectName(QStringLiteral("textureSwitchIconList"));
        iconList_->setViewMode(QListView::IconMode);
        iconList_->setResizeMode(QListView::Fixed);
        iconList_->setMovement(QListView::Snap);
        iconList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        iconList_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        iconList_->setFocusPolicy(Qt::NoFocus);
        iconList_->setDragDropMode(QAbstractItemView::NoDragDrop);
        iconList_->setMouseTracking(true);
        iconList_->viewport()->setMouseTracking(true);
        // Context menu events can reach the list or its viewport, so both are watched.
        iconList_->installEventFilter(this);
        iconList_->viewport()->installEventFilter(this);
        layout->addWidget(iconList_, 2);
        connect(iconList_, &QListWidget::itemClicked, this, &TextureSwitchPopup::OnItemClicked);
        connect(iconList_, &QListWidget::itemEntered, this, &TextureSwitchPopup::OnListItemEntered);
        connect(categoryList_, &QListWidget::itemClicked, this, &TextureSwitchPopup::OnCategoryClicked);
    }
    if (newTextures_.empty() && !reloadPending_)
        return;
    if (reloadPending_) {
        reloadPending_ = false;
        // Categories otherwise add up from one refill to the next; after a reload one whose last
        // texture is gone has to disappear.
        categories_.clear();
    }
    // The selection is kept as an entry, because clearing the list destroys its items. A reload
    // has already emptied the list, so nothing is selected then.
    const QList<QListWidgetItem*> selected = iconList_->selectedItems();
    selectedTexture_ = selected.isEmpty() ? nullptr : entryOf(selected.first());
    iconList_->clear();
    iconList_->setMinimumSize(264, 596);
    iconList_->setGridSize(QSize(120, 142));
    iconList_->setIconSize(QSize(100, 100));
    for (int i = 0; i < int(textures_.size()); ++i) {
        TextureDef* texture = textures_[std::size_t(i)];
        if (!texture->category.isEmpty() && !categories_.contains(texture->category))
            categories_ << texture->category;
        QPixmap pixmap = texture->thumbnailPixmap();
        // Thumbnails of another size are centred on a transparent square, so that names line up.
        // At a pixel ratio of 1, one of 60x100 is drawn at (20, 0); one of 140x100 starts at -20
        // and loses 20 px on each side.
        if (pixmap.size() != QSize(100, 100)) {
            QPixmap centred(100, 100);
            centred.fill(Qt::transparent);
            QPainter painter(&centred);
            QRect target = pixmap.rect();
            target.moveCenter(centred.rect().center());
            painter.drawPixmap(target.topLeft(), pixmap);
            painter.end();
            pixmap = centred;
        }
        if (!texture->isUser) {
            SingleLayer layer;
            layer.fromString(texture->settings.value(key_).toString());
            if (layer.allowMoveFreely) {
                // The painter works in logical units, hence the division by the pixel ratio. On a
                // 100 px thumbnail the 24 px mark goes to (76, 76), the bottom right corner.
                // Painting detaches this pixmap from the texture's own, which stays unmarked.
                const QSize logical = pixmap.size() / pixmap.devicePixelRatio();
                QPainter painter(&pixmap);
                painter.drawPixmap(logical.width() - handMark().width(), logical.height() - handMark().height(),
                                   handMark());
            }
        }
        auto* item = new QListWidgetItem(QIcon(pixmap), texture->name, iconList_);
        item->setToolTip(texture->name);
        // The position in textures_, which entryOf turns back into the texture.
        item->setData(Qt::UserRole, i);
    }
    std::sort(categories_.begin(), categories_.end());
    categoryList_->clear();
    categoryList_->addItem(tr("All"));
    categoryList_->addItems(categories_);
    emit categoriesUpdated(categories_);
    // The column is 50 px wider than its longest category name: 90 px of text give 140, and no
    // categories at all give 50.
    int widest = 0;
    for (const QString& category : qAsConst(categories_))
        widest = std::max(widest, iconList_->fontMetrics().boundingRect(category).width());
    categoryList_->setFixedWidth(widest + 50);
    // The category saved when the popup was last hidden; the current one is the fallback when
    // nothing is stored.
    currentCategory_ = SharedSettings().value(settingsGroup() + QLatin1Char('/') + kindName_, currentCategory_).toString();
    FilterByCategory(currentCategory_);
    categoryList_->setCurrentRow(0);
    // A texture selected before the widgets existed takes precedence over the grid's former
    // selection. It is cleared as it is read, so it applies once.
    if (pendingSelection_)
        selectTexture(std::exchange(pendingSelection_, nullptr));
    else if (selectedTexture_)
        selectTexture(selectedTexture_);
    newTextures_.clear();
}

// Null for a null item, for one without a position and for a position outside the list, so callers
// test only the result.
TextureDef* TextureSwitchPopup::entryOf(QListWidgetItem* item) const
{
    if (!item)
        return nullptr;
    bool ok = false;
    const int position = item->data(Qt::UserRole).toInt(&ok);
    return ok && position >= 0 && position < int(textures_.size()) ? textures_[std::size_t(position)] : nullptr;
}

// An empty category shows everything. Items are hidden, not removed, so rows and stored positions
// stay as they are; before the widgets exist the category is just remembered.
void TextureSwitchPopup::FilterByCategory(const QString& category)
{
    currentCategory_ = category;
    if (!iconList_)
        return;
    for (int row = 0; row < iconList_->count(); ++row) {
        QListWidgetItem* item = iconList_->item(row);
        if (TextureDef* texture = entryOf(item))
            item->setHidden(!category.isEmpty() && texture->category != category);
    }
}

void TextureSwitchPopup::OnCategoryClicked(QListWidgetItem* item)
{
    if (!item || item->text().isEmpty())
        return;
    // The "All" row stands for the empty category, compared in its translated form.
    FilterByCategory(item->text() == tr("All") ? QString() : item->text());
}

// Marks the texture in the grid without sending a signal, so the chooser can call it in answer to
// one without starting a loop. Before the widgets exist the request waits for DoSetup.
void TextureSwitchPopup::selectTexture(TextureDef* texture)
{
    if (!uiBuilt_) {
        pendingSelection_ = texture;
        return;
    }
    for (int row = 0; row < iconList_->count(); ++row)
        if (entryOf(iconList_->item(row)) == texture) {
            iconList_->setCurrentRow(row);
            break;
        }
    selectedTexture_ = texture;
    // A chosen texture of another category brings its category forward.
    if (!previewing_ && texture && !currentCategory_.isEmpty() && texture->category != currentCategory_) {
        const QList<QListWidgetItem*> found = categoryList_->findItems(texture->category, Qt::MatchExactly);
        if (!found.isEmpty()) {
            categoryList_->setCurrentItem(found.first());
            FilterByCategory(texture->category);
        }
    }
}

TextureDef* TextureSwitchPopup::findTextureByFile(const QString& path) const
{
    // Only file names are compared, in composed form: an accented letter stored as one character
    // matches the same letter stored as base letter plus accent. With equal names the first in
    // sort order is returned.
    const QString name = QFileInfo(path).fileName().normalized(QString::NormalizationForm_C);
    if (name.isEmpty())
        return nullptr;
    for (TextureDef* texture : textures_)
        if (QFileInfo(texture->imagePath).fileName().normalized(QString::NormalizationForm_C) == name)
            return texture;
    return nullptr;
}

// Picks within the category of the selected texture and never returns that texture itself. Null
// comes back when nothing is selected or the category holds no other; the selection is left to the
// caller.
TextureDef* TextureSwitchPopup::randomTexture()
{
    DoSetup();
    const QList<QListWidgetItem*> selected = iconList_->selectedItems();
    TextureDef* current = selected.size() == 1 ? entryOf(selected.first()) : nullptr;
    if (!current)
        return nullptr;
    std::vector<TextureDef*> candidates;
    for (TextureDef* texture : textures_)
        if (texture != current && texture->category == current->category)
            candidates.push_back(texture);
    if (candidates.empty())
        return nullptr;
    if (candidates.size() == 1)
        return candidates.front();
    // Any of them, the last included.
    return candidates[std::size_t(random_.NextInt(int(candidates.size())))];
}

// The order matters: the flags and the grid are ready before show, which reports the opening
// through showEvent; full transparency avoids a flash at the old place; and place runs after show
// because it needs the final size.
void TextureSwitchPopup::popupAt(const QPoint& topLeft, const QPoint& bottomRight, const QString& configText)
{
    configText_ = configText;
    accepted_ = false;
    DoSetup();
    setWindowOpacity(0.0);
    show();
    place(topLeft, bottomRight);
    if (selectedTexture_)
        selectTexture(selectedTexture_);
    startFade(0.0, 1.0);
}

void TextureSwitchPopup::startFade(qreal from, qreal to)
{
    // Stopping an animation midway does not emit finished, so a fade-out cut short by a new
    // opening does not hide the popup.
    fade_->stop();
    fade_->setDuration(150);
    fade_->setStartValue(from);
    fade_->setEndValue(to);
    fade_->start();
}

// Both fades end here, and the opacity tells them apart: near 0 the popup was fading out, near 1
// it stays. After a click open_ is already false, so hiding sends no second close notice.
void TextureSwitchPopup::OnShowHideAnimationFinished()
{
    if (windowOpacity() < 0.05) {
        hide();
        close();
    }
}

// The points are the anchor's top left and bottom right corners on the screen. Take a popup of
// 420x640, an area with right 1919 and bottom 1079, and an anchor from (1700, 300) to (1810, 450).
// Below needs 450 + 640 = 1090 and above starts at -340, so neither fits. On the right 1810 + 420
// is too far, on the left 1700 - 420 = 1280 fits, and 300 + 640 = 940 fits downwards: the popup
// goes to (1280, 300).
void TextureSwitchPopup::place(const QPoint& a, const QPoint& b)
{
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const int w = width(), h = height();
    const int l = area.left(), t = area.top(), r = area.right(), bt = area.bottom();
    // Below or above the anchor first, then beside it, else centred on it.
    int x = a.x() + w < r ? a.x() : b.x() - w;
    const bool xFits = a.x() + w < r || b.x() - w > l;
    int y = b.y() + h < bt ? b.y() : a.y() - h;
    const bool yFits = b.y() + h < bt || a.y() - h > t;
    if (xFits && yFits) {
        move(x, y);
        return;
    }
    const bool sideFits = b.x() + w < r || a.x() - w > l;
    x = b.x() + w < r ? b.x() : a.x() - w;
    const bool besideY = a.y() + h < bt || b.y() - h > t;
    y = a.y() + h < bt ? a.y() : b.y() - h;
    if (sideFits && besideY) {
        move(x, y);
        return;
    }
    // Here the height fits neither way, so the popup is centred on the anchor's middle at
    // whichever side has room, or put in the bottom right corner of the area.
    const int middle = (a.y() + b.y()) / 2 - h / 2;
    if (b.x() + w < r)
        move(b.x(), middle);
    else if (a.x() - w > l)
        move(a.x() - w, middle);
    else
        move(r - w, bt - h);
}

void TextureSwitchPopup::OnListItemEntered(QListWidgetItem* item)
{
    // After a click the popup is still visible while it fades; a hover in that time must not
    // replace the choice.
    if (!item || accepted_)
        return;
    if (TextureDef* texture = entryOf(item)) {
        // previewing_ holds only during the signal, so it covers listeners that are called
        // directly. False means no undo step.
        previewing_ = true;
        emit TextureSelected(texture, false);
        previewing_ = false;
    }
}

void TextureSwitchPopup::OnItemClicked(QListWidgetItem* item)
{
    // A click while the choice fades out chooses nothing more.
    if (accepted_ && !open_)
        return;
    if (TextureDef* texture = entryOf(item)) {
        // The choice is reported before the close notice, so that it lands inside the running
        // preview which the notice then accepts.
        selectedTexture_ = texture;
        emit TextureSelected(texture, true);
    }
    if (item) {
        // Cleared before the fade, so the hide at its end finds the popup already reported as
        // closed.
        accepted_ = true;
        // The popup hides and closes at the end of the fade.
        open_ = false;
        startFade(1.0, 0.0);
    }
    emit popupClosed(accepted_);
}

void TextureSwitchPopup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The popup is placed once per showing, so the window that holds the chooser is watched: when
    // it moves or is resized the popup would be left in the wrong place.
    if (parentWidget() && parentWidget()->window() != this) {
        watchedWindow_ = parentWidget()->window();
        watchedWindow_->installEventFilter(this);
    }
    open_ = true;
    // The texture in use is the one shown, however far down the grid it is.
    const QList<QListWidgetItem*> selected = iconList_ ? iconList_->selectedItems() : QList<QListWidgetItem*>();
    selectedTexture_ = selected.isEmpty() ? nullptr : entryOf(selected.first());
    if (!selected.isEmpty())
        iconList_->scrollToItem(selected.first(), QAbstractItemView::PositionAtCenter);
    // Sent with open_ already set, so a listener that closes the popup straight away still gets a
    // close notice.
    emit popupOpen();
}

bool TextureSwitchPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (iconList_ && (watched == iconList_ || watched == iconList_->viewport()) &&
        event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        // itemAt needs viewport coordinates, so a position given relative to the list is mapped
        // first.
        const QPoint at = watched == iconList_ ? iconList_->viewport()->mapFrom(iconList_, menuEvent->pos())
                                               : menuEvent->pos();
        if (showContextMenu(at, menuEvent->globalPos()))
            return true;
        return QDialog::eventFilter(watched, event);
    }
    if (watched == watchedWindow_ && isVisible()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::DragMove:
        case QEvent::NonClientAreaMouseButtonPress:
            // Hiding counts as a dismissal: the preview is taken back.
            hide();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TextureSwitchPopup::hideEvent(QHideEvent* event)
{
    // The menu of an icon goes with the icons.
    if (menu_->isVisible())
        menu_->close();
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    // The category is stored at every hide, however the popup was dismissed, and DoSetup reads it
    // back.
    SharedSettings().setValue(settingsGroup() + QLatin1Char('/') + kindName_, currentCategory_);
    // The chooser measures its pause from here, so the press that hid the popup does not reopen
    // it.
    closeTimer_.restart();
    QDialog::hideEvent(event);
    // A click outside closes a popup window by hiding it.
    if (open_) {
        // Cleared before the signal, so a listener that hides or closes the popup in turn does not
        // cause a second notice. accepted_ is false unless a choice or an import was made during
        // this showing.
        open_ = false;
        emit popupClosed(accepted_);
    }
}

void TextureSwitchPopup::closeEvent(QCloseEvent* event)
{
    // Covers a close that comes while the popup is still open. The hide and the reject that can
    // follow find open_ false and stay silent.
    if (open_) {
        open_ = false;
        closeTimer_.restart();
        emit popupClosed(accepted_);
    }
    QDialog::closeEvent(event);
}

// Escape ends up here and counts as a dismissal even if accepted_ is set. open_ is cleared first,
// since QDialog::reject hides the popup and hideEvent would otherwise report accepted_.
void TextureSwitchPopup::reject()
{
    const bool wasOpen = open_;
    open_ = false;
    if (wasOpen)
        emit popupClosed(false);
    QDialog::reject();
}

void TextureSwitchPopup::reloadAndRestore()
{
    // Set before reloadTextures, which then deletes the old entries, and cleared by DoSetup, so
    // the three calls belong together in this order. The automatic choice is held back because
    // restoreConfig brings the former one back.
    reloadPending_ = true;
    suppressAutoSelect_ = true;
    reloadTextures();
    suppressAutoSelect_ = false;
    DoSetup();
    emit restoreConfig(key_);
}

// Deletes every entry, so a TextureDef pointer taken before this call must not be used after it;
// callers keep the file name instead.
void TextureSwitchPopup::reloadFromScratch()
{
    reloadPending_ = true;
    reloadTextures();
    DoSetup();
}

// Reports the texture the way hovering does: no undo step and no change of category.
void TextureSwitchPopup::preview(TextureDef* texture)
{
    previewing_ = true;
    emit TextureSelected(texture, false);
    previewing_ = false;
}

bool TextureSwitchPopup::showContextMenu(const QPoint& viewportPos, const QPoint& globalPos)
{
    contextTexture_ = nullptr;
    TextureDef* texture = entryOf(iconList_->itemAt(viewportPos));
    // Only the user's own textures can be changed.
    if (!texture || !texture->isUser)
        return false;
    // Kept for the menu's actions, because popup returns at once and the action is triggered
    // later.
    contextTexture_ = texture;
    menu_->clear();
    menu_->addAction(editAction_);
    menu_->addAction(deleteAction_);
    // configText_ is the text of the layer in use, so it can only be written into the texture that
    // is selected.
    if (texture == selectedTexture_)
        menu_->addAction(updateAction_);
    menu_->popup(globalPos);
    return true;
}

void TextureSwitchPopup::onTexturePreview(int key, QString params)
{
    emit texturePreview(key, params);
}

void TextureSwitchPopup::onEditTexture()
{
    TextureDef* texture = contextTexture_;
    if (!texture || !texture->isUser)
        return;
    // The dialog is given the category list, which is empty until the grid has been set up.
    if (categories_.isEmpty())
        DoSetup();
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    {
        ImportOverlays dialog(key_, categories_, texture, owner);
        connect(&dialog, &ImportOverlays::texturePreview, this, &TextureSwitchPopup::onTexturePreview);
        runDialog(dialog);
    }
    // The entry goes with the reload; it is found again by its file.
    const QString image = texture->imagePath;
    reloadFromScratch();
    // The edited texture is applied without an undo step. If no entry has its file name any more,
    // the saved state is put back.
    if (TextureDef* found = findTextureByFile(image))
        preview(found);
    else
        emit restoreConfig(key_);
}

void TextureSwitchPopup::onDeleteTexture()
{
    TextureDef* texture = contextTexture_;
    if (!texture || !texture->isUser)
        return;
    const auto answer = LvMessageBox::warning(this, tr("Delete Texture"),
                                              tr("Are you sure you want to delete %1?").arg(texture->name),
                                              LvMessageBox::Ok | LvMessageBox::Cancel, LvMessageBox::NoButton);
    if (answer != LvMessageBox::Ok)
        return;
    // Only the user's folder holds user entries; the alpha file stays.
    const QString folder = QFileInfo(texturesFolder()).canonicalFilePath();
    for (const QString& path : {texture->imagePath, texture->thumbnailPath, texture->settingsPath})
        if (QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath() == folder)
            QFile::remove(path);
    reloadFromScratch();
}

// Writes the text passed to popupAt into the texture's settings file. A failed save gives a
// warning, while the entry in memory keeps the new text; the popup closes either way.
void TextureSwitchPopup::onUpdateTexture()
{
    TextureDef* texture = contextTexture_;
    if (!texture || !texture->isUser)
        return;
    if (!texture->settingsLoaded)
        texture->loadSettings();
    // A key of 0 names no setting to replace, so the settings are saved as they were read.
    if (texture->key != 0)
        texture->settings.setValue(texture->key, configText_);
    const MediaParams settings = texture->settings;
    QString error;
    if (!settings.saveToFile(texture->settingsPath, texture->kindName, &error))
        LvMessageBox::warning(this, tr("Permissions Error"),
                              tr("File could not be written. Please check permissions."));
    // The notice says false, so whatever hovering changed is taken back, and open_ is cleared so
    // that the hide does not send another.
    open_ = false;
    emit popupClosed(false);
    QDialog::reject();
}

void TextureSwitchPopup::onAddTexture(bool)
{
    if (categories_.isEmpty())
        DoSetup();
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    QString imported;
    {
        ImportOverlays dialog(key_, categories_, nullptr, owner);
        connect(&dialog, &ImportOverlays::texturePreview, this, &TextureSwitchPopup::onTexturePreview);
        runDialog(dialog);
        // The path is copied while the dialog still exists, and it is all that is needed to find
        // the texture after the reload.
        if (TextureDef* overlay = dialog.importedOverlay())
            imported = overlay->imagePath;
    }
    // Without an import the dialog may still have sent previews, so the saved state is put back
    // and no reload is done.
    if (imported.isEmpty()) {
        emit restoreConfig(key_);
        return;
    }
    reloadPending_ = true;
    suppressAutoSelect_ = true;
    reloadTextures();
    suppressAutoSelect_ = false;
    DoSetup();
    TextureDef* found = findTextureByFile(imported);
    if (!found) {
        emit restoreConfig(key_);
        return;
    }
    Analytics::track(QStringLiteral("Overlays"), QStringLiteral("Imported"));
    // previewing_ keeps selectTexture from changing the category. With accepted_ set, hovering no
    // longer previews, and a click outside keeps the imported texture instead of taking it back; a
    // click on another texture still works because the popup is open.
    previewing_ = true;
    accepted_ = true;
    selectTexture(found);
    emit TextureSelected(found, true);
    previewing_ = false;
}

// While the popup is dragged its lists must not take the mouse events. Before the first DoSetup
// the lists are null and are skipped.
void TextureSwitchPopup::setListsTransparentForMouse(bool transparent)
{
    for (QListWidget* list : { categoryList_, iconList_ })
        if (list)
            list->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
}

void TextureSwitchPopup::mousePressEvent(QMouseEvent* event)
{
    // A popup window also receives presses outside its frame; these start no drag and go on to
    // QDialog, where they can dismiss it.
    if (event->button() == Qt::LeftButton && frameGeometry().contains(event->globalPos())) {
        raise();
        // The grip point within the window: with the frame at (300, 200) a press at (310, 215)
        // gives (10, 15), and moving the mouse to (410, 315) puts the window at (400, 300).
        dragOffset_ = event->globalPos() - frameGeometry().topLeft();
        setListsTransparentForMouse(true);
        event->accept();
    }
    QDialog::mousePressEvent(event);
}

void TextureSwitchPopup::mouseMoveEvent(QMouseEvent* event)
{
    // A null offset means that no drag is going on, so moves with the button held but not started
    // here leave the window in place.
    if ((event->buttons() & Qt::LeftButton) && !dragOffset_.isNull()) {
        move(event->globalPos() - dragOffset_);
        event->accept();
    }
    QDialog::mouseMoveEvent(event);
}

void TextureSwitchPopup::mouseReleaseEvent(QMouseEvent* event)
{
    // Ends the drag: the lists take the mouse again, and the offset goes back to null so that
    // later moves do nothing.
    if (!dragOffset_.isNull()) {
        setListsTransparentForMouse(false);
        dragOffset_ = QPoint();
    }
    QDialog::mouseReleaseEvent(event);
}
