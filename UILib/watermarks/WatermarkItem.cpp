/*
 * Shows the settings of one watermark item as a foldable form and reports the user's edits as
 * signals. setSettings() writes a settings record into the controls; edits travel the other way,
 * from a control through a handler or a direct connection to a signal that a listener applies. No
 * settings record is kept: updateVisibility(), updateEnable() and summaryText() read the state
 * back from the controls. Image files are listed, imported, renamed and deleted through the preset
 * manager, which may be null.
 */
#include "WatermarkItem.h"

#include "ClickableLabel.h"
#include "ClickableWidget.h"
#include "ExportSectionParts.h"
#include "IconToolButton.h"
#include "IntSliderControl.h"
#include "MediaItemsModel.h"
#include "MenuText.h"
#include "PicklistWidget.h"
#include "WatermarkPreset.h"
#include "WatermarkPresetManager.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One chooser is shared by all items of the process. Being a local static, it is made on first
// use; the returned reference lets setColorChooser() replace it.
WatermarkItem::ColorChooser& colorChooser()
{
    static WatermarkItem::ColorChooser chooser = [](const QColor& initial, QWidget* parent) {
        return QColorDialog::getColor(initial, parent, QString());
    };
    return chooser;
}

// An empty disabled path is skipped, and Qt then derives the greyed look from the normal picture.
QIcon threeStateIcon(const QString& normal, const QString& disabled, const QString& active)
{
    QIcon icon;
    icon.addFile(normal, QSize(), QIcon::Normal);
    if (!disabled.isEmpty())
        icon.addFile(disabled, QSize(), QIcon::Disabled);
    icon.addFile(active, QSize(), QIcon::Active);
    return icon;
}

QToolButton* toolButton(QWidget* parent, const char* objectName, int side, int iconSide, const QIcon& icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(side, side);
    button->setIconSize(QSize(iconSide, iconSide));
    button->setIcon(icon);
    button->setAutoRaise(true);
    // A dynamic property like this one changes nothing in the button itself; a style sheet can
    // select on it.
    button->setProperty("MenuIndicator", false);
    return button;
}

QLabel* gridLabel(QWidget* parent, const char* objectName, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(objectName));
    return label;
}

// Makes one grid cell's container and hands its layout back through the last parameter, so the
// caller can go on adding widgets. The holder owns the layout. Zero margins keep the rows of the
// grid aligned with cells that have no holder.
QWidget* rowHolder(QWidget* parent, const char* objectName, int spacing, QHBoxLayout** layout)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QLatin1String(objectName));
    *layout = new QHBoxLayout(holder);
    (*layout)->setSpacing(spacing);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    return holder;
}

// The widest label of the texts as a QLabel would size it, plus 3 px, so the
// shadow sliders line up.
int maxLabelWidth(const QStringList& texts)
{
    // This label is never shown; it serves only to measure with a real label's font and style. An
    // empty list gives 3.
    QLabel label;
    int widest = 0;
    for (const QString& text : texts) {
        label.setText(text);
        widest = qMax(widest, label.sizeHint().width());
    }
    return widest + 3;
}

// The name the media model shows for a role wins, so the picklist uses the same words. Only when
// the model has none is the fallback translated, in the "WatermarkItem" context, because a free
// function has no tr() of the class.
QString roleName(int role, const char* fallback)
{
    const QString name = MediaItemsModel::roleDisplayName(role);
    return name.isEmpty() ? QCoreApplication::translate("WatermarkItem", fallback) : name;
}

} // namespace

// Replaces the dialog that asks for a colour and returns the one used before, so a caller can put
// it back later. An empty chooser restores the standard colour dialog, so the shared chooser is
// never left empty by this call.
WatermarkItem::ColorChooser WatermarkItem::setColorChooser(ColorChooser chooser)
{
    // Copied before the assignment below overwrites the shared object.
    ColorChooser previous = colorChooser();
    colorChooser() = chooser ? std::move(chooser) : [](const QColor& initial, QWidget* parent) {
        return QColorDialog::getColor(initial, parent, QString());
    };
    return previous;
}

QString WatermarkItem::dateTimeFormatHelpAddress()
{
    // The custom formats are Qt's date and time patterns.
    return QStringLiteral("https://doc.qt.io/qt-5/qdatetime.html#toString");
}

// The order of the calls matters. The widgets must exist before they are filled, and the picklists
// are filled before anything is connected, so that filling them reports no edits. The last two
// calls read the picklists and check boxes to bring the form into a consistent first state.
WatermarkItem::WatermarkItem(WatermarkPresetManager* manager, QWidget* parent)
    : QWidget(parent), presetManager_(manager)
{
    setObjectName(QStringLiteral("WatermarkItem"));
    // The signals' own type names, for queued connections and spies.
    static const bool registered = [] {
        // The initialiser of the static runs once, however many items are created.
        qRegisterMetaType<WatermarkType>("WatermarkType");
        qRegisterMetaType<WatermarkSizeMode>("WatermarkSizeMode");
        qRegisterMetaType<WatermarkMetadataType>("WatermarkMetadataType");
        return true;
    }();
    Q_UNUSED(registered);
    buildForm();
    fillPicklists();
    connectControls();
    updateVisibility();
    updateEnable();
}

// Puts the header above controls_, which holds everything that folds away, including the dividing
// line. buildHeader() has to come before the menu part, because it creates the imageMenuButton_
// that receives the menu at the end.
void WatermarkItem::buildForm()
{
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* controlBar = new QWidget(this);
    controlBar->setObjectName(QStringLiteral("controlBar"));
    buildHeader(controlBar);
    verticalLayout->addWidget(controlBar);

    controls_ = new QWidget(this);
    controls_->setObjectName(QStringLiteral("controls"));
    auto* verticalLayout_2 = new QVBoxLayout(controls_);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    optionsHolder_ = new QWidget(controls_);
    optionsHolder_->setObjectName(QStringLiteral("optionsHolder"));
    buildOptions(optionsHolder_);
    verticalLayout_2->addWidget(optionsHolder_);
    moveRotateHolder_ = new QWidget(controls_);
    moveRotateHolder_->setObjectName(QStringLiteral("moveRotateHolder"));
    buildMoveRotate(moveRotateHolder_);
    verticalLayout_2->addWidget(moveRotateHolder_);
    auto* line = new QFrame(controls_);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("HorizontalDivider", true);
    verticalLayout_2->addWidget(line);
    verticalLayout->addWidget(controls_);

    // Stays empty until it is opened: onImageMenuAboutToShow() fills it each time.
    imageMenu_ = new QMenu(this);
    imageMenu_->setObjectName(QStringLiteral("imageMenu"));
    // The fixed actions belong to this widget and not to the menu, so that QMenu::clear(), which
    // deletes actions owned by the menu, only takes them out. This one is also kept out of
    // imagesActionGroup_, whose actions are all discarded at each opening; its check mark is set
    // by hand.
    noneSelectedAction_ = new QAction(tr("None Selected"), this);
    noneSelectedAction_->setCheckable(true);
    imagesActionGroup_ = new QActionGroup(this);
    imagesActionGroup_->setExclusive(true);
    importImageAction_ = new QAction(tr("Import Image..."), this);
    // Rename and delete get their texts when the menu opens, since these name the current image.
    renameImageAction_ = new QAction(this);
    deleteImageAction_ = new QAction(this);
    imageMenuButton_->setMenu(imageMenu_);
}

