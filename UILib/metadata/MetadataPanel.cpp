/*
 * Shows the metadata of the model's current image as a grid of rows and, in the standalone form,
 * writes edits back to the selected images. The table kRows drives the construction: buildRows()
 * makes an editor for each row and addRow() places it and files it under its role. Values come in
 * through the model's signals, which end in updateRow(); edits leave through the line edits'
 * editingFinished, the pickers' clicks and the chips' remove requests. The panel follows the model
 * only while it is expanded: attach() and detach() switch that, and attached_ and blank_ decide
 * whether rows show an image or nothing.
 */
#include "MetadataPanel.h"

#include "ChildSignals.h"
#include "ShortcutManager.h"

#include "AdjustCaptureTime.h"
#include "CollectionManager.h"
#include "ElidedLabel.h"
#include "ColorLabelPicker.h"
#include "FlagPicker.h"
#include "KeywordFlowWidget.h"
#include "KeywordsExtendedWidget.h"
#include "FileRenameRule.h"
#include "KeywordManager.h"
#include "LogToConsole.h"
#include "MediaItemsModel.h"
#include "MediaItemsSelectionModel.h"
#include "MetadataPresetManager.h"
#include "StarRatingWidget.h"
#include "VirtualPath.h"

#include <QAction>
#include <QCompleter>
#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

using Roles = MediaItemsModel;

// The pictures of a row button for the normal, disabled and active modes;
// an empty name leaves that mode to Qt.
struct RowButtonPictures
{
    QString normal;
    QString disabled;
    QString active;
};

// A 22 x 22 button at the end of a row, as the panel's rows carry them.
QToolButton* rowButton(QWidget* parent, const char* name, const QString& toolTip, const RowButtonPictures& pictures)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(toolTip);
    QIcon icon;
    icon.addFile(pictures.normal, QSize(), QIcon::Normal, QIcon::Off);
    // Without a file for the disabled mode, Qt derives a greyed picture from the normal one.
    if (!pictures.disabled.isEmpty())
        icon.addFile(pictures.disabled, QSize(), QIcon::Disabled, QIcon::Off);
    icon.addFile(pictures.active, QSize(), QIcon::Active, QIcon::Off);
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setFixedSize(22, 22);
    return button;
}

// Name of the dynamic property that ties a line edit to its role. lineEdit() sets it; the commit
// slot, the Escape handling and setEditorsEnabled() read it back, so one slot and one filter can
// serve all the line edits.
const char* const kRole = "Role";

// The rows in order: role, editable in the standalone form, standalone
// only, divider after.
struct RowSpec
{
    int role;
    bool editable;
    bool standaloneOnly;
    bool divider;
};

// The order here is the order on screen. The flags matter to buildRows() as follows: an editable
// row becomes a line edit or a picker in the standalone form, and a plain label otherwise if it is
// shown at all. A role may stand here only once, as editors_ keeps one editor per role.
const RowSpec kRows[] = {
    { Roles::FileNameRole, true, false, false },
    { Roles::CopyNameRole, true, true, false },
    { Roles::PathRole, false, false, false },
    { Roles::CaptureTimeRole, false, false, false },
    { Roles::DimensionsRole, false, false, false },
    { Roles::FileSizeRole, false, false, true },
    { Roles::ExposureTimeRole, false, false, false },
    { Roles::FStopRole, false, false, false },
    { Roles::ISORole, false, false, false },
    { Roles::FocalLengthRole, false, false, true },
    { Roles::CameraMakeRole, false, false, false },
    { Roles::CameraModelRole, false, false, false },
    { Roles::CameraSerialRole, false, false, false },
    { Roles::LensNameRole, false, false, true },
    { Roles::CopyrightStringRole, true, false, false },
    { Roles::ContactNameRole, true, false, false },
    { Roles::ContactEMailRole, true, false, false },
    { Roles::ContactAddressRole, true, false, false },
    { Roles::TitleRole, true, false, false },
    { Roles::DescriptionRole, true, false, true },
    { Roles::PickFlagRole, true, true, false },
    { Roles::StarRatingRole, true, true, false },
    { Roles::ColorLabelRole, true, true, true },
    { Roles::CollectionsRole, true, true, true },
    { Roles::KeywordsRole, true, true, true },
    { Roles::EditTimeRole, false, false, false },
};

// An entry line adds what is typed to the images and is then emptied; the present values stand as
// chips below it. The other line edits hold the value itself.
bool isEntryLine(int role)
{
    return role == Roles::KeywordsRole || role == Roles::CollectionsRole;
}

} // namespace

