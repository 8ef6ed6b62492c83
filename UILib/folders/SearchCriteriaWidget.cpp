/*
 * Edits one search criterion as a row: a property picker, a panel of value controls for the chosen
 * kind, and a remove button. The constructor builds the panels, loads the given term into the
 * matching controls and reads it back through term(); a term that does not come back equal is held
 * in kept_ and shown as a fixed label. Afterwards the property picker's item data decides which
 * panel shows and which branch term() and validate() take. term() does not refuse bad input, so
 * validate() has to be asked first; createNewKeywords() then makes the keywords the catalog lacks.
 */
#include "SearchCriteriaWidget.h"

#include "FlagMultiSelect.h"
#include "LvMessageBox.h"
#include "MediaItemPropertyID.h"
#include "SVDBool.h"
#include "SVDFullText.h"
#include "SVDIntSet.h"
#include "SVDRange.h"
#include "SVDSimple.h"
#include "SVDPaths.h"
#include "SVDString.h"
#include "SVDStringSet.h"
#include "ClickableWidget.h"
#include "ColorLabelMultiSelect.h"
#include "CollectionManager.h"
#include "CollectionsPool.h"
#include "FolderItemsModel.h"
#include "KeywordFlowWidget.h"
#include "KeywordManager.h"
#include "KeywordsPool.h"
#include "KeywordsPopover.h"
#include "SVDVirtualPaths.h"
#include "StarRatingWidget.h"

#include <QActionGroup>
#include "PicklistWidget.h"
#include <QCompleter>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QStandardPaths>
#include <QSettings>
#include <QFileInfo>
#include <QFileDialog>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <cmath>