// Lays out the bar that stays visible when the section is folded. typeControls_ holds one panel
// each for text, image and metadata, and updateVisibility() shows the one that fits the type.
void WatermarkItem::buildHeader(QWidget* controlBar)
{
    auto* horizontalLayout = new QHBoxLayout(controlBar);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    QIcon arrow;
    // Off is the unchecked button, a folded section; On is the checked button, an open one.
    arrow.addFile(QStringLiteral(":/res/R-Arrow-Side-Passive.png"), QSize(), QIcon::Normal, QIcon::Off);
    arrow.addFile(QStringLiteral(":/res/D-Arrow-Side-Passive.png"), QSize(), QIcon::Normal, QIcon::On);
    arrow.addFile(QStringLiteral(":/res/R-Arrow-Side-Hover.png"), QSize(), QIcon::Active, QIcon::Off);
    arrow.addFile(QStringLiteral(":/res/D-Arrow-Side-Hover.png"), QSize(), QIcon::Active, QIcon::On);
    sectionButton_ = toolButton(controlBar, "sectionButton", 22, 11, arrow);
    sectionButton_->setCheckable(true);
    // Matches the controls, which start out visible. Nothing is connected yet, so no handler runs.
    sectionButton_->setChecked(true);
    sectionButton_->setToolTip(tr("Open and close this section"));
    horizontalLayout->addWidget(sectionButton_);
    // Empty while the section is open; onSectionButtonClicked() puts the summary here when it is
    // folded.
    sectionLabel_ = new QLabel(controlBar);
    sectionLabel_->setObjectName(QStringLiteral("sectionLabel"));
    sectionLabel_->setMinimumWidth(12);
    horizontalLayout->addWidget(sectionLabel_);
    typePicklist_ = ExportSectionParts::flatPicklist(controlBar, "typePicklist");
    horizontalLayout->addWidget(typePicklist_);
    typeSpacer_ = new QWidget(controlBar);
    typeSpacer_->setObjectName(QStringLiteral("typeSpacer"));
    typeSpacer_->setFixedWidth(4);
    horizontalLayout->addWidget(typeSpacer_);

    typeControls_ = new QWidget(controlBar);
    typeControls_->setObjectName(QStringLiteral("typeControls"));
    auto* horizontalLayout_12 = new QHBoxLayout(typeControls_);
    horizontalLayout_12->setObjectName(QStringLiteral("horizontalLayout_12"));
    horizontalLayout_12->setSpacing(0);
    horizontalLayout_12->setContentsMargins(0, 0, 0, 0);

    textControls_ = new QWidget(typeControls_);
    textControls_->setObjectName(QStringLiteral("textControls"));
    auto* horizontalLayout_7 = new QHBoxLayout(textControls_);
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    horizontalLayout_7->setContentsMargins(0, 0, 4, 0);
    textLineEdit_ = new QLineEdit(textControls_);
    textLineEdit_->setObjectName(QStringLiteral("textLineEdit"));
    horizontalLayout_7->addWidget(textLineEdit_);
    horizontalLayout_12->addWidget(textControls_);

    // The whole area acts as a button. Both line edits in it let mouse events through, so a click
    // on them reaches this widget, and connectControls() forwards it to the menu button.
    imageControls_ = new ClickableWidget(typeControls_);
    imageControls_->setObjectName(QStringLiteral("imageControls"));
    auto* horizontalLayout_8 = new QHBoxLayout(imageControls_);
    horizontalLayout_8->setObjectName(QStringLiteral("horizontalLayout_8"));
    horizontalLayout_8->setContentsMargins(0, 0, 12, 0);
    // Two line edits share one place. This one carries the prompt as real text and shows while no
    // image is set; imageLineEdit_ shows the file name. The textChanged handler in
    // connectControls() swaps them.
    imageLineEditPlaceholder_ = new QLineEdit(tr("Select Image..."), imageControls_);
    imageLineEditPlaceholder_->setObjectName(QStringLiteral("imageLineEditPlaceholder"));
    imageLineEditPlaceholder_->setReadOnly(true);
    imageLineEditPlaceholder_->setProperty("ActivePlaceholder", true);
    imageLineEditPlaceholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    imageLineEditPlaceholder_->setFocusPolicy(Qt::NoFocus);
    horizontalLayout_8->addWidget(imageLineEditPlaceholder_);
    imageLineEdit_ = new QLineEdit(imageControls_);
    imageLineEdit_->setObjectName(QStringLiteral("imageLineEdit"));
    imageLineEdit_->setReadOnly(true);
    imageLineEdit_->setPlaceholderText(tr("Select Image..."));
    imageLineEdit_->setAttribute(Qt::WA_TransparentForMouseEvents);
    imageLineEdit_->setFocusPolicy(Qt::NoFocus);
    // Has to be hidden by hand at first: the text is already empty, so no textChanged arrives to
    // do it.
    imageLineEdit_->hide();
    horizontalLayout_8->addWidget(imageLineEdit_);
    imageMenuButton_ = toolButton(imageControls_, "imageMenuButton", 20, 16,
                                  threeStateIcon(QStringLiteral(":/res/manage_preset.png"),
                                                 QStringLiteral(":/res/manage_preset_disabled.png"),
                                                 QStringLiteral(":/res/manage_preset_active.png")));
    // Opens the menu on the press itself, without a delay. This also makes the click() forwarded
    // from imageControls_ open it.
    imageMenuButton_->setPopupMode(QToolButton::InstantPopup);
    horizontalLayout_8->addWidget(imageMenuButton_);
    horizontalLayout_12->addWidget(imageControls_);

    metadataControls_ = new QWidget(typeControls_);
    metadataControls_->setObjectName(QStringLiteral("metadataControls"));
    auto* horizontalLayout_9 = new QHBoxLayout(metadataControls_);
    horizontalLayout_9->setObjectName(QStringLiteral("horizontalLayout_9"));
    horizontalLayout_9->setContentsMargins(8, 0, 0, 0);
    metadataTypePicklist_ = ExportSectionParts::flatPicklist(metadataControls_, "metadataTypePicklist");
    horizontalLayout_9->addWidget(metadataTypePicklist_);
    auto* metadataTypeSpacer = new QWidget(metadataControls_);
    metadataTypeSpacer->setObjectName(QStringLiteral("metadataTypeSpacer"));
    metadataTypeSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    horizontalLayout_9->addWidget(metadataTypeSpacer);
    horizontalLayout_12->addWidget(metadataControls_);
    // The stretch gives this part the spare width and pushes the move and remove buttons to the
    // right edge.
    horizontalLayout->addWidget(typeControls_, 1);

    moveUpButton_ = makeIconToolButton(controlBar, QStringLiteral("moveUpButton"), QStringLiteral("move-up"), tr("Move up"));
    moveDownButton_ =
        makeIconToolButton(controlBar, QStringLiteral("moveDownButton"), QStringLiteral("move-down"), tr("Move down"));
    removeButton_ = makeIconToolButton(controlBar, QStringLiteral("removeButton"), QStringLiteral("trash-icon"),
                                       tr("Remove this item"));
    horizontalLayout->addWidget(moveUpButton_);
    horizontalLayout->addWidget(moveDownButton_);
    horizontalLayout->addWidget(removeButton_);
}