MetadataPanel::MetadataPanel(bool standalone, QWidget* parent)
    : ControlPanel(QStringLiteral("MetadataPanel"), tr("Metadata"), parent)
    , standalone_(standalone)
    , contents_(new QWidget(this))
{
    setObjectName(QStringLiteral("MetadataPanel"));
    // The menus come before the rows, because addRow() places a menu button only if its menu or
    // button already exists.
    if (standalone_)
        buildMenus();
    buildRows();
    registerShortcut(QKeySequence());
    contents_->setProperty("MetadataPanel", true);
    setContentWidget(contents_);
    connect(this, &ControlPanel::expandedChanged, this, &MetadataPanel::onExpandedChanged);
    // A collapsed panel keeps its values, read-only, while it folds away.
    connect(this, &ControlPanel::animationFinished, this, [this] {
        // The signal also comes after unfolding, when the rows must keep their values. The check
        // leaves only the end of a collapse to blank them.
        if (!expanded())
            showNoItem();
    });
    // Listed with the user's shortcuts, under "Organizing".
    auto* focusKeywordsAction = new QAction(tr("Add Keywords"), this);
    focusKeywordsAction->setObjectName(QStringLiteral("focusKeywords"));
    focusKeywordsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    focusKeywordsAction->setShortcutContext(Qt::WindowShortcut);
    connect(focusKeywordsAction, &QAction::triggered, this, &MetadataPanel::focusKeywords);
    // A shortcut works only for an action that belongs to a widget. With the window context set
    // above, the keys then work wherever the focus is in the window.
    addAction(focusKeywordsAction);
    auto* focusCollectionsAction = new QAction(tr("Specify Collections"), this);
    focusCollectionsAction->setObjectName(QStringLiteral("focusCollections"));
    connect(focusCollectionsAction, &QAction::triggered, this, &MetadataPanel::focusCollections);
    addAction(focusCollectionsAction);
    // Without a shortcut manager the actions still work, and "Add Keywords" keeps the key sequence
    // set on it directly.
    if (ShortcutManager* shortcuts = ShortcutManager::instance()) {
        const QStringList organizing{ tr("Organizing") };
        if (shortcuts->addAction(QStringLiteral("focusKeywords"), tr("Add Keywords"),
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K), focusKeywordsAction))
            shortcuts->setDefaultCategory(QStringLiteral("focusKeywords"), organizing);
        if (shortcuts->addAction(QStringLiteral("focusCollections"), tr("Specify Collections"), QKeySequence(),
                                 focusCollectionsAction))
            shortcuts->setDefaultCategory(QStringLiteral("focusCollections"), organizing);
    }
    // Nothing is attached yet, so the editors start read-only; updateRows() opens them once there
    // is a current image.
    setEditorsEnabled(false);
}

MetadataPanel::~MetadataPanel()
{
    // Comes first, while the child editors and the members their signals reach still exist. Later
    // the base class destructor deletes the children, when the members of this class are already
    // gone.
    ChildSignals::endEditAndCutFrom(this);
    detach();
}

// Creates one editor per table row that applies to this form of the panel. The branches run from
// the special roles to the general ones: the pickers must be taken out before the line edit test,
// since their rows are marked editable too and would otherwise become text fields.
void MetadataPanel::buildRows()
{
    auto* grid = new QGridLayout(contents_);
    grid->setContentsMargins(4, 8, 4, 4);
    grid->setSpacing(2);
    // The pickers mark every selected image.
    const auto itemSelection = [this] {
        return qobject_cast<MediaItemsSelectionModel*>(model_ ? model_->selectionModel() : nullptr);
    };
    for (const RowSpec& row : kRows) {
        if (row.standaloneOnly && !standalone_)
            continue;
        QWidget* editor = nullptr;
        if (row.role == Roles::PickFlagRole) {
            auto* flag = new FlagPicker(contents_);
            flag->setFocusPolicy(Qt::ClickFocus);
            connect(flag, &FlagPicker::clicked, this, [itemSelection](FlagPicker::FlagState state) {
                if (MediaItemsSelectionModel* selection = itemSelection())
                    selection->setFlagState(int(state), true);
            });
            editor = flag;
        } else if (row.role == Roles::StarRatingRole) {
            auto* rating = new StarRatingWidget(contents_);
            rating->setFocusPolicy(Qt::ClickFocus);
            connect(rating, &StarRatingWidget::clicked, this, [itemSelection](int stars) {
                if (MediaItemsSelectionModel* selection = itemSelection())
                    selection->setStarRating(stars, true);
            });
            editor = rating;
        } else if (row.role == Roles::ColorLabelRole) {
            auto* label = new ColorLabelPicker(contents_);
            label->setFocusPolicy(Qt::ClickFocus);
            connect(label, &ColorLabelPicker::clicked, this, [itemSelection](ColorLabelPicker::ColorLabel colorLabel) {
                if (MediaItemsSelectionModel* selection = itemSelection())
                    selection->setColorLabel(int(colorLabel), true);
            });
            editor = label;
        } else if (standalone_ && (row.editable || row.role == Roles::PathRole)) {
            QLineEdit* edit = lineEdit(row.role);
            if (row.role == Roles::PathRole)
                edit->setReadOnly(true);
            if (row.role == Roles::KeywordsRole) {
                edit->setPlaceholderText(tr("Apply Keywords"));
                edit->setToolTip(tr("Add multiple keywords separated by \",\" or make hierarchical keywords with \">\""));
            }
            if (row.role == Roles::CollectionsRole)
                edit->setPlaceholderText(tr("Specify Collections"));
            editor = edit;
        } else if (row.role == Roles::ExposureTimeRole || row.role == Roles::FStopRole) {
            // Rich text: the exposure's fraction set as a fraction, an
            // italic f-number sign.
            auto* label = new QLabel(contents_);
            label->setProperty("DataField", true);
            label->setTextFormat(Qt::RichText);
            label->setFixedHeight(label->fontMetrics().height() + 4);
            editor = label;
        } else {
            auto* label = new ElidedLabel(contents_);
            label->setElideMode(Qt::ElideMiddle);
            // One text line, as tall as the line edits' text.
            label->setFixedHeight(label->fontMetrics().height() + 4);
            editor = label;
        }
        // Gives every editor a stable name made from its role's key, by which style sheets and
        // findChild() can reach it.
        editor->setObjectName(MediaItemsModel::roleKey(row.role) + QStringLiteral("Widget"));
        addRow(row.role, editor, row.divider);
    }
}