namespace {

// Comparison entries: ratings take the first three, texts the rest.
enum Comparison { AtLeast = 0, AtMost, Exactly, Contains, NotContains, Is, IsNot, StartsWith, EndsWith, AllOf, AnyOf,
                  // These values are the pickers' item data. Path sets use AllOf, AnyOf and
                  // NoneOf, while flags and color labels use FlagAnyOf and FlagNoneOf. Since no
                  // entry is negative, the constructor can use -1 for a term the row has no
                  // operator for.
                  NoneOf, InRange, IsTrue, ExposureIs, FlagAnyOf, FlagNoneOf, DateFrom, FolderStartsWith,
                  KeywordsEmpty, KeywordsNotEmpty };

// Names the two keyword comparisons that take no paths. showKeywordEntry, term, validate and
// createNewKeywords branch on it, so a further comparison without paths has to be added here to be
// treated alike in those places.
bool isEmptinessTest(int comparison)
{
    return comparison == KeywordsEmpty || comparison == KeywordsNotEmpty;
}

// How the folder of a Path criterion is chosen; the system's dialog unless
// a test installs another.
std::function<QString(QWidget*, const QString&)>& folderChooser()
{
    // One function shared by all rows, handed out by reference so that setFolderChooser can assign
    // to it. While it is empty, onBrowseFolderClicked falls back to the system's dialog.
    static std::function<QString(QWidget*, const QString&)> chooser;
    return chooser;
}

// Both properties are edited as an inclusive range on the time panel. They have no operator
// picker, so comparison() answers DateFrom for them.
bool isDateProperty(qint64 property)
{
    return property == MPR_EditedCaptureTime || property == MPR_EditTime;
}

// The locale's short date and time, with seconds and a four-digit year, so
// a range shows exactly what it holds.
QString dateTimeFormat(const QLocale& locale)
{
    QString format = locale.dateTimeFormat(QLocale::ShortFormat);
    // A format such as "M/d/yy h:mm AP" has a blank after the minutes and becomes "M/d/yy h:mm:ss
    // AP" here; one such as "dd.MM.yy hh:mm" ends with the minutes and gets its seconds from the
    // test below.
    format.replace(QStringLiteral(":mm "), QStringLiteral(":mm:ss "));
    // Where the time comes last there is no blank after the minutes; the
    // seconds would otherwise be cut off every bound shown.
    if (format.endsWith(QLatin1String(":mm")))
        format += QStringLiteral(":ss");
    // The test for "yyyy" matters because replace() works on each pair: a year already written
    // with four letters would otherwise grow to eight.
    if (format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

// The properties typed as numbers. They share one panel, and therefore its two fields, which is
// why updateVisibility sets the prefix, suffix and validator anew for each of them.
bool isNumberProperty(qint64 property)
{
    return property == MPR_FStop || property == MPR_ISO || property == MPR_FocalLength;
}

// The number properties held as float; the remaining one, ISO, is an int. The split decides the
// validator, the printing in formatNumber and the parsing in parseNumber, and the three must agree
// on it.
bool isDecimalProperty(qint64 property)
{
    return property == MPR_FStop || property == MPR_FocalLength;
}

bool isBooleanProperty(qint64 property)
{
    return property == MPR_HasEdits || property == MPR_IsVirtualCopy;
}

// Takes "2", "1.2" and "1/100", but not ".5", "1/" or "1/2.5". The anchors are needed since
// match() looks for the pattern anywhere in the text; without them "about 1/100" would pass. The
// field's validator goes without anchors because QRegularExpressionValidator matches the whole
// text by itself.
const QRegularExpression& exposurePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+(\\.\\d+)?(/\\d+)?$"));
    return pattern;
}

// Part of the stored value and so not translated, unlike the label beside the field. term()
// appends it and the constructor cuts it off again: the field's "1/100" is stored as "1/100 s".
const QString kSeconds = QStringLiteral(" s");

// Kinds as the property picker knows them. MPR_VirtualPaths, which term() writes for both, is not
// among them, so the load has to test for it separately.
bool isPathProperty(qint64 property)
{
    return property == MPR_Keywords || property == MPR_Collections;
}

// Item data of the "Other" entry, which the constructor adds only to a row whose term is kept.
// isKept() and panelFor() recognise such a row by it.
const int KeptProperty = -2;

// The picker's kind for stored paths: an older version stored keywords and
// collections under their own properties; the shared property says by the
// scheme of its first path.
qint64 pathKindOf(qint64 property, const VirtualPathList& paths)
{
    if (property != MPR_VirtualPaths)
        return property;
    // An empty list has no first path whose scheme could be read and counts as keywords.
    return !paths.isEmpty() && paths.first().schemeType() == VirtualPath::CollectionScheme ? MPR_Collections
                                                                                            : MPR_Keywords;
}

} // namespace

// The order is the picker's order, and the constructor places its separators after three of these
// entries. A new property needs a name in propertyName; unless it is plain text, it also needs a
// panel in panelFor, a branch in the constructor's load and one in term(). A text term whose
// property is not listed here ends up kept.
QList<qint64> SearchCriteriaWidget::editableProperties()
{
    return { MPR_PickFlag, MPR_StarRating, MPR_ColorLabel, MPR_FileName, MPR_Name, MPR_Path, MPR_EditedCaptureTime,
             MPR_CameraMake, MPR_CameraModel, MPR_CameraSerial, MPR_LensName, MPR_ExposureTime, MPR_FStop, MPR_ISO,
             MPR_FocalLength, MPR_CopyrightString, MPR_ContactName, MPR_ContactEMail, MPR_ContactAddress, MPR_Title,
             MPR_Description, MPR_Keywords, MPR_Collections, MPR_EditTime, MPR_HasEdits, MPR_IsVirtualCopy,
             MPR_FullText };
}

// Translated text for display and for the number warning in validate(). Code tells properties
// apart by the picker's item data instead. A property without a name gives an empty string.
QString SearchCriteriaWidget::propertyName(qint64 property)
{
    switch (property) {
    case MPR_PickFlag: return tr("Flag");
    case MPR_StarRating: return tr("Rating");
    case MPR_Keywords: return tr("Keywords");
    case MPR_Collections: return tr("Collections");
    case MPR_FileName: return tr("Filename");
    case MPR_Name: return tr("Copy Name");
    case MPR_ColorLabel: return tr("Color");
    case MPR_Path: return tr("Path");
    case MPR_EditedCaptureTime: return tr("Capture Time");
    case MPR_EditTime: return tr("Edit Time");
    case MPR_ContactEMail: return tr("Email");
    case MPR_ContactAddress: return tr("Address");
    case MPR_CameraSerial: return tr("Camera Serial");
    case MPR_Title: return tr("Title");
    case MPR_Description: return tr("Caption");
    case MPR_CopyrightString: return tr("Copyright");
    case MPR_ContactName: return tr("Name");
    case MPR_CameraMake: return tr("Camera Make");
    case MPR_CameraModel: return tr("Camera Model");
    case MPR_LensName: return tr("Lens");
    case MPR_FullText: return tr("Any Searchable Text");
    case MPR_ExposureTime: return tr("Exposure Time");
    case MPR_FStop: return tr("F-Stop");
    case MPR_ISO: return tr("ISO");
    case MPR_FocalLength: return tr("Focal Length");
    case MPR_HasEdits: return tr("Has Edits");
    case MPR_IsVirtualCopy: return tr("Is Virtual Copy");
    default: return QString();
    }
}

SearchCriteriaWidget::SearchCriteriaWidget(const MediaItemsQuery::Term& term, KeywordManager* keywordManager,
                                           CollectionManager* collectionManager, FolderItemsModel* folderItemsModel,
                                           QWidget* parent)
    : QWidget(parent)
    , keywordManager_(keywordManager)
    , collectionManager_(collectionManager)
    , folderItemsModel_(folderItemsModel)
{
    // Works as a flag that clears itself: commitTyped starts it, and isCommitPending reports it as
    // running for 10 ms afterwards. Its timeout is connected to nothing.
    commitTimer_ = new QTimer(this);
    commitTimer_->setSingleShot(true);
    commitTimer_->setInterval(10);
    setObjectName(QStringLiteral("SearchCriteriaWidget"));
    // The same locale prints, validates and parses the numbers. Without this option an ISO of 1600
    // could be shown as "1,600" in an English locale.
    locale_.setNumberOptions(QLocale::OmitGroupSeparator);
    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    // The kind of criterion, on a line as high as a value panel's.
    property_ = new PicklistWidget(this);
    property_->setObjectName(QStringLiteral("typePicklist"));
    for (qint64 property : editableProperties()) {
        property_->addItem(propertyName(property), property);
        // The list falls into when, how and about what.
        if (property == MPR_EditedCaptureTime || property == MPR_FocalLength || property == MPR_Collections)
            property_->addSeparator();
    }
    layout->addWidget(topAligned(property_, QStringLiteral("widget_7"), QStringLiteral("widget_8")));

    // One value panel per way of comparing; only the criterion's own shows.
    holder_ = new QWidget(this);
    holder_->setObjectName(QStringLiteral("criteriaTypeHolder"));
    holder_->setMinimumWidth(200);
    auto* panels = new QVBoxLayout(holder_);
    panels->setObjectName(QStringLiteral("verticalLayout"));
    panels->setContentsMargins(0, 0, 0, 0);
    panels->setSpacing(0);

    // linePanel points this at the layout of the panel it makes, so each addWidget below goes to
    // the panel created last before it. Moving lines between the blocks would put controls into
    // the wrong panel.
    QHBoxLayout* row = nullptr;
    flagPanel_ = linePanel(QStringLiteral("flagWidget"), &row);
    flagPicker_ = operatorPicker(flagPanel_, row, QStringLiteral("label_3"), tr("is"), QStringLiteral("flagPicklist"));
    flagPicker_->addItem(tr("any of"), FlagAnyOf);
    flagPicker_->addItem(tr("none of"), FlagNoneOf);
    flags_ = new FlagMultiSelect(flagPanel_);
    flags_->setObjectName(QStringLiteral("flagMultiSelect"));
    flags_->setToolTip(tr("Select which flags to filter for"));
    row->addWidget(flags_);
    row->addStretch();

    ratingPanel_ = linePanel(QStringLiteral("ratingWidget"), &row);
    ratingPicker_ = operatorPicker(ratingPanel_, row, QStringLiteral("label"), tr("is"), QStringLiteral("ratingPicklist"));
    addNumberOperators(ratingPicker_);
    rating_ = new StarRatingWidget(ratingPanel_);
    rating_->setObjectName(QStringLiteral("starWidget"));
    rating_->setToolTip(tr("Select a rating to compare against"));
    row->addWidget(rating_);
    ratingTo_ = new QLabel(tr("to"), ratingPanel_);
    ratingTo_->setObjectName(QStringLiteral("ratingToLabel"));
    row->addWidget(ratingTo_);
    toRating_ = new StarRatingWidget(ratingPanel_);
    toRating_->setObjectName(QStringLiteral("toStarWidget"));
    toRating_->setToolTip(tr("Select a rating to compare against"));
    // A new row switched to "in the range" thus starts with an upper end of five stars. A loaded
    // range overwrites it.
    toRating_->setStarRating(5);
    row->addWidget(toRating_);
    row->addStretch();

    colorPanel_ = linePanel(QStringLiteral("colorWidget"), &row);
    colorPicker_ = operatorPicker(colorPanel_, row, QStringLiteral("label_2"), tr("is"), QStringLiteral("colorPicklist"));
    colorPicker_->addItem(tr("any of"), FlagAnyOf);
    colorPicker_->addItem(tr("none of"), FlagNoneOf);
    colors_ = new ColorLabelMultiSelect(colorPanel_);
    colors_->setObjectName(QStringLiteral("colorMultiSelect"));
    colors_->setToolTip(tr("Select which color labels to filter for"));
    row->addWidget(colors_);
    row->addStretch();

    textPanel_ = linePanel(QStringLiteral("textWidget"), &row);
    textPicker_ = operatorPicker(textPanel_, row, QStringLiteral("label_4"), tr("text"), QStringLiteral("textPicklist"));
    textPicker_->addItem(tr("is"), Is);
    textPicker_->addItem(tr("is not"), IsNot);
    textPicker_->addItem(tr("contains"), Contains);
    textPicker_->addItem(tr("doesn't contain"), NotContains);
    textPicker_->addItem(tr("starts with"), StartsWith);
    textPicker_->addItem(tr("ends with"), EndsWith);
    // "is" comes first in the list, but a new text criterion starts with "contains", so the entry
    // has to be chosen explicitly. Loading a term chooses again.
    textPicker_->setCurrentIndex(textPicker_->findData(Contains));
    text_ = new QLineEdit(textPanel_);
    text_->setObjectName(QStringLiteral("textLineEdit"));
    row->addWidget(text_, 1);

    numberPanel_ = linePanel(QStringLiteral("numberWidget"), &row);
    QSizePolicy stretching(QSizePolicy::Preferred, QSizePolicy::Preferred);
    stretching.setHorizontalStretch(1);
    numberPanel_->setSizePolicy(stretching);
    numberPicker_ = operatorPicker(numberPanel_, row, QStringLiteral("label_5"), tr("number is"),
                                   QStringLiteral("numberPicklist"));
    addNumberOperators(numberPicker_);
    numberPrefix_ = new QLabel(numberPanel_);
    numberPrefix_->setObjectName(QStringLiteral("numberPrefixLabel"));
    row->addWidget(numberPrefix_);
    number_ = new QLineEdit(numberPanel_);
    number_->setObjectName(QStringLiteral("numberLineEdit"));
    row->addWidget(number_, 1);
    numberSuffix_ = new QLabel(numberPanel_);
    numberSuffix_->setObjectName(QStringLiteral("numberSuffixLabel"));
    row->addWidget(numberSuffix_);
    numberTo_ = new QLabel(tr("to"), numberPanel_);
    numberTo_->setObjectName(QStringLiteral("numberToLabel"));
    row->addWidget(numberTo_);
    toNumberPrefix_ = new QLabel(numberPanel_);
    toNumberPrefix_->setObjectName(QStringLiteral("toNumberPrefixLabel"));
    row->addWidget(toNumberPrefix_);
    toNumber_ = new QLineEdit(numberPanel_);
    toNumber_->setObjectName(QStringLiteral("toNumberLineEdit"));
    row->addWidget(toNumber_, 1);
    toNumberSuffix_ = new QLabel(numberPanel_);
    toNumberSuffix_->setObjectName(QStringLiteral("toNumberSuffixLabel"));
    row->addWidget(toNumberSuffix_);

    exposurePanel_ = linePanel(QStringLiteral("exposureTimeWidget"), &row);
    exposurePanel_->setSizePolicy(stretching);
    operatorPicker(exposurePanel_, row, QStringLiteral("label_8"), tr("is"), QString());
    exposure_ = new QLineEdit(exposurePanel_);
    exposure_->setObjectName(QStringLiteral("exposureTimeLineEdit"));
    exposure_->setPlaceholderText(tr("1/100"));
    // A validator lets unfinished text such as "1/" stand in the field, so validate() tests the
    // complete text once more.
    exposure_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d+(\\.\\d+)?(/\\d+)?")), exposure_));
    row->addWidget(exposure_);
    auto* seconds = new QLabel(tr("sec"), exposurePanel_);
    seconds->setObjectName(QStringLiteral("exposureTimeSuffix"));
    row->addWidget(seconds);
    row->addStretch();

    keywordsPanel_ = buildPathPanel(true);
    collectionsPanel_ = buildPathPanel(false);

    timePanel_ = new QWidget(holder_);
    timePanel_->setObjectName(QStringLiteral("timeWidget"));
    // Two lines of 35, the height linePanel gives a panel with one line.
    timePanel_->setFixedHeight(70);
    auto* timeLayout = new QGridLayout(timePanel_);
    timeLayout->setObjectName(QStringLiteral("gridLayout"));
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->setSpacing(4);
    timeLayout->setColumnStretch(1, 1);
    from_ = new QDateTimeEdit(timePanel_);
    from_->setObjectName(QStringLiteral("dateTimeEdit"));
    to_ = new QDateTimeEdit(timePanel_);
    to_->setObjectName(QStringLiteral("toDateTimeEdit"));
    // Read once for both bounds: asked for twice around midnight, they could land on different
    // days. A new date criterion covers today, from 00:00:00 to 23:59:59.
    const QDate today = QDate::currentDate();
    for (QDateTimeEdit* edit : { from_, to_ }) {
        edit->setDisplayFormat(dateTimeFormat(locale_));
        edit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    from_->setDateTime(QDateTime(today, QTime(0, 0)));
    to_->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    auto* fromLabel = new QLabel(tr("from"), timePanel_);
    fromLabel->setObjectName(QStringLiteral("label_9"));
    fromLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* toLabel = new QLabel(tr("to"), timePanel_);
    toLabel->setObjectName(QStringLiteral("label_10"));
    toLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timeLayout->addWidget(fromLabel, 0, 0);
    timeLayout->addWidget(from_, 0, 1);
    timeLayout->addWidget(toLabel, 1, 0);
    timeLayout->addWidget(to_, 1, 1);

    booleanPanel_ = linePanel(QStringLiteral("booleanWidget"), &row);
    operatorPicker(booleanPanel_, row, QStringLiteral("label_11"), tr("is"), QString());
    // The value itself: the criterion has one way of comparing.
    boolean_ = new PicklistWidget(booleanPanel_);
    boolean_->setObjectName(QStringLiteral("booleanPicklist"));
    row->addWidget(boolean_);
    // The item data are real bools, which the load looks up with findData and term() reads back
    // with toBool.
    boolean_->addItem(tr("true"), true);
    boolean_->addItem(tr("false"), false);
    row->addStretch();

    folderPanel_ = linePanel(QStringLiteral("folderWidget"), &row);
    operatorPicker(folderPanel_, row, QStringLiteral("label_12"), tr("starts with"), QString());
    auto* folderControls = new ClickableWidget(folderPanel_);
    folderControls->setObjectName(QStringLiteral("folderControls"));
    auto* folderLayout = new QHBoxLayout(folderControls);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->setSpacing(4);
    folder_ = new QLineEdit(folderControls);
    folder_->setObjectName(QStringLiteral("folderLineEdit"));
    // The text comes from the chooser or from a loaded term, never from typing, so validate() need
    // only test that it is not empty.
    folder_->setReadOnly(true);
    folder_->setPlaceholderText(tr("Select Folder..."));
    // A click anywhere on the field opens the chooser.
    folder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    browseFolder_ = new QToolButton(folderControls);
    browseFolder_->setObjectName(QStringLiteral("browseFolderButton"));
    browseFolder_->setFixedSize(24, 24);
    browseFolder_->setToolTip(tr("Select a folder"));
    browseFolder_->setAutoRaise(true);
    QIcon folderIcon;
    folderIcon.addFile(QStringLiteral("res:folder.png"), QSize(), QIcon::Normal);
    folderIcon.addFile(QStringLiteral("res:folder.png"), QSize(), QIcon::Disabled);
    folderIcon.addFile(QStringLiteral("res:folder_active.png"), QSize(), QIcon::Active);
    browseFolder_->setIcon(folderIcon);
    folderLayout->addWidget(folder_, 1);
    folderLayout->addWidget(browseFolder_);
    row->addWidget(folderControls, 1);
    connect(browseFolder_, &QToolButton::clicked, this, &SearchCriteriaWidget::onBrowseFolderClicked);
    // The field's click is passed on as a click of the button, so both ways end in
    // onBrowseFolderClicked.
    connect(folderControls, &ClickableWidget::clicked, browseFolder_, &QToolButton::click);

    freeTextPanel_ = linePanel(QStringLiteral("freeTextWidget"), &row);
    operatorPicker(freeTextPanel_, row, QStringLiteral("label_13"), tr("contains"), QString());
    freeText_ = new QLineEdit(freeTextPanel_);
    freeText_->setObjectName(QStringLiteral("freeTextLineEdit"));
    row->addWidget(freeText_, 1);

    // A criterion the row cannot edit is shown as it stands.
    keptPanel_ = linePanel(QStringLiteral("keptWidget"), &row);
    keptLabel_ = new QLabel(keptPanel_);
    keptLabel_->setObjectName(QStringLiteral("keptLabel"));
    keptLabel_->setToolTip(tr("This criterion is kept as it is"));
    row->addWidget(keptLabel_, 1);

    for (QWidget* panel : allPanels())
        panels->addWidget(panel);
    // Takes the height the shown panel leaves over, which keeps that panel at the top, level with
    // the property picker and the remove button.
    panels->addStretch();
    layout->addWidget(holder_, 1);

    remove_ = new QToolButton(this);
    remove_->setObjectName(QStringLiteral("removeButton"));
    QIcon trash;
    trash.addFile(QStringLiteral(":/res/trash-icon-normal.png"), QSize(), QIcon::Normal);
    trash.addFile(QStringLiteral(":/res/trash-icon-disabled.png"), QSize(), QIcon::Disabled);
    trash.addFile(QStringLiteral(":/res/trash-icon-active.png"), QSize(), QIcon::Active);
    remove_->setIcon(trash);
    remove_->setIconSize(QSize(18, 18));
    remove_->setFixedSize(22, 22);
    remove_->setProperty("MenuIndicator", false);
    remove_->setToolTip(tr("Remove this item"));
    remove_->setAutoRaise(true);
    layout->addWidget(topAligned(remove_, QStringLiteral("widget_5"), QStringLiteral("widget_6")));

    // The second bound only for a range; no keywords to type when asking
    // whether there are any.
    ratingTo_->hide();
    toRating_->hide();
    for (QWidget* part : numberRangeParts())
        part->hide();
    // Connected ahead of the load below, so that choosing the operator of a loaded range also
    // brings up its second rating. The number picker's handler is placed here for the same reason.
    connect(ratingPicker_, &PicklistWidget::currentIndexChanged, this, [this] {
        const bool range = ratingPicker_->currentData().toInt() == InRange;
        ratingTo_->setVisible(range);
        toRating_->setVisible(range);
    });
    connect(numberPicker_, &PicklistWidget::currentIndexChanged, this, [this] {
        const bool range = numberPicker_->currentData().toInt() == InRange;
        for (QWidget* part : numberRangeParts())
            part->setVisible(range);
    });
    connect(keywordsPicker_, &PicklistWidget::currentIndexChanged, this,
            &SearchCriteriaWidget::showKeywordEntry);
    // An operator picked by the user: on to the value it compares with.
    connect(textPicker_, &PicklistWidget::currentIndexEdited, this, [this] {
        text_->selectAll();
        text_->setFocus(Qt::OtherFocusReason);
    });
    connect(numberPicker_, &PicklistWidget::currentIndexEdited, this, [this] {
        number_->selectAll();
        number_->setFocus(Qt::OtherFocusReason);
    });

    // Load the term: what the row cannot edit stays as it came.
    const SearchValueData* data = term.value.data();
    // A null pointer stays null through dynamic_cast. A term without data therefore matches none
    // of the typed branches and is kept.
    const auto* range = dynamic_cast<const SVDRange*>(data);
    const auto* text = dynamic_cast<const SVDString*>(data);
    // Each branch below sets it, either to the operator that expresses the term or to -1 where the
    // row has none.
    int comparison = AtLeast;
    // The picker's kind: keyword and collection paths are stored under one
    // property and told apart by their scheme.
    qint64 shownProperty = term.property;
    if (term.property == MPR_StarRating && range && (range->hasLower || range->hasUpper)) {
        // The operators know inclusive bounds only. A lower bound of 3 without an upper one
        // becomes "at least" with three stars, and 2 to 4 becomes a range; a range with an
        // excluded bound has no operator and is kept.
        if (range->hasLower && !range->hasUpper && range->lowerInclusive) {
            comparison = AtLeast;
            rating_->setStarRating(range->lower.toInt());
        } else if (range->hasUpper && !range->hasLower && range->upperInclusive) {
            comparison = AtMost;
            rating_->setStarRating(range->upper.toInt());
        } else if (range->hasLower && range->hasUpper && range->lowerInclusive && range->upperInclusive) {
            comparison = InRange;
            rating_->setStarRating(range->lower.toInt());
            toRating_->setStarRating(range->upper.toInt());
        } else {
            comparison = -1;
        }
    } else if (term.property == MPR_StarRating && dynamic_cast<const SVDSimple*>(data)
               && !static_cast<const SVDSimple*>(data)->negated) {
        comparison = Exactly;
        rating_->setStarRating(static_cast<const SVDSimple*>(data)->value.toInt());
    } else if (term.property == MPR_FullText && dynamic_cast<const SVDFullText*>(data)) {
        comparison = Contains;
        freeText_->setText(static_cast<const SVDFullText*>(data)->text);
    } else if (term.property == MPR_PickFlag && dynamic_cast<const SVDIntSet*>(data)) {
        const auto* set = static_cast<const SVDIntSet*>(data);
        comparison = set->negated ? FlagNoneOf : FlagAnyOf;
        flags_->setSelection(set->values);
    } else if (term.property == MPR_ColorLabel && dynamic_cast<const SVDStringSet*>(data)
               && (static_cast<const SVDStringSet*>(data)->mode == StringMatchMode::Equal
                   || static_cast<const SVDStringSet*>(data)->mode == StringMatchMode::NotEqual)) {
        const auto* set = static_cast<const SVDStringSet*>(data);
        comparison = set->mode == StringMatchMode::Equal ? FlagAnyOf : FlagNoneOf;
        QSet<ColorLabelPicker::ColorLabel> labels;
        for (const QString& name : set->strings)
            labels.insert(ColorLabelPicker::ColorLabel(ColorLabelPicker::colorLabelFromString(name)));
        // A name no label has comes back different, and so keeps the term.
        colors_->setSelection(labels);
    } else if (term.property == MPR_Path && dynamic_cast<const SVDPaths*>(data)) {
        const auto* paths = static_cast<const SVDPaths*>(data);
        // The field holds one path, and value(0) gives an empty text for an empty list. A
        // criterion with several paths reads back as its first path alone, which the comparison
        // after the load is there to notice.
        comparison = FolderStartsWith;
        // As stored, so that the row hands back the very criterion.
        folder_->setText(paths->paths.value(0));
    } else if (isNumberProperty(term.property)) {
        // loadNumber answers false for a negated value, an excluded bound or another type of data,
        // and has then left the fields alone.
        if (!loadNumber(term.property, data, &comparison))
            comparison = -1;
    } else if (term.property == MPR_ExposureTime && text && text->mode == StringMatchMode::Equal
               && text->text.endsWith(kSeconds)) {
        comparison = ExposureIs;
        exposure_->setText(text->text.chopped(kSeconds.size()));
    } else if (isDateProperty(term.property) && range && range->hasLower && range->hasUpper
               && range->lowerInclusive && range->upperInclusive && range->lower.type() == QVariant::DateTime
               && range->upper.type() == QVariant::DateTime) {
        comparison = DateFrom;
        // The bounds keep the time spec they were stored with.
        from_->setTimeSpec(range->lower.toDateTime().timeSpec());
        to_->setTimeSpec(range->upper.toDateTime().timeSpec());
        from_->setDateTime(range->lower.toDateTime());
        to_->setDateTime(range->upper.toDateTime());
    } else if (isBooleanProperty(term.property) && dynamic_cast<const SVDSimple*>(data)
               && !static_cast<const SVDSimple*>(data)->negated
               && static_cast<const SVDSimple*>(data)->value.type() == QVariant::Bool) {
        comparison = IsTrue;
        boolean_->setCurrentIndex(boolean_->findData(static_cast<const SVDSimple*>(data)->value.toBool()));
    } else if (term.property == MPR_Keywords && dynamic_cast<const SVDBool*>(data)
               && static_cast<const SVDBool*>(data)->kind == SVDBool::KeywordPathsEmpty) {
        comparison = static_cast<const SVDBool*>(data)->value ? KeywordsEmpty : KeywordsNotEmpty;
    } else if ((isPathProperty(term.property) || term.property == MPR_VirtualPaths)
               && dynamic_cast<const SVDVirtualPaths*>(data)) {
        const auto* paths = static_cast<const SVDVirtualPaths*>(data);
        // term() turns the three entries back into the modes All, Any and None.
        comparison = paths->setMode == SetMatchMode::All ? AllOf : paths->setMode == SetMatchMode::Any ? AnyOf : NoneOf;
        shownProperty = pathKindOf(term.property, paths->paths);
        if (shownProperty == MPR_Keywords) {
            keywords_ = VirtualPathSet(paths->paths.begin(), paths->paths.end());
            keywordFlow_->setKeywords(keywords_);
        } else {
            collections_ = VirtualPathSet(paths->paths.begin(), paths->paths.end());
            collectionFlow_->setKeywords(collections_);
        }
    } else if (editableProperties().contains(term.property) && term.property != MPR_StarRating
               && !isPathProperty(term.property) && !isNumberProperty(term.property)
               && !isBooleanProperty(term.property) && !isDateProperty(term.property)
               && term.property != MPR_ExposureTime
               && term.property != MPR_PickFlag && term.property != MPR_ColorLabel && term.property != MPR_Path
               && term.property != MPR_FullText && text
               && text->caseSensitivity == Qt::CaseInsensitive) {
        // The reverse of the table at the end of term(); the two must hold the same pairs. A mode
        // that is missing here gives -1 and the term is kept. Case-sensitive text does not get
        // this far, since term() writes case-insensitive text throughout.
        static const QHash<int, int> byMode { { int(StringMatchMode::Contains), Contains },
                                             { int(StringMatchMode::NotContains), NotContains },
                                             { int(StringMatchMode::Equal), Is },
                                             { int(StringMatchMode::NotEqual), IsNot },
                                             { int(StringMatchMode::StartsWith), StartsWith },
                                             { int(StringMatchMode::EndsWith), EndsWith } };
        comparison = byMode.value(int(text->mode), -1);
        text_->setText(text->text);
    } else {
        comparison = -1;
    }
    if (comparison >= 0) {
        // Whatever the row would hand back must be the very criterion it
        // was given; otherwise the criterion is kept as it stands.
        property_->setCurrentIndex(qMax(0, property_->findData(shownProperty)));
        updateVisibility();
        // Looked up through the property picker, hence after the property has been set. Kinds
        // without an operator picker give null here, and comparison() derives their operator from
        // the property.
        if (PicklistWidget* picker = comparisonPicker())
            picker->setCurrentIndex(qMax(0, picker->findData(comparison)));
        // The round trip guards against silent changes. A stored text " tree" would come back
        // trimmed as "tree", and merely opening and accepting the row would alter the criterion.
        // The "Other" entry does not exist yet, so term() reads the controls and not kept_.
        const MediaItemsQuery::Term shown = this->term();
        // Paths stored by an older version under their own property come
        // back under the shared one.
        const qint64 expected = isPathProperty(shownProperty) && dynamic_cast<const SVDVirtualPaths*>(data)
                                    ? qint64(MPR_VirtualPaths)
                                    : term.property;
        if (shown.property != expected || !MediaItemsQuery::equalSearchValues(shown.value, term.value)) {
            comparison = -1;
        }
    }
    if (comparison < 0) {
        // term() hands back this copy from now on. The entry is appended last, so its index is
        // count() - 1, and the picker is disabled so that the user cannot switch away from it and
        // lose the term.
        kept_ = term;
        property_->addItem(tr("Other"), KeptProperty);
        property_->setCurrentIndex(property_->count() - 1);
        property_->setEnabled(false);
        keptLabel_->setText(term.value.isNull() ? tr("(no value)") : term.value.toText());
    } else {
        property_->setCurrentIndex(qMax(0, property_->findData(shownProperty)));
    }
    updateVisibility();
    // Sets the first state directly, because a row whose operator did not change while loading has
    // not run the handler.
    showKeywordEntry();
    // Connected after the load, so that filling the row does not run these handlers.
    // onPropertyChosen in particular empties fields, which would discard a value just loaded.
    connect(property_, &PicklistWidget::currentIndexChanged, this,
            &SearchCriteriaWidget::updateVisibility);
    connect(property_, &PicklistWidget::currentIndexEdited, this, &SearchCriteriaWidget::onPropertyChosen);
    connect(remove_, &QToolButton::clicked, this, &SearchCriteriaWidget::remove);
}

// Empties the entry of the newly chosen kind and puts the focus there. The number fields and the
// text field serve several properties, so an ISO of 800 would otherwise reappear as a focal
// length. Keywords and collections keep their chips, and kinds without a typed entry keep their
// state and get no focus.
void SearchCriteriaWidget::onPropertyChosen()
{
    const qint64 property = property_->currentData().toLongLong();
    QWidget* focus = nullptr;
    if (isNumberProperty(property)) {
        number_->clear();
        toNumber_->clear();
        focus = number_;
    } else if (property == MPR_ExposureTime) {
        exposure_->clear();
        focus = exposure_;
    } else if (isDateProperty(property)) {
        from_->clear();
        focus = from_;
    } else if (property == MPR_Keywords) {
        focus = keywordsEdit_;
    } else if (property == MPR_Collections) {
        focus = collectionsEdit_;
    } else if (property == MPR_FullText) {
        freeText_->clear();
        focus = freeText_;
    } else if (shownPanel() == textPanel_) {
        text_->clear();
        focus = text_;
    }
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// The entry is added during construction at the latest, and its picker is then disabled, so the
// answer does not change later.
bool SearchCriteriaWidget::isKept() const
{
    return property_->currentData().toLongLong() == KeptProperty;
}

bool SearchCriteriaWidget::isRating() const
{
    return property_->currentData().toLongLong() == MPR_StarRating;
}

// Makes a panel one line high with an empty row layout and returns the layout through row, which
// must not be null. The panel belongs to holder_ and the layout to the panel. The caller still has
// to list the panel in allPanels().
QWidget* SearchCriteriaWidget::linePanel(const QString& name, QHBoxLayout** row)
{
    auto* panel = new QWidget(holder_);
    panel->setObjectName(name);
    panel->setFixedHeight(35);
    *row = new QHBoxLayout(panel);
    (*row)->setContentsMargins(0, 0, 0, 0);
    (*row)->setSpacing(4);
    return panel;
}

// Puts a caption and, if pickerName is given, an operator picker into the row and files both under
// the panel, where captionLabel() and comparisonPicker() look them up. An empty name means the
// kind has a single way of comparing: no picker is made and null is returned.
PicklistWidget* SearchCriteriaWidget::operatorPicker(QWidget* panel, QHBoxLayout* row, const QString& labelName,
                                                const QString& caption, const QString& pickerName)
{
    auto* label = new QLabel(caption, panel);
    label->setObjectName(labelName);
    row->addWidget(label);
    captions_.insert(panel, label);
    if (pickerName.isEmpty())
        return nullptr;
    auto* picker = new PicklistWidget(panel);
    picker->setObjectName(pickerName);
    row->addWidget(picker);
    pickers_.insert(panel, picker);
    return picker;
}

// Shared by ratings and numbers, whose branches in term() know these four operators. An operator
// added here has to be handled in both, and in both loads.
void SearchCriteriaWidget::addNumberOperators(PicklistWidget* picker)
{
    picker->addItem(tr("equal to"), Exactly);
    picker->addItem(tr("at least"), AtLeast);
    picker->addItem(tr("at most"), AtMost);
    picker->addItem(tr("in the range"), InRange);
}

// Wraps the widget in a line of 35 with stretch below it. Next to a panel of 70, such as the time
// panel, the widget stays level with the first line and is not centered. The widget changes its
// parent to that line; the returned outer widget belongs to the row.
QWidget* SearchCriteriaWidget::topAligned(QWidget* widget, const QString& outerName, const QString& lineName)
{
    // On the first line of the value, however many lines it takes.
    auto* outer = new QWidget(this);
    outer->setObjectName(outerName);
    auto* column = new QVBoxLayout(outer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* line = new QWidget(outer);
    line->setObjectName(lineName);
    line->setFixedHeight(35);
    auto* lineLayout = new QVBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    widget->setParent(line);
    lineLayout->addWidget(widget);
    column->addWidget(line);
    column->addStretch();
    return outer;
}

// The constructor lays out what is listed here and updateVisibility hides from the same list. A
// panel left out would have no place in the layout and would not be hidden when another kind is
// chosen.
QList<QWidget*> SearchCriteriaWidget::allPanels() const
{
    return { flagPanel_,     ratingPanel_, colorPanel_,   textPanel_,   numberPanel_,  exposurePanel_, keywordsPanel_,
             collectionsPanel_, timePanel_, booleanPanel_, folderPanel_, freeTextPanel_, keptPanel_ };
}

// The parts of the second bound, shown and hidden together by the number picker's handler. The
// first bound's label and field are not among them since every number operator needs them.
QList<QWidget*> SearchCriteriaWidget::numberRangeParts() const
{
    return { numberTo_, toNumberPrefix_, toNumber_, toNumberSuffix_ };
}

// The tests run from special kinds to the general one: whatever has no panel of its own gets the
// text panel. MPR_VirtualPaths would land there too, which is why the load first turns it into
// keywords or collections with pathKindOf.
QWidget* SearchCriteriaWidget::panelFor(qint64 property) const
{
    if (property == KeptProperty)
        return keptPanel_;
    if (property == MPR_PickFlag)
        return flagPanel_;
    if (property == MPR_StarRating)
        return ratingPanel_;
    if (property == MPR_ColorLabel)
        return colorPanel_;
    if (isNumberProperty(property))
        return numberPanel_;
    if (property == MPR_ExposureTime)
        return exposurePanel_;
    if (property == MPR_Keywords)
        return keywordsPanel_;
    if (property == MPR_Collections)
        return collectionsPanel_;
    if (isDateProperty(property))
        return timePanel_;
    if (isBooleanProperty(property))
        return booleanPanel_;
    if (property == MPR_Path)
        return folderPanel_;
    if (property == MPR_FullText)
        return freeTextPanel_;
    return textPanel_;
}

QWidget* SearchCriteriaWidget::shownPanel() const
{
    return panelFor(property_->currentData().toLongLong());
}

// Null for a panel filed without a picker, such as the exposure time or folder panel; callers have
// to test for it.
PicklistWidget* SearchCriteriaWidget::comparisonPicker() const
{
    return pickers_.value(shownPanel());
}

// Null while the keywords, time or kept panel is shown, since none of them files a caption.
QLabel* SearchCriteriaWidget::captionLabel() const
{
    return captions_.value(shownPanel());
}

int SearchCriteriaWidget::comparison() const
{
    const qint64 property = property_->currentData().toLongLong();
    // The boolean picker holds the value, not an operator, and is not filed in pickers_.
    if (isBooleanProperty(property))
        return IsTrue;
    if (PicklistWidget* picker = comparisonPicker())
        return picker->currentData().toInt();
    // The kinds with one way of comparing.
    if (property == MPR_ExposureTime)
        return ExposureIs;
    if (isDateProperty(property))
        return DateFrom;
    if (property == MPR_Path)
        return FolderStartsWith;
    // Reached by free text, whose panel says "contains", and by a kept row, for which the operator
    // has no meaning.
    return Contains;
}

void SearchCriteriaWidget::updateVisibility()
{
    const qint64 property = property_->currentData().toLongLong();
    if (isNumberProperty(property)) {
        // The f-stop and ISO are marked before the number and the focal length after it: "ƒ /
        // 2.8", "ISO 800", "50 mm". Properties without a mark get an empty text, which also
        // removes the one left by the property chosen before.
        const QString prefix = property == MPR_FStop ? QStringLiteral("\u0192 /") : property == MPR_ISO ? tr("ISO") : QString();
        const QString suffix = property == MPR_FocalLength ? tr("mm") : QString();
        numberPrefix_->setText(prefix);
        toNumberPrefix_->setText(prefix);
        numberSuffix_->setText(suffix);
        toNumberSuffix_->setText(suffix);
        for (QLineEdit* edit : {number_, toNumber_}) {
            if (isDecimalProperty(property)) {
                // Allows 0 to 1e9 with up to three decimals; standard notation rules out input
                // such as "1e3". The locale has to be the one parseNumber uses, so that both take
                // the same decimal point.
                auto* validator = new QDoubleValidator(0, 1e9, 3, edit);
                validator->setNotation(QDoubleValidator::StandardNotation);
                validator->setLocale(locale_);
                edit->setValidator(validator);
            } else {
                // The top stays at the largest int, the same limit that toInt in parseNumber has.
                auto* validator = new QIntValidator(edit);
                validator->setBottom(0);
                validator->setLocale(locale_);
                edit->setValidator(validator);
            }
        }
    }
    // The others go first, so the row never holds two panels at once.
    QWidget* shown = panelFor(property);
    for (QWidget* panel : allPanels())
        if (panel != shown)
            panel->hide();
    shown->show();
}

void SearchCriteriaWidget::showKeywordEntry()
{
    // Asking whether an image has keywords at all takes none: the field and
    // the key button give way to empty space, the chips stay.
    const bool entry = !isEmptinessTest(keywordsPicker_->currentData().toInt());
    keywordsEdit_->setVisible(entry);
    keywordsButton_->setVisible(entry);
    // Takes over the stretch of the hidden field, so the line still has something to fill its
    // width.
    keywordsSpacer_->setVisible(!entry);
}

void SearchCriteriaWidget::setRemoveEnabled(bool enabled)
{
    remove_->setEnabled(enabled);
}

// Builds the criterion from the controls of the chosen kind without judging them; empty or
// unparsable input still gives a term. The constructor calls it as well, to compare a loaded term
// with what the controls return. If a kind is written differently here without the load being
// adapted, stored criteria of that kind no longer compare equal and become uneditable.
MediaItemsQuery::Term SearchCriteriaWidget::term() const
{
    if (isKept())
        return kept_;
    MediaItemsQuery::Term term;
    term.property = property_->currentData().toLongLong();
    const int comparison = this->comparison();
    if (isRating()) {
        const QVariant stars(rating_->starRating());
        // An open side is passed as an empty value with both of its flags false. "At most" three
        // stars is an upper bound of 3 and no lower one. Range ends are ordered by qMin and qMax,
        // so four to two stars gives 2 to 4.
        if (comparison == AtMost)
            term.value = SearchValue(std::make_unique<SVDRange>(QVariant(), false, false, stars, true, true));
        else if (comparison == Exactly)
            term.value = SearchValue(std::make_unique<SVDSimple>(stars, false));
        else if (comparison == InRange)
            term.value = SearchValue(std::make_unique<SVDRange>(QVariant(qMin(rating_->starRating(), toRating_->starRating())),
                                                                true, true,
                                                                QVariant(qMax(rating_->starRating(), toRating_->starRating())),
                                                                true, true));
        else
            term.value = SearchValue(std::make_unique<SVDRange>(stars, true, true, QVariant(), false, false));
        return term;
    }
    if (isNumberProperty(term.property)) {
        bool ok = false;
        // The flag is not looked at here: text that does not parse counts as 0. validate() is the
        // place that reports it to the user.
        QVariant value = parseNumber(term.property, number_->text(), &ok);
        if (comparison == Exactly) {
            term.value = SearchValue(std::make_unique<SVDSimple>(value, false));
        } else if (comparison == AtLeast) {
            term.value = SearchValue(std::make_unique<SVDRange>(value, true, true, QVariant(), false, false));
        } else if (comparison == AtMost) {
            term.value = SearchValue(std::make_unique<SVDRange>(QVariant(), false, false, value, true, true));
        } else {
            QVariant upper = parseNumber(term.property, toNumber_->text(), &ok);
            // Ends typed the other way round are swapped, so 400 to 100 is stored as 100 to 400.
            if (upper.toDouble() < value.toDouble())
                std::swap(value, upper);
            term.value = SearchValue(std::make_unique<SVDRange>(value, true, true, upper, true, true));
        }
        return term;
    }
    if (isBooleanProperty(term.property)) {
        term.value = SearchValue(std::make_unique<SVDSimple>(QVariant(boolean_->currentData().toBool()), false));
        return term;
    }
    if (isDateProperty(term.property)) {
        // An end before the start is the same range the other way round.
        QDateTime lower = from_->dateTime();
        QDateTime upper = to_->dateTime();
        if (upper < lower)
            std::swap(lower, upper);
        term.value = SearchValue(std::make_unique<SVDRange>(lower, true, true, upper, true, true));
        return term;
    }
    if (term.property == MPR_PickFlag) {
        term.value = SearchValue(std::make_unique<SVDIntSet>(flags_->selection(), comparison == FlagNoneOf));
        return term;
    }
    if (term.property == MPR_Path) {
        // The match is fixed to one path, mode All and StartsWith. A stored folder criterion of
        // another form reads back different from this, and the constructor then keeps it.
        term.value = SearchValue(std::make_unique<SVDPaths>(QStringList { folder_->text() }, SetMatchMode::All,
                                                            StringMatchMode::StartsWith));
        return term;
    }
    if (term.property == MPR_ColorLabel) {
        // Stored by their English names, whatever the interface's language.
        QSet<QString> names;
        // Unset is the empty name, which an item without a label has.
        for (const ColorLabelPicker::ColorLabel label : colors_->selection())
            names.insert(ColorLabelPicker::colorLabelName(label));
        term.value = SearchValue(std::make_unique<SVDStringSet>(
            names, comparison == FlagNoneOf ? StringMatchMode::NotEqual : StringMatchMode::Equal));
        return term;
    }
    if (term.property == MPR_ExposureTime) {
        term.value = SearchValue(std::make_unique<SVDString>(exposure_->text().trimmed() + kSeconds,
                                                            StringMatchMode::Equal, Qt::CaseInsensitive));
        return term;
    }
    // Has to come before the general path branch, which would turn the emptiness test into an "all
    // of" over the chips. The value is true for "are empty" and false for "are not empty".
    if (term.property == MPR_Keywords && isEmptinessTest(comparison)) {
        term.value = SearchValue(std::make_unique<SVDBool>(comparison == KeywordsEmpty, SVDBool::KeywordPathsEmpty));
        return term;
    }
    if (isPathProperty(term.property)) {
        const SetMatchMode mode = comparison == AnyOf ? SetMatchMode::Any
                                  : comparison == NoneOf ? SetMatchMode::None
                                                         : SetMatchMode::All;
        // The paths are fetched while term.property is still the picker's kind. After the change
        // to MPR_VirtualPaths below, shownPaths would take its second way and return the
        // collections for a keyword criterion too.
        term.value = SearchValue(std::make_unique<SVDVirtualPaths>(shownPaths(term.property), mode));
        // Keywords and collections are both the item's virtual paths.
        term.property = MPR_VirtualPaths;
        return term;
    }
    if (term.property == MPR_FullText) {
        // The catalog answers free text through its word index only.
        term.value = SearchValue(std::make_unique<SVDFullText>(freeText_->text().trimmed()));
        return term;
    }
    // Operators of the text picker and the stored modes they stand for; byMode in the constructor
    // is the reverse. An operator not listed falls back to Contains.
    static const QHash<int, StringMatchMode> modes { { Contains, StringMatchMode::Contains },
                                                   { NotContains, StringMatchMode::NotContains },
                                                   { Is, StringMatchMode::Equal },
                                                   { IsNot, StringMatchMode::NotEqual },
                                                   { StartsWith, StringMatchMode::StartsWith },
                                                   { EndsWith, StringMatchMode::EndsWith } };
    term.value = SearchValue(std::make_unique<SVDString>(text_->text().trimmed(),
                                                        modes.value(comparison, StringMatchMode::Contains),
                                                        Qt::CaseInsensitive));
    return term;
}

// Tests the shown kind's input, warns over the given dialog and returns false at the first
// problem, in most cases leading the user to the entry concerned. It also changes the row: typed
// keywords or collections become chips. Kept terms and ratings pass at once, as there is nothing
// in them the user could leave out.
bool SearchCriteriaWidget::validate(QWidget* dialog)
{
    if (isKept() || isRating())
        return true;
    const qint64 property = property_->currentData().toLongLong();
    // These controls always hold a value, and term() puts dates given in the wrong order right.
    if (isBooleanProperty(property) || isDateProperty(property))
        return true;
    // A stored set with nothing chosen reads back as its one empty entry
    // ("no label", "unflagged"), which is not what was asked.
    if (property == MPR_ColorLabel && colors_->selection().isEmpty()) {
        LvMessageBox::warning(dialog, tr("Empty Color Labels"), tr("Color labels cannot be empty"));
        return false;
    }
    if (property == MPR_PickFlag && flags_->selection().isEmpty()) {
        LvMessageBox::warning(dialog, tr("Empty Flags"), tr("Flags cannot be empty"));
        return false;
    }
    if (property == MPR_ColorLabel)
        return true;
    if (property == MPR_Path) {
        if (!folder_->text().isEmpty())
            return true;
        // The click comes from the event loop, after this call has returned false. With the button
        // as context, it is dropped if the row has been destroyed by then.
        LvMessageBox::warning(dialog, tr("Empty Path"), tr("Path cannot be empty"));
        // Straight on to choosing one.
        QTimer::singleShot(0, browseFolder_, &QToolButton::click);
        return false;
    }
    if (property == MPR_PickFlag)
        return true;
    if (property == MPR_ExposureTime) {
        if (exposurePattern().match(exposure_->text().trimmed()).hasMatch())
            return true;
        LvMessageBox::warning(dialog, tr("Exposure Time"),
                              tr("Exposure time must be specified as a number or a fraction (e.g., 1.2 or 1/100)"));
        return false;
    }
    if (isNumberProperty(property)) {
        // The second field counts for a range alone. With any other operator it is hidden, and
        // leftover or missing text in it must not block the user.
        QList<QLineEdit*> edits{number_};
        if (comparison() == InRange)
            edits << toNumber_;
        for (QLineEdit* edit : edits) {
            bool ok = false;
            parseNumber(property, edit->text(), &ok);
            if (ok)
                continue;
            LvMessageBox::warning(dialog, tr("Invalid Number"),
                                  tr("%1 must be a valid number").arg(property_->currentText()));
            // The first field that does not parse ends the test, with its text selected so that
            // typing replaces it.
            edit->selectAll();
            edit->setFocus();
            return false;
        }
        return true;
    }
    // "are empty" and "are not empty" need no keywords, so a row without chips is complete.
    if (isPathProperty(property) && isEmptinessTest(comparison()))
        return true;
    if (isPathProperty(property)) {
        // Text typed but not yet committed counts as committed now.
        commitTimer_->stop();
        if (property == MPR_Keywords && !keywordsEdit_->text().trimmed().isEmpty())
            onKeywordLineEditingFinished();
        else if (property == MPR_Collections && !collectionsEdit_->text().trimmed().isEmpty())
            onCollectionLineEditingFinished();
        // Committing the typed text has started the timer again. Stopping it once more leaves
        // isCommitPending() false after a validation.
        commitTimer_->stop();
        // Text that parses to no path has been cleared from the field without adding a chip, so it
        // ends in the warning like an empty field.
        if (!shownPaths(property).isEmpty())
            return true;
        if (property == MPR_Keywords)
            LvMessageBox::warning(dialog, tr("Empty Keywords"), tr("Keywords cannot be empty"));
        else
            LvMessageBox::warning(dialog, tr("Empty Collections"), tr("Collections cannot be empty"));
        (property == MPR_Keywords ? keywordsEdit_ : collectionsEdit_)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Free text needs words to look for; an empty text of a field is a
    // criterion of its own ("Title is" nothing).
    if (property == MPR_FullText && freeText_->text().trimmed().isEmpty()) {
        LvMessageBox::warning(dialog, tr("Empty Text"), tr("Text cannot be empty"));
        freeText_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// Prints a stored number as the fields show it. Decimals pass through float and six significant
// digits: 2.8 held as a float is about 2.79999995 as a double, and is still printed as "2.8".
QString SearchCriteriaWidget::formatNumber(qint64 property, const QVariant& value) const
{
    if (isDecimalProperty(property))
        return locale_.toString(double(value.toFloat()), 'g', 6);
    return locale_.toString(value.toInt());
}

// Reads a field in the row's locale and reports through ok, which must not be null. Negative
// numbers fail, as do values such as "inf" and "nan" for decimals. A failure returns 0 in the
// property's own type, float or int, so the caller gets a usable variant either way.
QVariant SearchCriteriaWidget::parseNumber(qint64 property, const QString& text, bool* ok) const
{
    const QString trimmed = text.trimmed();
    if (isDecimalProperty(property)) {
        const float value = locale_.toFloat(trimmed, ok);
        *ok = *ok && value >= 0 && std::isfinite(value);
        return QVariant(*ok ? value : 0.0f);
    }
    const int value = locale_.toInt(trimmed, ok);
    *ok = *ok && value >= 0;
    return QVariant(*ok ? value : 0);
}

// The reverse of the number branch in term(). An inclusive 2.8 to 5.6 fills both fields and gives
// InRange; a single inclusive bound gives AtLeast or AtMost. On false neither the fields nor the
// comparison have been touched, and the constructor keeps the term.
bool SearchCriteriaWidget::loadNumber(qint64 property, const SearchValueData* data, int* comparison)
{
    if (const auto* simple = dynamic_cast<const SVDSimple*>(data)) {
        if (simple->negated)
            return false;
        *comparison = Exactly;
        number_->setText(formatNumber(property, simple->value));
        return true;
    }
    const auto* range = dynamic_cast<const SVDRange*>(data);
    if (!range)
        return false;
    // Both bounds are tested first; the two branches after it require that the other bound is
    // absent.
    if (range->hasLower && range->hasUpper && range->lowerInclusive && range->upperInclusive) {
        *comparison = InRange;
        number_->setText(formatNumber(property, range->lower));
        toNumber_->setText(formatNumber(property, range->upper));
    } else if (range->hasLower && !range->hasUpper && range->lowerInclusive) {
        *comparison = AtLeast;
        number_->setText(formatNumber(property, range->lower));
    } else if (range->hasUpper && !range->hasLower && range->upperInclusive) {
        *comparison = AtMost;
        number_->setText(formatNumber(property, range->upper));
    } else {
        return false;
    }
    return true;
}

// Holds for all rows, those already open included. An empty function brings back the system's
// dialog.
void SearchCriteriaWidget::setFolderChooser(std::function<QString(QWidget* parent, const QString& start)> chooser)
{
    folderChooser() = std::move(chooser);
}

void SearchCriteriaWidget::onBrowseFolderClicked()
{
    QSettings settings;
    // The group is the object name the constructor sets, so rows that keep that name share one
    // remembered folder.
    settings.beginGroup(objectName());
    QString start = folder_->text();
    // A folder that no longer exists is no place to start. The remembered one is used then, and
    // without it the first desktop location; value(0) gives an empty text if there is none.
    if (!start.isEmpty() && !QFileInfo(start).isDir())
        start.clear();
    if (start.isEmpty()) {
        const QStringList desktops = QStandardPaths::standardLocations(QStandardPaths::DesktopLocation);
        start = settings.value(QStringLiteral("Folder"), desktops.value(0)).toString();
    }
    const QString chosen = folderChooser()
                               ? folderChooser()(this, start)
                               : QFileDialog::getExistingDirectory(this, tr("Browse For Folder"), start,
                                                                   QFileDialog::ShowDirsOnly);
    // A canceled dialog changes neither the field nor the remembered folder.
    if (chosen.isEmpty())
        return;
    settings.setValue(QStringLiteral("Folder"), chosen);
    folder_->setText(chosen);
}

// Builds the keywords panel or its twin for collections and assigns the members belonging to it,
// so it has to run once for each. The managers must be set by then, as the completers come from
// them. Keywords get a key button that opens a popover, collections a button with a menu.
QWidget* SearchCriteriaWidget::buildPathPanel(bool keywords)
{
    auto* panel = new QWidget(holder_);
    panel->setObjectName(keywords ? QStringLiteral("keywordsWidget") : QStringLiteral("collectionsWidget"));
    panel->setMinimumHeight(70);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Left: how the paths combine, on the first line.
    auto* left = new QWidget(panel);
    left->setObjectName(keywords ? QStringLiteral("widget_9") : QStringLiteral("widget_11"));
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    auto* pickerLine = new QWidget(left);
    pickerLine->setObjectName(keywords ? QStringLiteral("widget_10") : QStringLiteral("widget_12"));
    pickerLine->setFixedHeight(35);
    auto* pickerRow = new QHBoxLayout(pickerLine);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(8);
    PicklistWidget* picker = nullptr;
    if (keywords) {
        picker = new PicklistWidget(pickerLine);
        picker->setObjectName(QStringLiteral("keywordsPicklist"));
        pickerRow->addWidget(picker);
        // Filed by hand because this picker has no caption and so does not come from
        // operatorPicker. Without the entry, comparison() would fall through to Contains for
        // keywords.
        pickers_.insert(panel, picker);
        picker->addItem(tr("contain any of"), AnyOf);
        picker->addItem(tr("contain all of"), AllOf);
        picker->addItem(tr("contain none of"), NoneOf);
        picker->addItem(tr("are empty"), KeywordsEmpty);
        picker->addItem(tr("are not empty"), KeywordsNotEmpty);
        keywordsPicker_ = picker;
    } else {
        // Filed under the whole panel, which is what comparisonPicker() looks for, although the
        // widgets sit in the smaller picker line.
        picker = operatorPicker(panel, pickerRow, QStringLiteral("label_7"), tr("contain"),
                                QStringLiteral("collectionsPicklist"));
        picker->setParent(pickerLine);
        captions_.value(panel)->setParent(pickerLine);
        picker->addItem(tr("any of"), AnyOf);
        picker->addItem(tr("all of"), AllOf);
        picker->addItem(tr("none of"), NoneOf);
        collectionsPicker_ = picker;
    }
    leftColumn->addWidget(pickerLine);
    leftColumn->addStretch();
    row->addWidget(left, 0, Qt::AlignTop);
    // Right: the line to type paths into, the chips below it.
    auto* right = new QWidget(panel);
    right->setObjectName(keywords ? QStringLiteral("widget_2") : QStringLiteral("widget_3"));
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(8);
    auto* entryLine = new QWidget(right);
    entryLine->setObjectName(keywords ? QStringLiteral("keywordHolder") : QStringLiteral("widget_4"));
    entryLine->setFixedHeight(35);
    auto* line = new QHBoxLayout(entryLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    auto* edit = new QLineEdit(entryLine);
    auto* button = new QToolButton(entryLine);
    button->setFixedSize(24, 24);
    button->setAutoRaise(true);
    auto* flow = new KeywordFlowWidget(right);
    flow->setSingleImage(true);
    // Chips read in the order of their own names (a keyword's last level),
    // whatever holds them.
    flow->setSortFunction([](const VirtualPath& a, const VirtualPath& b) {
        const QStringList left = a.fragments(), right = b.fragments();
        const int byName = (left.isEmpty() ? QString() : left.last())
                               .localeAwareCompare(right.isEmpty() ? QString() : right.last());
        // Equal names are ordered by their full path, so "Cat" under two different parents has a
        // settled order. A path without fragments sorts as an empty name, that is, at the front.
        return byName != 0 ? byName < 0 : a.displayString().localeAwareCompare(b.displayString()) < 0;
    });
    if (keywords) {
        keywordsSpacer_ = new QWidget(entryLine);
        keywordsSpacer_->setObjectName(QStringLiteral("keywordsSpacer"));
        keywordsSpacer_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        keywordsSpacer_->hide();
        line->addWidget(keywordsSpacer_, 1);
    }
    line->addWidget(edit, 1);
    line->addWidget(button);
    rightColumn->addWidget(entryLine);
    rightColumn->addWidget(flow, 1);
    row->addWidget(right, 1);
    if (keywords) {
        keywordsEdit_ = edit;
        keywordsButton_ = button;
        keywordFlow_ = flow;
        edit->setObjectName(QStringLiteral("keywordsLineEdit"));
        edit->setPlaceholderText(tr("Specify Keywords"));
        button->setObjectName(QStringLiteral("keywordsToolButton"));
        button->setIcon(QIcon(QStringLiteral(":/res/key.png")));
        button->setProperty("ToggleButton", true);
        button->setProperty("ToggleOn", false);
        flow->setObjectName(QStringLiteral("keywordFlowWidget"));
        connect(button, &QToolButton::clicked, this, &SearchCriteriaWidget::onKeywordsToolButtonClicked);
        if (keywordManager_)
            keywordManager_->setupCompleter(edit);
        // Sent when Return is pressed and also when the field loses the focus, so text that was
        // typed and then left becomes chips as well.
        connect(edit, &QLineEdit::editingFinished, this, &SearchCriteriaWidget::onKeywordLineEditingFinished);
        // There is a completer only if one was set on the field, for which the manager above is
        // needed. QOverload names the variant of activated that carries the text, as the signal
        // also exists with a model index.
        if (QCompleter* completer = edit->completer())
            connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
                    &SearchCriteriaWidget::onKeywordCompleterActivated);
        // The chip widget merely asks for the removal. keywords_ is the record that term() reads,
        // so it changes first and the chips are then shown from it.
        connect(flow, &KeywordFlowWidget::removeKeywordsRequested, this, [this](const QSet<VirtualPath>& paths) {
            keywords_.subtract(paths);
            keywordFlow_->setKeywords(keywords_);
        });
    } else {
        collectionsEdit_ = edit;
        collectionsButton_ = button;
        collectionFlow_ = flow;
        flow->setCollection(true);
        edit->setObjectName(QStringLiteral("collectionsLineEdit"));
        edit->setPlaceholderText(tr("Specify Collections"));
        button->setObjectName(QStringLiteral("collectionsToolButton"));
        button->setIcon(QIcon(QStringLiteral(":/res/collection.png")));
        // The button opens its menu on press and needs no click handler; the menu's entries are
        // made in aboutToShow.
        button->setPopupMode(QToolButton::InstantPopup);
        button->setProperty("MenuIndicator", false);
        flow->setObjectName(QStringLiteral("collectionFlowWidget"));
        collectionMenu_ = new QMenu(this);
        collectionActions_ = new QActionGroup(this);
        button->setMenu(collectionMenu_);
        connect(collectionMenu_, &QMenu::aboutToShow, this, &SearchCriteriaWidget::onCollectionMenuAboutToShow);
        connect(collectionActions_, &QActionGroup::triggered, this, &SearchCriteriaWidget::onCollectionActionTriggered);
        if (collectionManager_)
            collectionManager_->setupCompleter(edit);
        connect(edit, &QLineEdit::editingFinished, this, &SearchCriteriaWidget::onCollectionLineEditingFinished);
        if (QCompleter* completer = edit->completer())
            connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
                    &SearchCriteriaWidget::onCollectionCompleterActivated);
        connect(flow, &KeywordFlowWidget::removeKeywordsRequested, this, [this](const QSet<VirtualPath>& paths) {
            collections_.subtract(paths);
            collectionFlow_->setKeywords(collections_);
        });
    }
    return panel;
}

// Turns typed text into paths without changing the row. Blank text gives an empty set without
// asking the pools. Without a keyword manager the keywords stay as they were parsed.
VirtualPathSet SearchCriteriaWidget::parsedPaths(qint64 property, const QString& text) const
{
    if (text.trimmed().isEmpty())
        return {};
    if (property == MPR_Collections)
        return CollectionsPool::parseCollections(text);
    VirtualPathSet paths = KeywordsPool::parseKeywords(text);
    // The catalog's own spelling of a keyword it knows.
    return keywordManager_ ? keywordManager_->canonicalKeywordPaths(paths) : paths;
}

// Joins the chips with what is still in the line edit, leaving both unchanged: a chip "Cat" and
// the typed "Dog" give two paths. term() therefore misses nothing that has not become a chip yet.
// Any property but MPR_Keywords is answered with the collections.
VirtualPathSet SearchCriteriaWidget::shownPaths(qint64 property) const
{
    // Text still in the line edit counts with the chips.
    if (property == MPR_Keywords)
        return keywords_ + parsedPaths(property, keywordsEdit_->text());
    return collections_ + parsedPaths(property, collectionsEdit_->text());
}

// True for 10 ms after commitTyped has taken text, unless validate() stops the timer earlier.
bool SearchCriteriaWidget::isCommitPending() const
{
    return commitTimer_->isActive();
}

// Makes the row's keywords that the catalog lacks, in a single call and including text still in
// the field. A row that is kept, has another property or merely asks for emptiness makes none,
// even though chips from an earlier choice may still be held in keywords_.
void SearchCriteriaWidget::createNewKeywords()
{
    if (!keywordManager_ || isKept() || property_->currentData().toLongLong() != MPR_Keywords
        || isEmptinessTest(comparison()))
        return;
    VirtualPathSet missing;
    for (const VirtualPath& keyword : shownPaths(MPR_Keywords))
        if (!keywordManager_->containsKeyword(keyword))
            missing.insert(keyword);
    if (!missing.isEmpty())
        keywordManager_->createKeywords(missing);
}

// Moves the field's text into the chips and returns false if there is none. The field is emptied
// at the end, so a second editingFinished for the same entry, for instance from losing the focus
// after Return, finds blank text and does nothing.
bool SearchCriteriaWidget::commitTyped(QLineEdit* edit, qint64 property)
{
    const QString text = edit->text();
    if (text.trimmed().isEmpty())
        return false;
    const VirtualPathSet paths = parsedPaths(property, text);
    if (property == MPR_Keywords)
        onAddKeywordsRequested(paths);
    else
        onAddCollectionsRequested(paths);
    edit->clear();
    commitTimer_->start();
    return true;
}

void SearchCriteriaWidget::clearAfterCompletion(QLineEdit* edit)
{
    // The completer writes its text into the field after this: emptied once it has.
    QPointer<QLineEdit> field = edit;
    QTimer::singleShot(0, this, [field] {
        if (field)
            field->clear();
    });
}

void SearchCriteriaWidget::onKeywordLineEditingFinished()
{
    commitTyped(keywordsEdit_, MPR_Keywords);
}

// Adds the completed text, not what had been typed so far: "ca" completed to "Cat" adds Cat alone.
void SearchCriteriaWidget::onKeywordCompleterActivated(const QString& text)
{
    onAddKeywordsRequested(parsedPaths(MPR_Keywords, text));
    clearAfterCompletion(keywordsEdit_);
}

// A set takes each path once, so adding a keyword that is already there leaves the chips as they
// are. Popover, completer and line edit all add through here.
void SearchCriteriaWidget::onAddKeywordsRequested(const VirtualPathSet& keywords)
{
    // Unknown keywords wait for the dialog's OK to be made in the catalog.
    keywords_.unite(keywords);
    keywordFlow_->setKeywords(keywords_);
}

void SearchCriteriaWidget::onKeywordsToolButtonClicked()
{
    // The click that closed the popover must not open it again.
    if (popoverOpen_ || !keywordManager_)
        return;
    // Stays set while exec() runs and for 500 ms after it, so a click on the button within that
    // time is ignored.
    popoverOpen_ = true;
    QPointer<KeywordsPopover> popover = new KeywordsPopover(tr("Apply Keywords"), keywordManager_, this);
    popover->setObjectName(QStringLiteral("keywordsPopover"));
    popover->setKeywords(keywords_);
    // The popover reports changes while it is open. keywords_ is updated first, then the chips and
    // the popover are refreshed from it, which keeps the three in step.
    connect(popover, &KeywordsPopover::addKeywordsRequested, this, [this, popover](const QSet<VirtualPath>& paths) {
        onAddKeywordsRequested(paths);
        if (popover)
            popover->setKeywords(keywords_);
    });
    connect(popover, &KeywordsPopover::removeKeywordsRequested, this, [this, popover](const QSet<VirtualPath>& paths) {
        keywords_.subtract(paths);
        keywordFlow_->setKeywords(keywords_);
        if (popover)
            popover->setKeywords(keywords_);
    });
    // The anchor is the button's rectangle in screen coordinates. The QPointer turns null if the
    // popover is destroyed while it runs, and deleting null does nothing.
    popover->exec(QRect(keywordsButton_->mapToGlobal(QPoint(0, 0)), keywordsButton_->size()), 0, 0);
    QTimer::singleShot(500, this, [this] { popoverOpen_ = false; });
    delete popover.data();
}

void SearchCriteriaWidget::onCollectionMenuAboutToShow()
{
    // Rebuilt at each opening, so the menu follows the model's present collections. The group is
    // emptied separately because clear() deletes just the actions the menu owns; others would
    // remain in the group. Without a model the menu stays empty.
    collectionMenu_->clear();
    for (QAction* action : collectionActions_->actions())
        collectionActions_->removeAction(action);
    if (folderItemsModel_)
        folderItemsModel_->fillCollectionMenu(collectionMenu_, collectionActions_, {},
                                              folderItemsModel_->collectionsRootIndex());
}

void SearchCriteriaWidget::onCollectionActionTriggered(QAction* action)
{
    if (!action)
        return;
    const VirtualPath path(action->data().toString());
    // An entry whose data gives no path adds nothing.
    if (path.isNull())
        return;
    onAddCollectionsRequested({ path });
}

void SearchCriteriaWidget::onCollectionLineEditingFinished()
{
    // Collections are taken as typed: neither looked up nor made.
    commitTyped(collectionsEdit_, MPR_Collections);
}

void SearchCriteriaWidget::onCollectionCompleterActivated(const QString& text)
{
    onAddCollectionsRequested(parsedPaths(MPR_Collections, text));
    clearAfterCompletion(collectionsEdit_);
}

// The counterpart of onAddKeywordsRequested: collections_ is the record that term() reads, and the
// chips are refreshed from it.
void SearchCriteriaWidget::onAddCollectionsRequested(const VirtualPathSet& collections)
{
    collections_.unite(collections);
    collectionFlow_->setKeywords(collections_);
}