// Fills a two-column grid, labels left and controls right: row 0 format, 1 font, 2 style, 3
// colour, 4 size, 5 opacity, 6 shadow switch and 7 to 10 the shadow sliders. Rows made of several
// widgets sit in one holder, so updateVisibility() can hide them with a single call; a row with
// nothing visible takes no height of its own.
void WatermarkItem::buildOptions(QWidget* optionsHolder)
{
    auto* gridLayout = new QGridLayout(optionsHolder);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(4);
    gridLayout->setContentsMargins(0, 4, 0, 0);
    // Each rowHolder() call that is given &row points it at a new layout, so the widgets of one
    // row must be added before the next row is started.
    QHBoxLayout* row = nullptr;

    formatLabel_ = gridLabel(optionsHolder, "formatLabel", tr("Format"));
    formatControls_ = rowHolder(optionsHolder, "formatControls", 8, &row);
    formatPicklist_ = ExportSectionParts::flatPicklist(formatControls_, "formatPicklist");
    formatPicklist_->setToolTip(tr("Date/Time format to apply"));
    row->addWidget(formatPicklist_);
    customFormatTextEdit_ = new QLineEdit(formatControls_);
    customFormatTextEdit_->setObjectName(QStringLiteral("customFormatTextEdit"));
    customFormatTextEdit_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    customFormatTextEdit_->setToolTip(tr("Specify the Date/Time format using yyyy, MM, etc."));
    row->addWidget(customFormatTextEdit_);
    formatHelpButton_ = makeIconToolButton(formatControls_, QStringLiteral("formatHelpButton"), QStringLiteral("help"),
                                           tr("Get help on Date/Time format"));
    row->addWidget(formatHelpButton_);
    row->addStretch();
    gridLayout->addWidget(formatLabel_, 0, 0);
    gridLayout->addWidget(formatControls_, 0, 1);

    fontLabel_ = gridLabel(optionsHolder, "fontLabel", tr("Font"));
    fontPicklist_ = ExportSectionParts::flatPicklist(optionsHolder, "fontPicklist");
    gridLayout->addWidget(fontLabel_, 1, 0);
    // Without the alignment the picklist would be stretched across the whole column.
    gridLayout->addWidget(fontPicklist_, 1, 1, Qt::AlignLeft);

    styleLabel_ = gridLabel(optionsHolder, "styleLabel", tr("Style"));
    styleControls_ = rowHolder(optionsHolder, "styleControls", 8, &row);
    italicsCheckBox_ = new QCheckBox(tr("Italics"), styleControls_);
    italicsCheckBox_->setObjectName(QStringLiteral("italicsCheckBox"));
    boldCheckBox_ = new QCheckBox(tr("Bold"), styleControls_);
    boldCheckBox_->setObjectName(QStringLiteral("boldCheckBox"));
    row->addWidget(italicsCheckBox_);
    row->addWidget(boldCheckBox_);
    row->addStretch();
    gridLayout->addWidget(styleLabel_, 2, 0);
    gridLayout->addWidget(styleControls_, 2, 1);

    colorLabel_ = gridLabel(optionsHolder, "colorLabel", tr("Color"));
    colorControls_ = rowHolder(optionsHolder, "colorControls", 4, &row);
    // The three radio buttons exclude each other because they share colorControls_ as parent.
    // showColor() relies on this: it checks one and leaves clearing the others to Qt.
    blackRadioButton_ = new QRadioButton(tr("Black"), colorControls_);
    blackRadioButton_->setObjectName(QStringLiteral("blackRadioButton"));
    whiteRadioButton_ = new QRadioButton(tr("White"), colorControls_);
    whiteRadioButton_->setObjectName(QStringLiteral("whiteRadioButton"));
    customRadioButton_ = new QRadioButton(tr("Custom"), colorControls_);
    customRadioButton_->setObjectName(QStringLiteral("customRadioButton"));
    // The swatch is more than a picture: showColor() also stores the colour in its "color"
    // property, and the custom button and the colour chooser read it from there.
    colorClickableLabel_ = new ClickableLabel(colorControls_);
    colorClickableLabel_->setObjectName(QStringLiteral("colorClickableLabel"));
    colorClickableLabel_->setFixedSize(40, 16);
    changeClickableLabel_ = new ClickableLabel(colorControls_);
    changeClickableLabel_->setObjectName(QStringLiteral("changeClickableLabel"));
    changeClickableLabel_->setText(tr("Change"));
    changeClickableLabel_->setProperty("Link", true);
    row->addWidget(blackRadioButton_);
    row->addSpacing(12);
    row->addWidget(whiteRadioButton_);
    row->addSpacing(12);
    row->addWidget(customRadioButton_);
    row->addWidget(colorClickableLabel_);
    row->addWidget(changeClickableLabel_);
    row->addStretch();
    gridLayout->addWidget(colorLabel_, 3, 0);
    gridLayout->addWidget(colorControls_, 3, 1);

    auto* sizeControls = rowHolder(optionsHolder, "sizeControls", 4, &row);
    sizeModePicklist_ = ExportSectionParts::flatPicklist(sizeControls, "sizeModePicklist");
    // Takes the slider's place when the size mode is not proportional, so the picklist stays at
    // the left. Exactly one of the two is meant to show; setSettings() and
    // onSizeModePicklistEdited() both switch them as a pair.
    sizeSpacer_ = new QWidget(sizeControls);
    sizeSpacer_->setObjectName(QStringLiteral("sizeSpacer"));
    sizeSpacer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The range starts at 1 here but at 0 for the opacity below. The slider is made without a
    // parent; adding it to the row's layout hands it to the row holder, which then owns it.
    size_ = new IntSliderControl(0, QString(), tr("Size is proportional to the size of the image"), 1, 100, 0);
    size_->setObjectName(QStringLiteral("size"));
    size_->setFallbackDefault(10);
    row->addWidget(sizeModePicklist_);
    row->addWidget(sizeSpacer_);
    row->addWidget(size_, 1);
    gridLayout->addWidget(gridLabel(optionsHolder, "sizeLabel", tr("Size")), 4, 0);
    gridLayout->addWidget(sizeControls, 4, 1);

    auto* opacityControls = rowHolder(optionsHolder, "opacityControls", 0, &row);
    opacity_ = new IntSliderControl(0, QString(), QString(), 0, 100, 0);
    opacity_->setObjectName(QStringLiteral("opacity"));
    opacity_->setFallbackDefault(100);
    row->addWidget(opacity_);
    gridLayout->addWidget(gridLabel(optionsHolder, "opacityLabel", tr("Opacity")), 5, 0);
    gridLayout->addWidget(opacityControls, 5, 1);

    auto* shadowControls = rowHolder(optionsHolder, "shadowControls", 8, &row);
    shadowEnableCheckBox_ = new QCheckBox(tr("Enabled"), shadowControls);
    shadowEnableCheckBox_->setObjectName(QStringLiteral("shadowEnableCheckBox"));
    row->addWidget(shadowEnableCheckBox_);
    row->addStretch();
    gridLayout->addWidget(gridLabel(optionsHolder, "shadowLabel", tr("Shadow")), 6, 0);
    gridLayout->addWidget(shadowControls, 6, 1);

    const QString blur = tr("Blur");
    const QString opacity = tr("Opacity");
    const QString xOffset = tr("X Offset");
    const QString yOffset = tr("Y Offset");
    // All four labels get the width of the widest translated text, so the sliders start at the
    // same x in every language.
    const int labelWidth = maxLabelWidth({blur, opacity, xOffset, yOffset});
    // Describes one shadow row. slider points at the member that receives the new control, so the
    // loop below can both create and store it; holder and spacer are object names.
    struct Shadow {
        IntSliderControl** slider;
        const char* name;
        QString label;
        int minimum;
        int fallback;
        const char* holder;
        const char* spacer;
    };
    // The order of the entries is the order of the grid rows. Blur and opacity run from 0 to 100,
    // while the offsets run from -100 to 100 to allow a shadow on either side.
    const Shadow shadows[] = {
        {&shadowBlur_, "shadowBlur", blur, 0, 10, "shadowBlurControls", "shadowBlurSpacer"},
        {&shadowOpacity_, "shadowOpacity", opacity, 0, 100, "shadowOpacityControls", "shadowOpacitySpacer"},
        {&shadowOffsetX_, "shadowOffsetX", xOffset, -100, 0, "shadowOffsetXControls", "shadowOffsetXSpacer"},
        {&shadowOffsetY_, "shadowOffsetY", yOffset, -100, 0, "shadowOffsetYControls", "shadowOffsetYSpacer"},
    };
    int gridRow = 7;
    for (const Shadow& shadow : shadows) {
        auto* holder = rowHolder(optionsHolder, shadow.holder, 0, &row);
        *shadow.slider = new IntSliderControl(0, shadow.label, QString(), shadow.minimum, 100, labelWidth);
        (*shadow.slider)->setObjectName(QLatin1String(shadow.name));
        (*shadow.slider)->setFallbackDefault(shadow.fallback);
        row->addWidget(*shadow.slider);
        QWidget* spacer = gridLabel(optionsHolder, shadow.spacer, QString());
        // Row 10 is 7 + 3, the fourth and last entry, Y Offset. The number is tied to the length
        // of the table, so it has to change when an entry is added or removed.
        if (gridRow == 10) {
            // The last spacer label sits in a holder of its own.
            QHBoxLayout* spacerRow = nullptr;
            QWidget* spacerHolder = rowHolder(optionsHolder, "shadowBlurControls_2", 0, &spacerRow);
            // Moves the label out of optionsHolder and into its own holder, which then goes into
            // the grid in its place.
            spacer->setParent(spacerHolder);
            spacerRow->addWidget(spacer);
            spacer = spacerHolder;
        }
        gridLayout->addWidget(spacer, gridRow, 0);
        gridLayout->addWidget(holder, gridRow, 1);
        ++gridRow;
    }
}