QLineEdit* MetadataPanel::lineEdit(int role)
{
    auto* edit = new QLineEdit(contents_);
    edit->setProperty(kRole, role);
    // The path row takes no edits, so it needs neither the commit slot nor the filter that handles
    // Escape.
    if (role != Roles::PathRole) {
        connect(edit, &QLineEdit::editingFinished, this, &MetadataPanel::onLineEditEditingFinished);
        edit->installEventFilter(this);
    }
    return edit;
}

// Appends one row below everything placed so far and registers its editor. Besides the label and
// the editor it may add a button beside the editor, a line of chips below it and a divider below
// that. buildRows() must have named and set up the editor before.
void MetadataPanel::addRow(int role, QWidget* editor, bool divider)
{
    auto* grid = static_cast<QGridLayout*>(contents_->layout());
    // The count includes the chip lines and dividers of earlier calls, so a new row never lands on
    // one of them.
    const int line = grid->rowCount();
    auto* label = new QLabel(MediaItemsModel::roleDisplayName(role), contents_);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, line, 0);
    if (role == Roles::CaptureTimeRole && standalone_) {
        // The capture time row carries the command that adjusts it.
        auto* holder = new QWidget(contents_);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(editor, 1);
        adjustCaptureTime_ = rowButton(holder, "adjustCaptureTimeButton", tr("Adjust the capture time of selected images"),
                                       { "res:pencil-normal.png", "res:pencil-disabled.png", "res:pencil-active.png" });
        // Stays off until updateRow() finds a current image whose capture time can be adjusted.
        adjustCaptureTime_->setEnabled(false);
        connect(adjustCaptureTime_, &QToolButton::clicked, this,
                [this] { AdjustCaptureTime::adjustCaptureTime(model_, this); });
        row->addWidget(adjustCaptureTime_);
        grid->addWidget(holder, line, 1);
    } else if (role == Roles::DimensionsRole && standalone_) {
        // The dimensions row leads to the tool that changes them.
        cropRotate_ = rowButton(contents_, "cropRotateButton", tr("Jump to the Crop and Rotate panel"),
                                { "res:crop-normal.png", "res:crop-disabled.png", "res:crop-active.png" });
        // Switched on by updateRow() once the dimensions row has a text to show.
        cropRotate_->setEnabled(false);
        connect(cropRotate_, &QToolButton::clicked, this, &MetadataPanel::cropRotateClicked);
        grid->addWidget(withButton(editor, cropRotate_), line, 1);
    } else if (role == Roles::CopyNameRole && standalone_) {
        // A virtual copy's row leads to its master.
        jumpToMaster_ = rowButton(contents_, "jumpToMasterButton", tr("Jump to the master image"),
                                  { "res:RightArrow_Normal.png", "res:RightArrow_Disabled.png",
                                    "res:RightArrow_Hover.png" });
        // Hidden until updateRow() meets a virtual copy; other images have no master to jump to.
        jumpToMaster_->hide();
        connect(jumpToMaster_, &QToolButton::clicked, this, &MetadataPanel::jumpToMasterClicked);
        QWidget* box = withButton(editor, jumpToMaster_);
        box->layout()->setSpacing(4);
        grid->addWidget(box, line, 1);
    } else if (role == Roles::CopyrightStringRole && metadataActionButton_) {
        grid->addWidget(withButton(editor, metadataActionButton_), line, 1);
    } else if (role == Roles::KeywordsRole && keywordMenu_) {
        grid->addWidget(withButton(editor, menuButton(QStringLiteral("keywordButton"), tr("Keyword actions"), keywordMenu_,
                                                      { QStringLiteral("res:manage_preset.png"),
                                                        QStringLiteral("res:manage_preset_disabled.png"),
                                                        QStringLiteral("res:manage_preset_active.png"), 16, 20 })),
                        line, 1);
    } else if (role == Roles::CollectionsRole && collectionMenu_) {
        grid->addWidget(withButton(editor, menuButton(QStringLiteral("collectionButton"), tr("Collections of the selected images"),
                                                      collectionMenu_,
                                                      { QStringLiteral("res:collection.png"), QString(), QString(), 16, 20 })),
                        line, 1);
    } else {
        grid->addWidget(editor, line, 1);
    }
    // roles_ keeps the order in which updateRows() fills the rows, editors_ finds the widget for a
    // role. A role that is missing from them is passed over when the model reports changes.
    roles_.append(role);
    editors_.insert(role, editor);
    // The next free grid line. A library or chip line takes it and moves it on, so the divider
    // ends up below the chips and not between them and their entry line.
    int next = line + 1;
    // The current keywords and collections, under their entry lines.
    if (role == Roles::KeywordsRole) {
        // The keyword library under the keyword line: the current image's
        // keywords, and the library to apply more from.
        library_ = new KeywordsExtendedWidget(QStringLiteral("MetadataPanel"), contents_);
        connect(library_, &KeywordsExtendedWidget::removeKeywordsRequested, this,
                [this](const QSet<VirtualPath>& paths) { removeFromSelection(Roles::KeywordsRole, paths); });
        connect(library_, &KeywordsExtendedWidget::addKeywordsRequested, this, [this](const QSet<VirtualPath>& paths) {
            if (keywords_)
                keywords_->addKeywordsToImages(paths, selectedIndexes());
        });
        connect(library_, &KeywordsExtendedWidget::createKeywordCollectionRequested, this,
                &MetadataPanel::onCreateKeywordCollectionRequested);
        keywordChips_ = library_->currentKeywords();
        setAutoScrollDetector(library_->autoScrollDetector());
        // virginScanChanged() may be called at any time; the library starts from the value last
        // stored.
        library_->setVirginScan(virginScan_);
        grid->addWidget(library_, next++, 0, 1, 3);
    } else if (isEntryLine(role)) {
        // The current image's collections as chips; a chip's
        // remove button takes it off every selected image.
        auto* chips = new KeywordFlowWidget(contents_);
        chips->setObjectName(role == Roles::KeywordsRole ? QStringLiteral("keywordChips")
                                                         : QStringLiteral("collectionChips"));
        // Ordered by the collections' own names, not their whole paths.
        chips->setSortFunction([](const VirtualPath& a, const VirtualPath& b) {
            return a.fragments().value(a.fragments().size() - 1)
                       .localeAwareCompare(b.fragments().value(b.fragments().size() - 1))
                < 0;
        });
        chips->setCollection(role != Roles::KeywordsRole);
        connect(chips, &KeywordFlowWidget::removeKeywordsRequested, this,
                [this, role](const QSet<VirtualPath>& paths) { removeFromSelection(role, paths); });
        // A collection chip's menu shows that collection in the browser.
        connect(chips, &KeywordFlowWidget::jumpToCollectionRequested, this, &MetadataPanel::jumpToVirtualPath);
        grid->addWidget(chips, next++, 0, 1, 3);
        (role == Roles::KeywordsRole ? keywordChips_ : collectionChips_) = chips;
    }
    if (divider) {
        auto* line = new QFrame(contents_);
        line->setFrameShape(QFrame::HLine);
        line->setObjectName(QStringLiteral("divider"));
        line->setProperty("HorizontalDivider", true);
        grid->addWidget(line, next, 0, 1, 2);
        // Records the role a divider follows, not the divider itself.
        dividers_.append(role);
    }
}