// Builds the row that starts and resets moving and rotating on the preview. The checked state of
// moveRotateButton_ is the record of whether the mode is on; isPositionRotationActive() reads it
// and endPositionRotation() clears it.
void WatermarkItem::buildMoveRotate(QWidget* holder)
{
    auto* horizontalLayout_4 = new QHBoxLayout(holder);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(4);
    horizontalLayout_4->setContentsMargins(0, 0, 0, 4);
    // The gaps centre Move/Rotate and give way in a narrow list.
    horizontalLayout_4->addSpacerItem(new QSpacerItem(126, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    // An empty counterpart to the Reset widget on the other side, with the same maximum width of
    // 100, which keeps the label and button in the middle.
    auto* widget_2 = new QWidget(holder);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setMaximumWidth(100);
    widget_2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    horizontalLayout_4->addWidget(widget_2);
    moveRotateLabel_ = new ClickableLabel(holder);
    moveRotateLabel_->setObjectName(QStringLiteral("moveRotateLabel"));
    moveRotateLabel_->setText(tr("Move/Rotate:"));
    horizontalLayout_4->addWidget(moveRotateLabel_);
    QIcon icon;
    icon.addFile(QStringLiteral(":/res/vignette-center.png"), QSize(), QIcon::Normal, QIcon::Off);
    // Shown while the button is checked, that is while the mode is on.
    icon.addFile(QStringLiteral(":/res/vignette-reset.png"), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QStringLiteral(":/res/vignette-disabled.png"), QSize(), QIcon::Disabled, QIcon::Off);
    icon.addFile(QStringLiteral(":/res/vignette-hover.png"), QSize(), QIcon::Active, QIcon::Off);
    moveRotateButton_ = toolButton(holder, "moveRotateButton", 24, 20, icon);
    moveRotateButton_->setCheckable(true);
    horizontalLayout_4->addWidget(moveRotateButton_);
    auto* widget = new QWidget(holder);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMaximumWidth(100);
    auto* resetRow = new QHBoxLayout(widget);
    resetRow->setContentsMargins(16, 0, 0, 0);
    resetLabel_ = new ClickableLabel(widget);
    resetLabel_->setObjectName(QStringLiteral("resetLabel"));
    resetLabel_->setText(tr("Reset"));
    // Follows the button's toggled signal from here on; hidden now because the button starts
    // unchecked.
    resetLabel_->setVisible(false);
    resetRow->addWidget(resetLabel_);
    horizontalLayout_4->addWidget(widget);
    horizontalLayout_4->addSpacerItem(new QSpacerItem(125, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
}

// Every entry except the fonts carries its value as item data. setSettings() looks entries up by
// that data and the handlers read it back, so rows can be reordered freely as long as the data
// stays the same. Fonts are found by their text.
void WatermarkItem::fillPicklists()
{
    typePicklist_->addItem(tr("Text"), int(WatermarkText));
    typePicklist_->addItem(tr("Image"), int(WatermarkImage));
    typePicklist_->addItem(tr("From Metadata"), int(WatermarkMetadata));

    for (const QString& family : WatermarkPreset::fontFamilies())
        fontPicklist_->addItem(family);
    fontPicklist_->setCurrentIndex(fontPicklist_->findText(WatermarkPreset::defaultFontFamily()));

    using Roles = MediaItemsModel;
    // The rows appear in table order, while data is the value cast to WatermarkMetadataType when a
    // row is picked. The two orders differ: 17 stands between 6 and 7. A negative data value marks
    // a separator, and role 0 marks a field named by its fallback text alone.
    const struct {
        int role;
        const char* fallback;
        int data;
    } fields[] = {
        {Roles::CopyrightStringRole, "Copyright", 0}, {Roles::ContactNameRole, "Name", 1},
        {Roles::ContactEMailRole, "Email", 2},        {Roles::ContactAddressRole, "Address", 3},
        {Roles::TitleRole, "Title", 4},               {Roles::DescriptionRole, "Caption", 5},
        {-1, nullptr, -1},                            {0, "Original Filename", 6},
        {0, "Exported Filename", 17},                 {Roles::CopyNameRole, "Copy Name", 7},
        {Roles::CaptureTimeRole, "Capture Time", 8},  {-1, nullptr, -1},
        {Roles::ExposureTimeRole, "Exposure Time", 9}, {Roles::FStopRole, "F-Stop", 10},
        {Roles::ISORole, "ISO", 11},                  {Roles::FocalLengthRole, "Focal Length", 12},
        {-1, nullptr, -1},                            {Roles::CameraMakeRole, "Camera Make", 13},
        {Roles::CameraModelRole, "Camera Model", 14}, {Roles::CameraSerialRole, "Camera Serial", 15},
        {Roles::LensNameRole, "Lens", 16},
    };
    for (const auto& field : fields) {
        // Must be tested first: a separator's role is -1, not 0, so it would otherwise reach
        // roleName() with a null fallback.
        if (field.data < 0)
            metadataTypePicklist_->addSeparator();
        else if (field.role == 0)
            metadataTypePicklist_->addItem(tr(field.fallback), field.data);
        else
            metadataTypePicklist_->addItem(roleName(field.role, field.fallback), field.data);
    }

    // The format table is made with the first watermark preset; an item
    // shown before any preset exists makes it so.
    if (WatermarkPreset::dateTimeFormats().isEmpty())
        const WatermarkPreset tableMaker{QString()};
    // Tells format names from patterns. A key wrapped in percent signs, such as "%CUSTOM%", shows
    // only its description; a pair of "yyyy" and "Year" would show as "Year (yyyy)".
    static const QRegularExpression named(QStringLiteral("^%.*%$"));
    for (const auto& format : WatermarkPreset::dateTimeFormats()) {
        const QString text = named.match(format.first).hasMatch()
                                 ? QStringLiteral("%1").arg(format.second)
                                 : QStringLiteral("%1 (%2)").arg(format.second, format.first);
        // The key goes in as data, because setSettings() and the "%CUSTOM%" tests compare keys and
        // not the shown texts.
        formatPicklist_->addItem(text, format.first);
    }

    sizeModePicklist_->addItem(tr("Proportional"), int(WatermarkProportional));
    sizeModePicklist_->addItem(tr("Fit"), int(WatermarkFit));
    sizeModePicklist_->addItem(tr("Fill"), int(WatermarkFill));
}

// Check boxes, radio buttons and typed text are connected through clicked and textEdited, which Qt
// does not emit for setChecked() or setText(). setSettings() can therefore fill these controls
// without its own changes coming back as edits.
void WatermarkItem::connectControls()
{
    connect(sectionButton_, &QToolButton::clicked, this, &WatermarkItem::onSectionButtonClicked);
    connect(typePicklist_, &PicklistWidget::currentIndexEdited, this, &WatermarkItem::onTypePicklistEdited);
    connect(textLineEdit_, &QLineEdit::textEdited, this, &WatermarkItem::textChanged);
    connect(moveUpButton_, &QToolButton::clicked, this, &WatermarkItem::moveUpRequested);
    connect(moveDownButton_, &QToolButton::clicked, this, &WatermarkItem::moveDownRequested);
    connect(removeButton_, &QToolButton::clicked, this, &WatermarkItem::removeRequested);

    connect(fontPicklist_, &PicklistWidget::aboutToShow, this, [this] {
        // Each opening starts afresh, so neither a pick nor a hover from the last time counts.
        fontChosen_ = false;
        lastHoveredFont_.clear();
    });
    connect(fontPicklist_, &PicklistWidget::indexHovered, this, [this](int index) {
        // Hovering previews a font by reporting it as if it were chosen. With A current, hovering
        // B sends B; closing the list without a pick sends A again, which undoes the preview.
        lastHoveredFont_ = fontPicklist_->itemText(index);
        emit fontChanged(lastHoveredFont_);
    });
    connect(fontPicklist_, &PicklistWidget::currentIndexEdited, this, [this](int index) {
        // Tells the aboutToHide handler not to send the old font. A hovered font was already sent,
        // so a pick of it is not reported twice.
        fontChosen_ = true;
        // A pick made without hovering it first (the keyboard) still counts.
        if (fontPicklist_->itemText(index) != lastHoveredFont_)
            emit fontChanged(fontPicklist_->itemText(index));
    });
    connect(fontPicklist_, &PicklistWidget::aboutToHide, this, [this] {
        // Waits for the next turn of the event loop, so that a pick reported just after the list
        // hides has set fontChosen_ by then. Deciding at once could take that pick for a cancelled
        // one.
        QTimer::singleShot(0, this, [this] {
            if (fontChosen_)
                fontChosen_ = false;
            else
                emit fontChanged(fontPicklist_->currentText());
        });
    });

    connect(italicsCheckBox_, &QCheckBox::clicked, this, &WatermarkItem::italicsChanged);
    connect(boldCheckBox_, &QCheckBox::clicked, this, &WatermarkItem::boldChanged);
    connect(whiteRadioButton_, &QRadioButton::clicked, this, [this] { emit colorChanged(QColor(Qt::white)); });
    connect(blackRadioButton_, &QRadioButton::clicked, this, [this] { emit colorChanged(QColor(Qt::black)); });
    // Sends the colour the swatch already holds and opens no dialog; another colour is chosen by
    // clicking the swatch or the Change link.
    connect(customRadioButton_, &QRadioButton::clicked, this,
            [this] { emit colorChanged(colorClickableLabel_->property("color").value<QColor>()); });
    connect(colorClickableLabel_, &ClickableLabel::clicked, this, &WatermarkItem::onColorClickableLabelClicked);
    connect(changeClickableLabel_, &ClickableLabel::clicked, this, &WatermarkItem::onColorClickableLabelClicked);

    connect(sizeModePicklist_, &PicklistWidget::currentIndexEdited, this, &WatermarkItem::onSizeModePicklistEdited);
    connect(size_, &ParameterControl::ValueChanged, this, &WatermarkItem::onSizeSliderChanged);
    connect(opacity_, &ParameterControl::ValueChanged, this, &WatermarkItem::onOpacitySliderChanged);
    connect(shadowBlur_, &ParameterControl::ValueChanged, this, &WatermarkItem::onShadowBlurSliderChanged);
    connect(shadowOpacity_, &ParameterControl::ValueChanged, this, &WatermarkItem::onShadowOpacitySliderChanged);
    connect(shadowOffsetX_, &ParameterControl::ValueChanged, this, &WatermarkItem::onShadowOffsetXSliderChanged);
    connect(shadowOffsetY_, &ParameterControl::ValueChanged, this, &WatermarkItem::onShadowOffsetYSliderChanged);
    connect(shadowEnableCheckBox_, &QCheckBox::clicked, this, &WatermarkItem::shadowEnableChanged);

    connect(imageMenu_, &QMenu::aboutToShow, this, &WatermarkItem::onImageMenuAboutToShow);
    connect(imageMenu_, &QMenu::aboutToHide, this, &WatermarkItem::onImageMenuAboutToHide);
    connect(noneSelectedAction_, &QAction::triggered, this, &WatermarkItem::onNoImageTriggered);
    connect(imagesActionGroup_, &QActionGroup::triggered, this, &WatermarkItem::onImagesActionGroupTriggered);
    connect(importImageAction_, &QAction::triggered, this, &WatermarkItem::onImportImageTriggered);
    connect(renameImageAction_, &QAction::triggered, this, &WatermarkItem::onRenameImageTriggered);
    connect(deleteImageAction_, &QAction::triggered, this, &WatermarkItem::onDeleteImageTriggered);
    // click() acts like a real press, so the menu opens as if its own button had been hit.
    connect(imageControls_, &ClickableWidget::clicked, imageMenuButton_, &QToolButton::click);
    // Uses textChanged and not textEdited, because this line is read only and its text is set by
    // code alone.
    connect(imageLineEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        imageLineEdit_->setVisible(!text.isEmpty());
        imageLineEditPlaceholder_->setVisible(text.isEmpty());
    });

    connect(metadataTypePicklist_, &PicklistWidget::currentIndexEdited, this,
            &WatermarkItem::onMetadataTypePicklistEdited);
    connect(formatPicklist_, &PicklistWidget::currentIndexEdited, this, &WatermarkItem::onFormatPicklistEdited);
    connect(customFormatTextEdit_, &QLineEdit::textEdited, this, &WatermarkItem::customDateTimeFormatChanged);
    connect(formatHelpButton_, &QToolButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(dateTimeFormatHelpAddress())); });

    // The request hangs on clicked and the Reset label on toggled. When code unchecks the button,
    // Reset disappears but no new request goes out; a user's click does both.
    connect(moveRotateButton_, &QToolButton::clicked, this, &WatermarkItem::positionRotationRequested);
    connect(moveRotateLabel_, &ClickableLabel::clicked, moveRotateButton_, &QToolButton::click);
    connect(moveRotateButton_, &QToolButton::toggled, resetLabel_, &QWidget::setVisible);
    connect(resetLabel_, &ClickableLabel::clicked, this, &WatermarkItem::positionRotationResetRequested);

    // These edits change what updateEnable() looks at. Since the connections are made in the
    // constructor, the form is up to date before a directly connected outside slot runs.
    connect(this, &WatermarkItem::typeChanged, this, &WatermarkItem::updateEnable);
    connect(this, &WatermarkItem::imageChanged, this, &WatermarkItem::updateEnable);
    connect(this, &WatermarkItem::shadowEnableChanged, this, &WatermarkItem::updateEnable);
}

// Gives -1 when no row is current. An invalid variant would convert to 0, which could not be told
// from a stored 0.
int WatermarkItem::currentType() const
{
    const QVariant data = typePicklist_->currentData();
    return data.isValid() ? data.toInt() : -1;
}

// Writes one item's settings into the form. Only the controls of its own type are filled; those of
// the other types keep what they had and are hidden by updateVisibility(). The visibility and
// enabling calls come last because they read the values set here.
void WatermarkItem::setSettings(const WatermarkItemSettings& settings)
{
    typePicklist_->setCurrentIndex(typePicklist_->findData(settings.type));
    bool styled = false;
    switch (settings.type) {
    case WatermarkMetadata: {
        metadataTypePicklist_->setCurrentIndex(metadataTypePicklist_->findData(settings.metadataType));
        const int format = formatPicklist_->findData(settings.dateTimeFormat);
        // A key that is not in the table selects the first format.
        formatPicklist_->setCurrentIndex(format >= 0 ? format : 0);
        customFormatTextEdit_->setText(settings.customDateTimeFormat);
        styled = true;
        break;
    }
    case WatermarkImage:
        // Only the file name is shown: "/a/logo.png" becomes "logo.png". The image menu compares
        // this text with the manager's file names to find the current entry, so a path would not
        // match.
        imageLineEdit_->setText(settings.image.isEmpty() ? QString() : QFileInfo(settings.image).fileName());
        break;
    case WatermarkText:
        textLineEdit_->setText(settings.text);
        styled = true;
        break;
    default:
        break;
    }
    if (styled) {
        // Text and metadata items have a style each, but share one set of style controls.
        const WatermarkTextStyle& style = settings.type == WatermarkText ? settings.textStyle : settings.metadataStyle;
        const int font = fontPicklist_->findText(style.font);
        // A family missing from the list leaves the picklist on the row it had.
        if (font >= 0)
            fontPicklist_->setCurrentIndex(font);
        showColor(style.color);
        italicsCheckBox_->setChecked(style.italics);
        boldCheckBox_->setChecked(style.bold);
    }
    const int mode = sizeModePicklist_->findData(settings.sizeMode);
    if (mode >= 0)
        sizeModePicklist_->setCurrentIndex(mode);
    const bool proportional = settings.sizeMode == WatermarkProportional;
    // The same swap as in onSizeModePicklistEdited(), for a mode that comes from the settings and
    // not from the user.
    size_->setVisible(proportional);
    sizeSpacer_->setVisible(!proportional);
    size_->SetValueWithKey(0, settings.size);
    opacity_->SetValueWithKey(0, settings.opacity);
    shadowEnableCheckBox_->setChecked(settings.shadowEnable);
    shadowBlur_->SetValueWithKey(0, settings.shadowBlur);
    shadowOpacity_->SetValueWithKey(0, settings.shadowOpacity);
    shadowOffsetX_->SetValueWithKey(0, settings.shadowOffsetX);
    shadowOffsetY_->SetValueWithKey(0, settings.shadowOffsetY);
    updateVisibility();
    updateEnable();
}

// Shows the controls that fit the chosen type. The conditions build on each other: the format row
// needs a metadata item set to capture time, and the custom field and its help button also need
// the "%CUSTOM%" format. A metadata item set to Title thus hides all of them, whatever format is
// still selected. Size, opacity and shadow apply to each type and are not touched.
void WatermarkItem::updateVisibility()
{
    const int type = currentType();
    textControls_->setVisible(type == WatermarkText);
    imageControls_->setVisible(type == WatermarkImage);
    metadataControls_->setVisible(type == WatermarkMetadata);
    // 8 is the data of the "Capture Time" entry in fillPicklists(); the two must stay equal.
    const bool captureTime = type == WatermarkMetadata && metadataTypePicklist_->currentData().toInt() == 8;
    formatLabel_->setVisible(captureTime);
    formatControls_->setVisible(captureTime);
    const bool custom = captureTime && formatPicklist_->currentData().toString() == QLatin1String("%CUSTOM%");
    customFormatTextEdit_->setVisible(custom);
    formatHelpButton_->setVisible(custom);
    const bool styled = type == WatermarkText || type == WatermarkMetadata;
    // The casts give the list one element type, which the compiler cannot deduce from mixed widget
    // pointers.
    for (QWidget* widget : {static_cast<QWidget*>(fontLabel_), static_cast<QWidget*>(fontPicklist_),
                            static_cast<QWidget*>(styleLabel_), styleControls_, static_cast<QWidget*>(colorLabel_),
                            colorControls_})
        widget->setVisible(styled);
}

// An image item without an image has its options and the move and rotate row disabled. The header
// stays usable, since that is where an image is picked.
void WatermarkItem::updateEnable()
{
    const bool enabled = !(currentType() == WatermarkImage && imageLineEdit_->text().isEmpty());
    optionsHolder_->setEnabled(enabled);
    moveRotateHolder_->setEnabled(enabled);
    const bool shadow = shadowEnableCheckBox_->isChecked();
    // Sets only the sliders' own state. While optionsHolder_ is disabled they stay disabled in any
    // case, and this state takes effect once it is enabled again.
    for (IntSliderControl* slider : {shadowBlur_, shadowOpacity_, shadowOffsetX_, shadowOffsetY_})
        slider->setEnabled(shadow);
}

// Puts the cursor in the text field with everything selected, so typing replaces the old text.
// Other item types are left alone.
void WatermarkItem::focusText()
{
    if (currentType() != WatermarkText)
        return;
    textLineEdit_->selectAll();
    textLineEdit_->setFocus(Qt::OtherFocusReason);
}

// Turns the mode off from code. setChecked() emits toggled, which hides Reset, but not clicked, so
// no positionRotationRequested goes out.
void WatermarkItem::endPositionRotation()
{
    moveRotateButton_->setChecked(false);
}

bool WatermarkItem::isPositionRotationActive() const
{
    return moveRotateButton_->isChecked();
}

// Shows another image name without emitting imageChanged, so updateEnable() has to be called here
// by hand. The text is taken as it comes, unlike in setSettings(), so pass a bare file name for
// the menu to recognise it.
void WatermarkItem::setImage(const QString& image)
{
    imageLineEdit_->setText(image);
    updateEnable();
}

// Checks the matching radio button, paints the swatch and stores the colour. Nothing is reported,
// as setChecked() does not emit clicked.
void WatermarkItem::showColor(const QColor& color)
{
    // QColor compares alpha as well, so a half transparent white counts as custom.
    if (color == QColor(Qt::white))
        whiteRadioButton_->setChecked(true);
    else if (color == QColor(Qt::black))
        blackRadioButton_->setChecked(true);
    else
        customRadioButton_->setChecked(true);
    // Only red, green and blue are painted: QColor(255, 128, 0) gives "rgb( 255, 128, 0 )".
    colorClickableLabel_->setStyleSheet(
        QStringLiteral("padding: 0px 10px 0px 10px; border: 1px solid black; background-color: rgb( %1, %2, %3 );")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue()));
    // Keeps the full colour, alpha included, for the custom button and the chooser to start from.
    colorClickableLabel_->setProperty("color", color);
}

// The one-line description for the folded header: the text itself, the image name or a prompt for
// one, or the metadata field. It is empty when no type is current.
QString WatermarkItem::summaryText() const
{
    switch (currentType()) {
    case WatermarkText:
        return textLineEdit_->text();
    case WatermarkImage:
        return imageLineEdit_->text().isEmpty() ? tr("Select Image") : imageLineEdit_->text();
    case WatermarkMetadata:
        return metadataTypePicklist_->currentText();
    default:
        return QString();
    }
}

// Folds by hiding the containers and leaving their children alone, so the choices made by
// updateVisibility() still hold when the section opens again. The summary is taken at the moment
// of folding.
void WatermarkItem::onSectionButtonClicked(bool checked)
{
    for (QWidget* widget : {controls_, static_cast<QWidget*>(typePicklist_), typeSpacer_, typeControls_})
        widget->setVisible(checked);
    sectionLabel_->setText(checked ? QString() : summaryText());
}

void WatermarkItem::onTypePicklistEdited(int currentIndex)
{
    emit typeChanged(WatermarkType(typePicklist_->itemData(currentIndex).toInt()));
}

// Asks for a colour, starting from the swatch's own. A cancelled dialog returns an invalid colour,
// and then nothing changes and nothing is sent.
void WatermarkItem::onColorClickableLabelClicked()
{
    const QColor color = colorChooser()(colorClickableLabel_->property("color").value<QColor>(), this);
    if (!color.isValid())
        return;
    if (!customRadioButton_->isChecked())
        customRadioButton_->setChecked(true);
    // Has the last word on the radio button: picking pure white here first checks Custom above and
    // then ends with White checked. It runs before the signal so that the swatch is already
    // current when listeners react.
    showColor(color);
    emit colorChanged(color);
}