// Can be called before or after setModel(): bindLibrary() starts the library only when both the
// manager and an attached model are there, and attach() calls it again. A null manager leaves the
// library stopped, and typed keywords are then dropped with a log message.
void MetadataPanel::setKeywordManager(KeywordManager* manager)
{
    keywords_ = manager;
    bindLibrary();
    auto* edit = qobject_cast<QLineEdit*>(editors_.value(Roles::KeywordsRole));
    // The completer is set up once per line edit. A second call finds it in place and makes no
    // second connection, which would add each picked keyword twice.
    if (keywords_ && edit && !edit->completer()) {
        keywords_->setupCompleter(edit);
        if (QCompleter* completer = edit->completer())
            connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
                    &MetadataPanel::onKeywordCompleterActivated);
    }
}

// Sets up the entry line's completer as setKeywordManager() does, but has no library to bind: the
// collection chips are filled by updateRow() from the model alone.
void MetadataPanel::setCollectionManager(CollectionManager* manager)
{
    collections_ = manager;
    auto* edit = qobject_cast<QLineEdit*>(editors_.value(Roles::CollectionsRole));
    if (collections_ && edit && !edit->completer()) {
        collections_->setupCompleter(edit);
        if (QCompleter* completer = edit->completer())
            connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
                    &MetadataPanel::onCollectionCompleterActivated);
    }
}