// Swaps slider and spacer itself before sending the mode, so the row is right without waiting for
// a later setSettings().
void WatermarkItem::onSizeModePicklistEdited(int currentIndex)
{
    const int mode = sizeModePicklist_->itemData(currentIndex).toInt();
    size_->setVisible(mode == WatermarkProportional);
    sizeSpacer_->setVisible(mode != WatermarkProportional);
    emit sizeModeChanged(WatermarkSizeMode(mode));
}

// This and the next five handlers do the same job: they drop the first argument of ValueChanged,
// turn the value into an int and send it on as the signal of their own slider.
void WatermarkItem::onSizeSliderChanged(int, QVariant val)
{
    emit sizeChanged(val.toInt());
}

void WatermarkItem::onOpacitySliderChanged(int, QVariant val)
{
    emit opacityChanged(val.toInt());
}

void WatermarkItem::onShadowBlurSliderChanged(int, QVariant val)
{
    emit shadowBlurChanged(val.toInt());
}

void WatermarkItem::onShadowOpacitySliderChanged(int, QVariant val)
{
    emit shadowOpacityChanged(val.toInt());
}

void WatermarkItem::onShadowOffsetXSliderChanged(int, QVariant val)
{
    emit shadowOffsetXChanged(val.toInt());
}

void WatermarkItem::onShadowOffsetYSliderChanged(int, QVariant val)
{
    emit shadowOffsetYChanged(val.toInt());
}

// Rebuilds the menu from the manager's present file list, so imported, renamed or deleted files
// show at the next opening. With no manager or no files, "None Selected" and the import entry
// remain.
void WatermarkItem::onImageMenuAboutToShow()
{
    // actions() returns a copy of the list, so removing from the group does not disturb the loop.
    // The removal takes effect at once, which keeps old names out of the menu built below; the
    // deletion itself waits for the event loop.
    for (QAction* action : imagesActionGroup_->actions()) {
        imagesActionGroup_->removeAction(action);
        action->deleteLater();
    }
    imageMenu_->clear();
    imageMenu_->addAction(noneSelectedAction_);
    imageMenu_->addSeparator();
    // Set again only if the shown name is among the files. A name whose file is gone therefore
    // counts as no selection and gets no rename or delete entry.
    currentImage_.clear();
    const QStringList names = presetManager_ ? presetManager_->imageFileNames() : QStringList();
    for (const QString& name : names) {
        auto* action = new QAction(MenuText::literal(name), this);
        // The raw name travels as data, because the action's text is prepared for display and may
        // differ from it.
        action->setData(name);
        action->setCheckable(true);
        imagesActionGroup_->addAction(action);
        if (name == imageLineEdit_->text()) {
            action->setChecked(true);
            currentImage_ = name;
        }
    }
    // Without names this block is skipped, which avoids two separators in a row.
    if (!names.isEmpty()) {
        imageMenu_->addActions(imagesActionGroup_->actions());
        imageMenu_->addSeparator();
    }
    // The action is in no exclusive group, so a click on it just toggles the mark; it is set right
    // at each opening.
    noneSelectedAction_->setChecked(currentImage_.isEmpty());
    imageMenu_->addAction(importImageAction_);
    if (!currentImage_.isEmpty()) {
        imageMenu_->addSeparator();
        renameImageAction_->setText(tr("Rename '%1'").arg(MenuText::literal(currentImage_)));
        deleteImageAction_->setText(tr("Delete '%1'").arg(MenuText::literal(currentImage_)));
        imageMenu_->addAction(renameImageAction_);
        imageMenu_->addAction(deleteImageAction_);
    }
}