void MetadataPanel::bindLibrary()
{
    if (!library_)
        return;
    // The library is always stopped first, so that calling this again with another manager or
    // model starts it afresh instead of on top of the old binding.
    library_->deinitialize();
    // A folded panel's library follows nothing, like its rows.
    if (keywords_ && attached_)
        library_->initialize(keywords_, model_ ? model_->filterSortSettings() : nullptr);
}

// Moves the panel to another model, or to none with null. The old connections go before model_
// changes. A collapsed panel only stores the model; onExpandedChanged() attaches to it later.
// Passing the same model again connects anew but skips measuring the time rows.
void MetadataPanel::setModel(MediaItemsModel* model)
{
    detach();
    const bool changed = model != model_;
    model_ = model;
    if (changed)
        fitTimeRows();
    if (expanded())
        attach();
}

// A time cut in the middle reads as another time: its rows keep room for
// the widest date of the model's format (a two-digit day in each month).
void MetadataPanel::fitTimeRows()
{
    QStringList samples;
    if (model_) {
        // Twelve samples, one per month, since month names differ in width. Day 28 exists in every
        // month and, like the time 23:58:58, has two digits in each part.
        for (int month = 1; month <= 12; ++month)
            samples << model_->dateTimeText(QDateTime(QDate(2028, month, 28), QTime(23, 58, 58)), false);
    }
    for (int role : { int(Roles::CaptureTimeRole), int(Roles::EditTimeRole) }) {
        auto* label = qobject_cast<ElidedLabel*>(editors_.value(role));
        if (!label)
            continue;
        // Without a model there are no samples, so the minimum falls back to 0 and the row may
        // shrink freely.
        int widest = 0;
        for (const QString& sample : qAsConst(samples))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(sample) + 1);
        label->setMinimumWidth(widest);
    }
}

// Collapsing only cuts the panel off from the model. The rows are blanked later, when the fold
// animation ends, so the values do not vanish while they can still be seen.
void MetadataPanel::onExpandedChanged(bool expanded)
{
    if (expanded)
        attach();
    else
        detach();
}

// Starts following the model: marks the panel attached, binds the library, connects the signals
// and fills the rows. A second call does nothing until detach() has run, so no signal is connected
// twice.
void MetadataPanel::attach()
{
    if (attached_ || !model_)
        return;
    // Set before the calls below: bindLibrary() and updateRow() both read it and would treat the
    // panel as folded otherwise.
    attached_ = true;
    bindLibrary();
    modelConnections_ << connect(model_, &QAbstractItemModel::dataChanged, this,
                                 [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                        const QVector<int>& roles) {
                                     const QModelIndex current = currentIndex();
                                     // Only a change that covers the current image matters. With
                                     // row 5 current, a change of rows 3 to 4 is ignored and one
                                     // of rows 3 to 8 is taken, provided it lies under the same
                                     // parent.
                                     if (!current.isValid() || current.parent() != topLeft.parent()
                                         || current.row() < topLeft.row() || current.row() > bottomRight.row())
                                         return;
                                     // By Qt's convention an empty role list means that any role
                                     // may have changed, so all rows are read again.
                                     if (roles.isEmpty()) {
                                         updateRows();
                                         return;
                                     }
                                     for (int role : roles) {
                                         // Models also report roles this panel has no row for;
                                         // those are skipped.
                                         if (roles_.contains(role))
                                             updateRow(role);
                                     }
                                 });
    // Blanks the rows while the model still stands, so nothing from the old contents stays on show
    // during the reset. modelReset then fills them from the new current item.
    modelConnections_ << connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, &MetadataPanel::showNoItem);
    modelConnections_ << connect(model_, &QAbstractItemModel::modelReset, this, &MetadataPanel::showCurrentItem);
    if (QItemSelectionModel* selection = model_->selectionModel())
        modelConnections_ << connect(selection, &QItemSelectionModel::currentChanged, this,
                                     &MetadataPanel::showCurrentItem);
    showCurrentItem();
}

void MetadataPanel::showCurrentItem()
{
    updateRows();
    // "Save Changes" only for a preset chosen since this image was shown.
    if (presets_ && currentIndex().isValid())
        presets_->selectPreset(QUuid());
}

// Stops following the model but leaves the texts as they are; whoever wants them gone calls
// showNoItem(). Harmless when not attached, so setModel() and the destructor call it without
// asking.
void MetadataPanel::detach()
{
    // Each connection is cut by its own handle, so other connections between the model and this
    // panel, or anyone else, are left alone.
    for (const QMetaObject::Connection& connection : qAsConst(modelConnections_))
        disconnect(connection);
    modelConnections_.clear();
    attached_ = false;
    if (library_)
        library_->deinitialize();
    setEditorsEnabled(false);
}

void MetadataPanel::showNoItem()
{
    // The selection may still have a valid current index, for instance just before a reset. The
    // flag makes updateRows() and updateRow() take it as none, and lasts only for this one pass.
    blank_ = true;
    updateRows();
    blank_ = false;
}

QModelIndex MetadataPanel::currentIndex() const
{
    QItemSelectionModel* selection = model_ ? model_->selectionModel() : nullptr;
    return selection ? selection->currentIndex() : QModelIndex();
}

// The images an edit applies to. If nothing is selected but there is a current image, that one
// stands in; with neither, the list is empty.
QModelIndexList MetadataPanel::selectedIndexes() const
{
    QItemSelectionModel* selection = model_ ? model_->selectionModel() : nullptr;
    QModelIndexList indexes = selection ? selection->selectedIndexes() : QModelIndexList();
    const QModelIndex current = currentIndex();
    if (indexes.isEmpty() && current.isValid())
        indexes.append(current);
    return indexes;
}

// Opens or closes the editors for changes without touching their values. This is the coarse
// switch: updateRow() afterwards closes the name fields that do not fit the image, so it has to
// run after this one.
void MetadataPanel::setEditorsEnabled(bool enabled)
{
    // The menu buttons work on the shown item.
    for (QToolButton* button : contents_->findChildren<QToolButton*>(QString(), Qt::FindChildrenRecursively)) {
        // Buttons without a menu are left alone. Adjusting the time, cropping and jumping to the
        // master depend on more than a shown image, and updateRow() handles them.
        if (button->menu())
            button->setEnabled(enabled);
    }
    for (QWidget* editor : qAsConst(editors_)) {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setReadOnly(!enabled || edit->property(kRole).toInt() == Roles::PathRole);
        // The pickers keep their look; they only stop taking changes.
        else if (auto* flag = qobject_cast<FlagPicker*>(editor))
            flag->setReadOnly(!enabled);
        else if (auto* rating = qobject_cast<StarRatingWidget*>(editor))
            rating->setReadOnly(!enabled);
        else if (auto* label = qobject_cast<ColorLabelPicker*>(editor))
            label->setReadOnly(!enabled);
    }
}

void MetadataPanel::updateRows()
{
    const QModelIndex current = blank_ ? QModelIndex() : currentIndex();
    // Goes before the loop on purpose. For a virtual copy, updateRow() makes the file name
    // read-only again; the other way round this call would reopen it.
    setEditorsEnabled(attached_ && current.isValid());
    for (int role : qAsConst(roles_))
        updateRow(role);
}

void MetadataPanel::updateDimensions()
{
    if (attached_ && currentIndex().isValid())
        updateRow(Roles::DimensionsRole);
}

void MetadataPanel::virginScanChanged(bool virginScan)
{
    virginScan_ = virginScan;
    if (library_)
        library_->setVirginScan(virginScan);
}