// Takes the entries out but leaves currentImage_ alone, since a rename or delete triggered from
// the closing menu still reads it.
void WatermarkItem::onImageMenuAboutToHide()
{
    imageMenu_->clear();
}

// Clears the line before the signal, because updateEnable() runs on imageChanged and reads that
// line. With it empty, the prompt returns and the options are disabled.
void WatermarkItem::onNoImageTriggered()
{
    imageLineEdit_->clear();
    emit imageChanged(QString());
}

void WatermarkItem::onImagesActionGroupTriggered(QAction* action)
{
    if (!action)
        return;
    // Reads the data set in onImageMenuAboutToShow(), not the text. As above, the line is updated
    // before the signal.
    const QString name = action->data().toString();
    imageLineEdit_->setText(name);
    emit imageChanged(name);
}

void WatermarkItem::onImportImageTriggered()
{
    // An empty name, also the result when there is no manager, means nothing was imported and
    // leaves the current image in place.
    const QString name = presetManager_ ? presetManager_->importImage() : QString();
    if (name.isEmpty())
        return;
    imageLineEdit_->setText(name);
    emit imageChanged(name);
}

void WatermarkItem::onRenameImageTriggered()
{
    // A copy, because currentImage_ is rewritten whenever the menu opens, while the signal below
    // must carry the name the rename began with.
    const QString current = currentImage_;
    const QString name = presetManager_ && !current.isEmpty() ? presetManager_->renameImage(current) : QString();
    // Only a rename that gave a new name is reported. The line edit still shows the old one at
    // this point; setImage() is the way to change it.
    if (!name.isEmpty())
        emit imageRenamed(current, name);
}

void WatermarkItem::onDeleteImageTriggered()
{
    const QString current = currentImage_;
    // Reported only when the manager returns true. The shown name is left to the listeners here
    // too.
    if (presetManager_ && !current.isEmpty() && presetManager_->deleteImage(current))
        emit imageDeleted(current);
}

void WatermarkItem::onMetadataTypePicklistEdited(int currentIndex)
{
    // Moving to or from capture time shows or hides the format row.
    updateVisibility();
    emit metadataTypeChanged(WatermarkMetadataType(metadataTypePicklist_->itemData(currentIndex).toInt()));
}

// Picking "%CUSTOM%" shows the pattern field and its help button, selects the old pattern and
// moves the focus there, ready for typing. Other formats only hide the two.
void WatermarkItem::onFormatPicklistEdited(int currentIndex)
{
    // Comes first so that the field is already visible when it gets the focus.
    updateVisibility();
    const QString format = formatPicklist_->itemData(currentIndex).toString();
    if (format == QLatin1String("%CUSTOM%")) {
        customFormatTextEdit_->selectAll();
        customFormatTextEdit_->setFocus(Qt::OtherFocusReason);
    }
    // For a custom format this sends the key "%CUSTOM%" itself; the typed pattern goes out
    // separately through customDateTimeFormatChanged.
    emit dateTimeFormatChanged(format);
}