// Brings one row in line with the current image, or empties it when the panel is detached, blanked
// or has no current image. The editor's class decides how the value is shown, and each branch but
// the last returns once it is done. A role without an editor is ignored, so callers need not
// check.
void MetadataPanel::updateRow(int role)
{
    QWidget* editor = editors_.value(role);
    if (!editor)
        return;
    const QModelIndex current = attached_ && !blank_ ? currentIndex() : QModelIndex();
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        if (isEntryLine(role)) {
            // Text typed with no image shown waits for the next one.
            if (current.isValid())
                edit->clear();
            // An empty set removes the chips when no image is shown, though text typed in the line
            // itself stays.
            const QSet<VirtualPath> paths =
                current.isValid() ? model_->data(current, role).value<QSet<VirtualPath>>() : QSet<VirtualPath>();
            if (role == Roles::KeywordsRole)
                library_->setCurrentKeywords(paths);
            else
                collectionChips_->setKeywords(paths);
        } else {
            // setText() also clears the field's modified mark. onLineEditEditingFinished() relies
            // on that to tell the model's text from the user's.
            edit->setText(current.isValid() ? model_->displayText(current, role, true, true) : QString());
            // A long path keeps its end (the folder) in view.
            if (role == Roles::PathRole) {
                edit->setCursorPosition(edit->text().size());
                edit->setToolTip(edit->text());
            } else {
                // Other long values show their beginning, where setText() alone would leave the
                // cursor, and so the view, at the end.
                edit->setCursorPosition(0);
            }
        }
        // A virtual copy's file belongs to its master.
        if (role == Roles::FileNameRole && current.isValid())
            edit->setReadOnly(model_->data(current, Roles::IsVirtualCopyRole).toBool());
        if (role == Roles::CopyNameRole) {
            const bool copy = current.isValid() && model_->data(current, Roles::IsVirtualCopyRole).toBool();
            // Only a virtual copy has a copy name to edit. With no image the field keeps the
            // read-only state from setEditorsEnabled().
            if (current.isValid())
                edit->setReadOnly(!copy);
            if (jumpToMaster_)
                jumpToMaster_->setVisible(copy);
        }
        return;
    }
    if (auto* flag = qobject_cast<FlagPicker*>(editor)) {
        flag->setFlagState(FlagPicker::FlagState(current.isValid() ? model_->data(current, role).toInt() : 0));
        return;
    }
    if (auto* rating = qobject_cast<StarRatingWidget*>(editor)) {
        rating->setStarRating(current.isValid() ? model_->data(current, role).toInt() : 0);
        return;
    }
    if (auto* label = qobject_cast<ColorLabelPicker*>(editor)) {
        // The model holds the label as a string and the picker wants its own enum, hence the
        // conversion. Without an image the value is 0, as with the flag and the stars.
        label->setColorLabel(ColorLabelPicker::ColorLabel(
            current.isValid() ? ColorLabelPicker::colorLabelFromString(model_->data(current, role).toString()) : 0));
        return;
    }
    if (role == Roles::CaptureTimeRole && adjustCaptureTime_)
        adjustCaptureTime_->setEnabled(current.isValid() && AdjustCaptureTime::canAdjust(model_));
    if (auto* label = qobject_cast<QLabel*>(editor)) {
        label->setText(current.isValid() ? model_->displayText(current, role, true, true) : QString());
        return;
    }
    if (auto* label = qobject_cast<ElidedLabel*>(editor)) {
        const QString text = current.isValid() ? model_->displayText(current, role, false, false) : QString();
        label->setText(text);
        // Nothing to crop while no dimensions are known.
        if (role == Roles::DimensionsRole && cropRotate_)
            cropRotate_->setEnabled(!text.isEmpty());
    }
}

// Commits a line edit, both on Return and when the focus leaves it. The file name goes to
// renameCurrentFile(), the entry lines to their managers, and other fields are written to every
// selected image. Read-only fields and a detached panel are passed over, so leaving a field that
// shows no image writes nothing.
void MetadataPanel::onLineEditEditingFinished()
{
    auto* edit = qobject_cast<QLineEdit*>(sender());
    if (!attached_ || !edit || edit->isReadOnly())
        return;
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int role = edit->property(kRole).toInt();
    if (role == Roles::FileNameRole) {
        renameCurrentFile(edit);
        return;
    }
    if (isEntryLine(role)) {
        const QString text = edit->text();
        // Emptied before the text is used: the signal comes again when the focus leaves the line,
        // and must not find the same text a second time.
        edit->clear();
        if (role == Roles::KeywordsRole)
            onKeywordCompleterActivated(text);
        else
            onCollectionCompleterActivated(text);
        return;
    }
    // Return leaves the field, changed or not; text put back from the
    // model (after Escape, say) is no edit.
    edit->clearFocus();
    // clearFocus() can emit editingFinished again and so run this slot once more inside the first
    // call. The inner call then writes the text and clears the mark, and the outer one stops here,
    // so an edit is written once.
    if (!edit->isModified())
        return;
    edit->setModified(false);
    const QString text = edit->text();
    // A field still showing the current image's value is no edit; a
    // refused write keeps the typed text until the row is shown again.
    if (model_->data(current, role).toString() != text)
        model_->setIndexesData(selectedIndexes(), text, role);
}

// Renames the file of the current image only, whatever else is selected. FileRenameRule settles
// the final name, including the extension, and whether the model is asked at all.
void MetadataPanel::renameCurrentFile(QLineEdit* edit)
{
    const QModelIndex current = currentIndex();
    const QString currentName = model_->data(current, Roles::FileNameRole).toString();
    edit->clearFocus();
    const QString typed = edit->text();
    // Put back before the outcome is known, so a refused or failed rename leaves the present name
    // in the field. The new name appears when updateRow() next reads it from the model.
    edit->setText(currentName);
    QString renamed;
    QString reason;
    switch (FileRenameRule::apply(currentName, typed, &renamed, &reason)) {
    case FileRenameRule::Unchanged:
        return;
    case FileRenameRule::Refused:
        emit renameRefused(reason);
        return;
    case FileRenameRule::Rename:
        break;
    }
    // A failure here is only logged; renameRefused is for names the rule itself turns down.
    if (!model_->renameItemFile(current, renamed))
        LogToConsole(QStringLiteral("MetadataPanel: renaming %1 to %2 failed").arg(currentName, renamed));
}

// Takes both a picked completion and the text committed from the keyword line. The text is parsed
// into keyword paths, which go through the manager's canonicalKeywordPaths(); what comes back is
// added to the selected images, or to the current one if none is selected. An empty result adds
// nothing.
void MetadataPanel::onKeywordCompleterActivated(const QString& text)
{
    if (!keywords_) {
        LogToConsole(QStringLiteral("MetadataPanel: no keyword manager, typed keywords dropped"));
        return;
    }
    const VirtualPathSet typed = VirtualPath::parseList(VirtualPath::KeywordScheme, text);
    const VirtualPathSet stored = keywords_->canonicalKeywordPaths(typed);
    if (!stored.isEmpty())
        keywords_->addKeywordsToImages(stored, selectedIndexes());
}

// Serves the remove buttons of both kinds of chips. The keyword manager is handed the images to
// change, while the collection manager works out the selected ones itself. If the role's manager
// was never set, the request is logged and dropped.
void MetadataPanel::removeFromSelection(int role, const QSet<VirtualPath>& paths)
{
    if (role == Roles::KeywordsRole && keywords_)
        keywords_->removeKeywordsFromImages(paths, selectedIndexes());
    else if (role == Roles::CollectionsRole && collections_)
        collections_->removeCollectionsFromSelectedImages(paths);
    else
        LogToConsole(QStringLiteral("MetadataPanel: no manager to remove %1 paths with").arg(paths.size()));
}

void MetadataPanel::onCollectionCompleterActivated(const QString& text)
{
    if (!collections_) {
        LogToConsole(QStringLiteral("MetadataPanel: no collection manager, typed collections dropped"));
        return;
    }
    const VirtualPathSet typed = VirtualPath::parseList(VirtualPath::CollectionScheme, text);
    if (typed.isEmpty())
        return;
    // Collections typed for the first time are created before the images are put into them.
    for (const VirtualPath& collection : typed) {
        if (!collections_->containsCollection(collection))
            collections_->addCollection(collection);
    }
    collections_->addCollectionsToSelectedImages(typed);
}

// Makes Escape drop an edit in any line edit that lineEdit() gave this filter to. It acts on the
// release of the key and swallows that event; everything else goes on to the base class.
bool MetadataPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Restored before the focus goes, so the commit that follows finds
        // nothing to write.
        updateRow(edit->property(kRole).toInt());
        edit->clearFocus();
        return true;
    }
    return ControlPanel::eventFilter(watched, event);
}

void MetadataPanel::focusKeywords()
{
    focusEntryLine(Roles::KeywordsRole);
}

void MetadataPanel::focusCollections()
{
    focusEntryLine(Roles::CollectionsRole);
}

// Brings an entry line into view and gives it the focus, from whatever state the dock and panel
// are in. The form that is not standalone has no entry lines, so the actions do nothing there.
void MetadataPanel::focusEntryLine(int role)
{
    auto* edit = qobject_cast<QLineEdit*>(editors_.value(role));
    if (!standalone_ || !edit)
        return;
    // The dock opens, the panel unfolds, and the line is scrolled into view
    // with some room above it.
    requestDockOpen();
    // The scroll may run after a delay, so the line is held by a guarded pointer that turns null
    // if the line is deleted meanwhile.
    const QPointer<QLineEdit> line(edit);
    const auto scroll = [this, line] {
        // The rectangle is given in the coordinates of the widget that holds the contents, and
        // moved up by 20 pixels for the room above.
        if (line && contents_->parentWidget())
            requestScrollIntoView(
                QRect(line->mapTo(contents_->parentWidget(), QPoint(0, 0)), line->size()).translated(0, -20), 40);
    };
    // An open panel already has its final layout, so it can be scrolled at once.
    if (expanded()) {
        edit->setFocus(Qt::OtherFocusReason);
        scroll();
        return;
    }
    setExpanded(true, true);
    edit->setFocus(Qt::OtherFocusReason);
    // While the panel unfolds the line's position still changes, so the scroll waits for the
    // animation and 50 ms more. With this panel as the timer's context, the call is dropped if the
    // panel is destroyed first.
    QTimer::singleShot(ControlPanel::animationDuration() + 50, this, scroll);
}
