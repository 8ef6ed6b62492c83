// A criterion row over every kind of term it edits: each comes back as the
// very term it was shown with, numbers survive a comma-decimal locale, and
// what the row cannot take is refused with its warning.
#include "LvMessageBox.h"
#include "MediaItemPropertyID.h"
#include "FlagMultiSelect.h"
#include "SVDBool.h"
#include "SVDFullText.h"
#include "SVDIntSet.h"
#include "SVDPaths.h"
#include "SVDRange.h"
#include "SVDSimple.h"
#include "SVDString.h"
#include "SVDStringSet.h"
#include "SVDVirtualPaths.h"
#include "ColorLabelMultiSelect.h"
#include "RecordedBoxes.h"
#include "KeywordFlowWidget.h"
#include "SearchCriteriaWidget.h"
#include "StarRatingWidget.h"

#include "PicklistWidget.h"
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Term = MediaItemsQuery::Term;

// Builds search terms in code, opens a criterion row on each, and compares what the row shows and
// what its term() gives back. The small builders below make the terms, and equalSearchValues
// compares them by content, since the row returns a value object of its own. Two ways of changing
// a picker matter throughout: editCurrentIndex acts as a user's pick, which moves the focus and
// can empty the value, while setCurrentIndex only switches the kind or operator. Many rows are
// never shown, so visibility is asked with isVisibleTo. Tests of focus need a shown and active
// window.
Term range(qint64 property, const QVariant& lower, const QVariant& upper)
{
    // An invalid QVariant stands for a missing bound, and its validity fills both flags of that
    // side, so a bound that is present is also inclusive. For example, range(MPR_ISO, QVariant(),
    // 1600) has no lower bound and includes 1600.
    return {property, SearchValue(std::make_unique<SVDRange>(lower, lower.isValid(), lower.isValid(), upper,
                                                             upper.isValid(), upper.isValid()))};
}

Term simple(qint64 property, const QVariant& value)
{
    // The false means not negated; a negated value is one the row cannot edit, as a later test
    // shows.
    return {property, SearchValue(std::make_unique<SVDSimple>(value, false))};
}

Term text(qint64 property, const QString& value, StringMatchMode mode)
{
    // Case is always ignored here, so a term that comes back from a row must be case-insensitive
    // too to compare equal.
    return {property, SearchValue(std::make_unique<SVDString>(value, mode, Qt::CaseInsensitive))};
}

// What the row reads as its comparison: the operator picked, or for a kind
// with one way of comparing the words before its value.
QString shownComparison(const SearchCriteriaWidget& row)
{
    // The order of the three attempts matters: a kind with operators can have a caption as well,
    // such as "number is", and there the operator is what counts.
    if (const PicklistWidget* picker = row.comparisonPicker())
        return picker->currentText();
    if (const QLabel* caption = row.captionLabel())
        return caption->text();
    // Date kinds have neither picker nor caption, so their "from" label is used. isVisibleTo tells
    // whether it would show if the row did, which works for rows that never appear on screen.
    const auto* from = row.findChild<QLabel*>(QStringLiteral("label_9"));
    return from && from->isVisibleTo(&row) ? from->text() : QString();
}

// Swaps the process-wide default locale for the length of a scope. The destructor also runs when
// an ASSERT leaves the test early, so later tests don't inherit the locale.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous_); }

private:
    // Default-constructed before the constructor's body runs, so it holds the default locale from
    // before the change.
    QLocale previous_;
};


// Each case goes the whole way round: term into a new row, the comparison and value it displays,
// validation without a warning, and the term read back. The German locale makes a decimal point
// parsed or printed in the wrong place show up as a different number.
TEST(SearchCriteriaWidget, EveryEditableKindOfTermComesBackAsItWasUnderACommaLocale)
{
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    struct Case
    {
        const char* name;
        Term term;
        QString comparison;
        std::function<QString(const SearchCriteriaWidget&)> shown;
        QString expected;
    };
    const auto number = [](const SearchCriteriaWidget& row) { return row.numberEdit()->text(); };
    // Joins both ends of a range, so one string checks the two fields and their order: 24.5 to 70
    // reads "24,5|70", without a trailing ",0".
    const auto numbers = [](const SearchCriteriaWidget& row) {
        return row.numberEdit()->text() + QLatin1Char('|') + row.toNumberEdit()->text();
    };
    // The shape of the value selects the operator: one value reads "equal to", a range with only a
    // lower bound "at least", with only an upper bound "at most", with both "in the range". An
    // exposure time is stored with its unit but edited without it, so "1/100 s" shows as "1/100"
    // and must regain the " s" on the way back.
    const QList<Case> cases = {
        {"f-stop equal", simple(MPR_FStop, 2.8f), "equal to", number, "2,8"},
        {"f-stop at least", range(MPR_FStop, 5.6f, QVariant()), "at least", number, "5,6"},
        {"focal length range", range(MPR_FocalLength, 24.5f, 70.0f), "in the range", numbers, "24,5|70"},
        {"iso at most", range(MPR_ISO, QVariant(), 1600), "at most", number, "1600"},
        {"iso equal", simple(MPR_ISO, 3200), "equal to", number, "3200"},
        {"exposure", text(MPR_ExposureTime, "1/100 s", StringMatchMode::Equal), "is",
         [](const SearchCriteriaWidget& row) { return row.exposureTimeEdit()->text(); }, "1/100"},
        {"has edits", simple(MPR_HasEdits, true), "is",
         [](const SearchCriteriaWidget& row) { return row.booleanPicker()->currentText(); }, "true"},
        {"virtual copy", simple(MPR_IsVirtualCopy, false), "is",
         [](const SearchCriteriaWidget& row) { return row.booleanPicker()->currentText(); }, "false"},
        {"rating range", range(MPR_StarRating, 2, 4), "in the range",
         [](const SearchCriteriaWidget& row) {
             return QString::number(row.ratingBox()->starRating()) + '|' + QString::number(row.toRatingBox()->starRating());
         },
         "2|4"},
        {"rating equal", simple(MPR_StarRating, 3), "equal to",
         [](const SearchCriteriaWidget& row) { return QString::number(row.ratingBox()->starRating()); }, "3"},
        {"any text", {MPR_FullText, SearchValue(std::make_unique<SVDFullText>(QStringLiteral("glacier ice")))},
         "contains", [](const SearchCriteriaWidget& row) { return row.freeTextEdit()->text(); }, "glacier ice"},
        {"picked or unflagged", {MPR_PickFlag, SearchValue(std::make_unique<SVDIntSet>(QSet<int>{1, 0}, false))},
         "any of", [](const SearchCriteriaWidget& row) { return QString::number(row.flagSelect()->selection().size()); },
         "2"},
        {"not rejected", {MPR_PickFlag, SearchValue(std::make_unique<SVDIntSet>(QSet<int>{2}, true))}, "none of",
         [](const SearchCriteriaWidget& row) { return QString::number(row.flagSelect()->selection().size()); }, "1"},
        {"title", text(MPR_Title, "Glacier", StringMatchMode::StartsWith), "starts with",
         [](const SearchCriteriaWidget& row) { return row.textEdit()->text(); }, "Glacier"},
        {"red or blue", {MPR_ColorLabel, SearchValue(std::make_unique<SVDStringSet>(QSet<QString>{"Red", "Blue"},
                                                                                    StringMatchMode::Equal))},
         "any of", [](const SearchCriteriaWidget& row) { return QString::number(row.colorSelect()->selection().size()); },
         "2"},
        {"not purple", {MPR_ColorLabel, SearchValue(std::make_unique<SVDStringSet>(QSet<QString>{"Purple"},
                                                                                   StringMatchMode::NotEqual))},
         "none of",
         [](const SearchCriteriaWidget& row) {
             // Looks for the colour itself, because a count of 1 would also pass with the wrong
             // label selected.
             return row.colorSelect()->selection().contains(ColorLabelPicker::ColorLabelPurple) ? "purple" : "";
         },
         "purple"},
        {"path", {MPR_Path, SearchValue(std::make_unique<SVDPaths>(QStringList{"/photos/2026"}, SetMatchMode::All,
                                                                   StringMatchMode::StartsWith))},
         "starts with", [](const SearchCriteriaWidget& row) { return row.folderEdit()->text(); }, "/photos/2026"},
        {"copy name", text(MPR_Name, "Print", StringMatchMode::Equal), "is",
         [](const SearchCriteriaWidget& row) { return row.textEdit()->text(); }, "Print"},
        {"camera serial", text(MPR_CameraSerial, "0042", StringMatchMode::EndsWith), "ends with",
         [](const SearchCriteriaWidget& row) { return row.textEdit()->text(); }, "0042"},
        {"email", text(MPR_ContactEMail, "studio", StringMatchMode::Contains), "contains",
         [](const SearchCriteriaWidget& row) { return row.textEdit()->text(); }, "studio"},
        {"address", text(MPR_ContactAddress, "Reykjav\u00edk", StringMatchMode::NotContains), "doesn't contain",
         [](const SearchCriteriaWidget& row) { return row.textEdit()->text(); }, "Reykjav\u00edk"},
        {"capture time", range(MPR_EditedCaptureTime, QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC),
                               QDateTime(QDate(2026, 3, 2), QTime(19, 30, 15), Qt::UTC)),
         "from",
         [](const SearchCriteriaWidget& row) {
             // Converted back to UTC so that the expected strings hold whatever time zone the test
             // machine is in.
             return row.fromDateTimeEdit()->dateTime().toUTC().toString(Qt::ISODate) + '|'
                    + row.toDateTimeEdit()->dateTime().toUTC().toString(Qt::ISODate);
         },
         "2026-03-01T08:00:00Z|2026-03-02T19:30:15Z"},
        // Asking for no keywords at all hides the field and key button.
        {"no keywords", {MPR_Keywords, SearchValue(std::make_unique<SVDBool>(true, SVDBool::KeywordPathsEmpty))},
         "are empty",
         [](const SearchCriteriaWidget& row) {
             // Each flag prints as 0 or 1, so "0|0" means that both the field and its button are
             // hidden.
             return QString::number(row.keywordsEdit()->isVisibleTo(&row)) + '|'
                    + QString::number(row.keywordsButton()->isVisibleTo(&row));
         },
         "0|0"},
        {"some keywords", {MPR_Keywords, SearchValue(std::make_unique<SVDBool>(false, SVDBool::KeywordPathsEmpty))},
         "are not empty", [](const SearchCriteriaWidget& row) { return row.keywordsEdit()->text(); }, ""},
        {"edit time", range(MPR_EditTime, QDateTime(QDate(2026, 12, 24), QTime(0, 0), Qt::UTC),
                            QDateTime(QDate(2026, 12, 30), QTime(23, 59, 59), Qt::UTC)),
         "from",
         [](const SearchCriteriaWidget& row) { return row.toDateTimeEdit()->dateTime().toUTC().toString(Qt::ISODate); },
         "2026-12-30T23:59:59Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchCriteriaWidget row(c.term, nullptr, nullptr, nullptr);
        // An enabled kind picker is the sign that the row could take the term; a row that cannot
        // show its term exactly disables it.
        EXPECT_TRUE(row.propertyPicker()->isEnabled());
        EXPECT_EQ(shownComparison(row), c.comparison);
        EXPECT_EQ(c.shown(row), c.expected);
        // Created before validate() so that a warning is recorded; the list is then expected to be
        // empty.
        RecordedBoxes boxes;
        EXPECT_TRUE(row.validate(nullptr));
        EXPECT_TRUE(boxes.shown.isEmpty());
        const Term back = row.term();
        EXPECT_EQ(back.property, c.term.property);
        // Property and value are compared apart. On failure the text of the returned value is
        // printed, as the case name alone would not tell what changed.
        EXPECT_TRUE(MediaItemsQuery::equalSearchValues(back.value, c.term.value)) << back.value.toText().toStdString();
    }
}

// The kinds of criteria in the picker's order with its three separators,
// and the operators of a text, a number and a rating criterion.
TEST(SearchCriteriaWidget, ThePickersListTheKindsAndOperatorsInTheirOrder)
{
    // The row starts on "starts with" rather than the first operator, which the camera make entry
    // at the end of the table relies on.
    SearchCriteriaWidget row(text(MPR_Title, "Glacier", StringMatchMode::StartsWith), nullptr, nullptr, nullptr);
    // A separator is recognised by having no item data, and is written as "--" so that its
    // position is compared too.
    const auto entries = [](const PicklistWidget* picker) {
        QStringList all;
        for (int i = 0; i < picker->count(); ++i)
            all << (picker->itemData(i).isValid() ? picker->itemText(i) : QStringLiteral("--"));
        return all;
    };
    // Compared as one string with a line per entry, which makes an entry that was added or moved
    // easy to spot in the failure output.
    EXPECT_EQ(entries(row.propertyPicker()).join('\n').toStdString(),
              QStringList({"Flag", "Rating", "Color", "Filename", "Copy Name", "Path", "Capture Time", "--",
                           "Camera Make", "Camera Model", "Camera Serial", "Lens", "Exposure Time", "F-Stop", "ISO",
                           "Focal Length", "--", "Copyright", "Name", "Email", "Address", "Title", "Caption",
                           "Keywords", "Collections", "--", "Edit Time", "Has Edits", "Is Virtual Copy",
                           "Any Searchable Text"})
                  .join('\n')
                  .toStdString());
    EXPECT_EQ(entries(row.comparisonPicker()),
              QStringList({"is", "is not", "contains", "doesn't contain", "starts with", "ends with"}));
    const struct
    {
        qint64 property;
        QStringList operators;
        QString initial;
    } kinds[] = {
        {MPR_ISO, {"equal to", "at least", "at most", "in the range"}, "equal to"},
        {MPR_StarRating, {"equal to", "at least", "at most", "in the range"}, "equal to"},
        {MPR_Keywords, {"contain any of", "contain all of", "contain none of", "are empty", "are not empty"},
         "contain any of"},
        {MPR_Collections, {"any of", "all of", "none of"}, "any of"},
        {MPR_PickFlag, {"any of", "none of"}, "any of"},
        // The text kinds share their picker, still at the title's operator.
        {MPR_CameraMake, {"is", "is not", "contains", "doesn't contain", "starts with", "ends with"}, "starts with"},
    };
    // One row passes through all the kinds, so the operators are also checked after a switch and
    // not just in a fresh row.
    for (const auto& kind : kinds) {
        row.propertyPicker()->setCurrentIndex(row.propertyPicker()->findData(kind.property));
        EXPECT_EQ(entries(row.comparisonPicker()), kind.operators) << kind.property;
        EXPECT_EQ(row.comparisonPicker()->currentText(), kind.initial) << kind.property;
    }
}

// Each kind shows its own value panel, alone, the row only as high as that
// panel; each panel keeps its own operator, and picking a text or number
// operator goes on to the value.
TEST(SearchCriteriaWidget, EachKindShowsItsOwnPanelWithItsOwnOperator)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The row has the window as its parent and is deleted with it, so there is no delete here.
    auto* row = new SearchCriteriaWidget(text(MPR_Title, "Glacier", StringMatchMode::StartsWith), nullptr, nullptr,
                                         nullptr, &window);
    layout->addWidget(row);
    window.show();
    window.activateWindow();
    // A widget has the keyboard focus only in an active window; without this wait the hasFocus
    // checks further down could fail at random.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // All the panels a row can hold. A new panel belongs in this list too, or it could stay
    // visible beside another one unnoticed.
    const QStringList names = {"flagWidget",       "ratingWidget",  "colorWidget",   "textWidget",    "numberWidget",
                               "exposureTimeWidget", "keywordsWidget", "collectionsWidget", "timeWidget",
                               "booleanWidget",    "folderWidget",  "freeTextWidget"};
    const struct
    {
        qint64 property;
        const char* panel;
        int height; // the row's; 0: at least two lines of 35
    } kinds[] = {
        {MPR_PickFlag, "flagWidget", 35},        {MPR_StarRating, "ratingWidget", 35},
        {MPR_ColorLabel, "colorWidget", 35},     {MPR_CameraModel, "textWidget", 35},
        {MPR_FocalLength, "numberWidget", 35},   {MPR_ExposureTime, "exposureTimeWidget", 35},
        {MPR_Keywords, "keywordsWidget", 0},     {MPR_Collections, "collectionsWidget", 0},
        {MPR_EditTime, "timeWidget", 70},        {MPR_IsVirtualCopy, "booleanWidget", 35},
        {MPR_Path, "folderWidget", 35},          {MPR_FullText, "freeTextWidget", 35},
    };
    auto* holder = row->findChild<QWidget*>(QStringLiteral("criteriaTypeHolder"));
    ASSERT_NE(holder, nullptr);
    for (const auto& kind : kinds) {
        row->propertyPicker()->setCurrentIndex(row->propertyPicker()->findData(kind.property));
        QStringList shown;
        for (const QString& name : names) {
            // Only direct children are searched, so a widget of the same name deeper inside a
            // panel cannot be taken for the panel.
            auto* panel = holder->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
            ASSERT_NE(panel, nullptr) << name.toStdString();
            if (panel->isVisibleTo(row))
                shown << name;
        }
        // Comparing the whole list checks two things at once: the right panel is visible, and no
        // other listed one is.
        EXPECT_EQ(shown, QStringList{kind.panel}) << kind.property;
        if (kind.height)
            EXPECT_EQ(row->sizeHint().height(), kind.height) << kind.property;
        else
            EXPECT_GE(row->sizeHint().height(), 70) << kind.property;
        // Kinds with a single way of comparing have no picker and are skipped. For the others the
        // picker must lie inside the visible panel, not in one left over from the kind before.
        if (PicklistWidget* picker = row->comparisonPicker()) {
            EXPECT_TRUE(holder->findChild<QWidget*>(kind.panel)->isAncestorOf(picker)) << kind.property;
        }
    }

    // A rating "at least", then the ISO's own "equal to", then the rating's
    // "at least" again; each chosen from its picklist's menu.
    const auto choose = [](PicklistWidget* picker, const QString& entry) {
        picker->editCurrentIndex(picker->findText(entry));
        return picker->currentText() == entry;
    };
    ASSERT_TRUE(choose(row->propertyPicker(), QStringLiteral("Rating")));
    ASSERT_TRUE(choose(row->comparisonPicker(), QStringLiteral("at least")));
    ASSERT_TRUE(choose(row->propertyPicker(), QStringLiteral("ISO")));
    // The number panel must still have its own operator: "at least" was picked in the rating panel
    // and must not carry over, although both offer the same four entries.
    EXPECT_EQ(row->comparisonPicker()->currentText(), QStringLiteral("equal to"));
    ASSERT_TRUE(choose(row->propertyPicker(), QStringLiteral("Rating")));
    EXPECT_EQ(row->comparisonPicker()->currentText(), QStringLiteral("at least"));

    ASSERT_TRUE(choose(row->propertyPicker(), QStringLiteral("Lens")));
    row->textEdit()->setText(QStringLiteral("Summilux"));
    ASSERT_TRUE(choose(row->comparisonPicker(), QStringLiteral("ends with")));
    // The text set beforehand must survive the change of operator and be fully selected, so that
    // typing replaces it at once.
    EXPECT_TRUE(row->textEdit()->hasFocus());
    EXPECT_EQ(row->textEdit()->selectedText(), QStringLiteral("Summilux"));
    ASSERT_TRUE(choose(row->propertyPicker(), QStringLiteral("ISO")));
    row->numberEdit()->setText(QStringLiteral("400"));
    ASSERT_TRUE(choose(row->comparisonPicker(), QStringLiteral("at most")));
    EXPECT_TRUE(row->numberEdit()->hasFocus());
    EXPECT_EQ(row->numberEdit()->selectedText(), QStringLiteral("400"));
    // A range of f-stops: both numbers read as f-stops.
    ASSERT_TRUE(choose(row->propertyPicker(), QStringLiteral("F-Stop")));
    ASSERT_TRUE(choose(row->comparisonPicker(), QStringLiteral("in the range")));
    // Both prefixes are checked because the second field appears only for a range and has a label
    // of its own.
    for (const char* prefix : {"numberPrefixLabel", "toNumberPrefixLabel"}) {
        auto* label = row->findChild<QLabel*>(QLatin1String(prefix));
        ASSERT_NE(label, nullptr) << prefix;
        EXPECT_TRUE(label->isVisibleTo(row)) << prefix;
        EXPECT_EQ(label->text(), QStringLiteral("\u0192 /")) << prefix;
    }
    // Sized to its hint first, so the picture shows the row at the height just tested.
    row->resize(640, row->sizeHint().height());
    row->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/criterion-number-row.png"));
}

// Picking another kind from the keyboard empties its value field and puts
// the cursor there, ready to type.
TEST(SearchCriteriaWidget, ChoosingAKindEmptiesItsFieldAndFocusesIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* words = new SearchCriteriaWidget(text(MPR_Title, "Glacier", StringMatchMode::StartsWith), nullptr, nullptr,
                                           nullptr, &window);
    // A second row, so that a text field and a number field are both tested in one active window.
    auto* number = new SearchCriteriaWidget(simple(MPR_ISO, 3200), nullptr, nullptr, nullptr, &window);
    layout->addWidget(words);
    layout->addWidget(number);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // One step down from "Title" is "Caption". Both kinds share the same text field, so "Glacier"
    // would still be there if the pick did not clear it.
    words->propertyPicker()->editCurrentIndex(words->propertyPicker()->currentIndex() + 1);
    EXPECT_EQ(words->propertyPicker()->currentText(), QStringLiteral("Caption"));
    EXPECT_TRUE(words->textEdit()->text().isEmpty());
    EXPECT_TRUE(words->textEdit()->hasFocus());

    // The same for numbers: from "ISO" the next entry is "Focal Length", and 3200 must not be
    // carried over as a length.
    number->propertyPicker()->editCurrentIndex(number->propertyPicker()->currentIndex() + 1);
    EXPECT_EQ(number->propertyPicker()->currentText(), QStringLiteral("Focal Length"));
    EXPECT_TRUE(number->numberEdit()->text().isEmpty());
    EXPECT_TRUE(number->numberEdit()->hasFocus());
    // Setting a kind from code leaves the value alone.
    number->numberEdit()->setText(QStringLiteral("35"));
    // Goes through setCurrentIndex, not editCurrentIndex, and that alone makes the difference: the
    // 35 stays, now read as an f-stop.
    number->propertyPicker()->setCurrentIndex(number->propertyPicker()->findData(qint64(MPR_FStop)));
    EXPECT_EQ(number->numberEdit()->text(), QStringLiteral("35"));
}

// Keyword and collection paths are stored as the images' virtual paths and
// told apart by their scheme when shown; criteria saved under the keyword or
// collection property by an older version still open, and are saved the
// new way.
// Chips read by their own names, whatever keyword holds them.
TEST(SearchCriteriaWidget, KeywordChipsAreInTheOrderOfTheirOwnNames)
{
    // The paths are chosen so that the two possible orders differ. By last name they run Glacier,
    // Paris, Zebra; by whole path Animals/Zebra would come first.
    const VirtualPath paris(VirtualPath::KeywordScheme, QStringList{"Places", "Paris"});
    const VirtualPath zebra(VirtualPath::KeywordScheme, QStringList{"Animals", "Zebra"});
    const VirtualPath glacier(VirtualPath::KeywordScheme, QStringList{"Glacier"});
    SearchCriteriaWidget row(
        Term{MPR_VirtualPaths, SearchValue(std::make_unique<SVDVirtualPaths>(VirtualPathSet{zebra, paris, glacier},
                                                                             SetMatchMode::Any))},
        nullptr, nullptr, nullptr);
    row.show();
    // Lets the events queued by showing the row be handled before the chips are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(row.keywordFlow()->displayedKeywords(), (QList<VirtualPath>{glacier, paris, zebra}));
}

TEST(SearchCriteriaWidget, KeywordsAndCollectionsAreStoredAsVirtualPaths)
{
    const VirtualPath iceland(VirtualPath::KeywordScheme, QStringList{"Places", "Iceland"});
    const VirtualPath glacier(VirtualPath::KeywordScheme, QStringList{"Glacier"});
    const VirtualPath trips(VirtualPath::CollectionScheme, QStringList{"Trips"});
    const VirtualPath best(VirtualPath::CollectionScheme, QStringList{"Trips", "Best"});
    // Takes the property as an argument so that the same kind of value can be filed under the
    // common property or under one of the two older ones.
    const auto paths = [](qint64 property, const VirtualPathSet& set, SetMatchMode mode) {
        return Term{property, SearchValue(std::make_unique<SVDVirtualPaths>(set, mode))};
    };
    struct Case
    {
        const char* name;
        Term stored;
        // The kind the row should display, which differs from the stored property: a set under
        // MPR_VirtualPaths opens as keywords or as collections depending on the scheme of its
        // paths.
        qint64 kind;
        QString comparison;
        SetMatchMode mode;
    };
    const QList<Case> cases = {
        {"keywords, all", paths(MPR_VirtualPaths, {iceland, glacier}, SetMatchMode::All), MPR_Keywords,
         "contain all of", SetMatchMode::All},
        {"keywords, none", paths(MPR_VirtualPaths, {glacier}, SetMatchMode::None), MPR_Keywords, "contain none of",
         SetMatchMode::None},
        {"collections, any", paths(MPR_VirtualPaths, {trips, best}, SetMatchMode::Any), MPR_Collections, "any of",
         SetMatchMode::Any},
        {"older keywords", paths(MPR_Keywords, {iceland}, SetMatchMode::Any), MPR_Keywords, "contain any of",
         SetMatchMode::Any},
        {"older collections", paths(MPR_Collections, {best}, SetMatchMode::All), MPR_Collections, "all of",
         SetMatchMode::All},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchCriteriaWidget row(c.stored, nullptr, nullptr, nullptr);
        EXPECT_TRUE(row.propertyPicker()->isEnabled());
        EXPECT_EQ(row.propertyPicker()->currentData().toLongLong(), c.kind);
        EXPECT_EQ(row.comparisonPicker()->currentText(), c.comparison);
        // An unchecked cast: it holds because the helper above makes every value in the table. A
        // case with another type of value would need a check first.
        const auto* stored = static_cast<const SVDVirtualPaths*>(c.stored.value.data());
        const VirtualPathSet shown = c.kind == MPR_Keywords ? row.keywords() : row.collections();
        // Compared as sets, so the order in which the stored value lists its paths plays no part.
        EXPECT_EQ(shown, VirtualPathSet(stored->paths.begin(), stored->paths.end()));
        const Term back = row.term();
        // Expected for every case, including those stored under MPR_Keywords or MPR_Collections:
        // reading the term back is what moves an older criterion to the common property.
        EXPECT_EQ(back.property, qint64(MPR_VirtualPaths));
        EXPECT_TRUE(MediaItemsQuery::equalSearchValues(back.value, c.stored.value)) << back.value.toText().toStdString();
        EXPECT_EQ(static_cast<const SVDVirtualPaths*>(back.value.data())->setMode, c.mode);
    }

    // Typed into a new row: the emptiness tests keep the keyword property.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // A new row, because the rows above were never shown and could not take typed keys through the
    // focus.
    auto* row = new SearchCriteriaWidget(text(MPR_Title, "", StringMatchMode::Contains), nullptr, nullptr, nullptr,
                                         &window);
    layout->addWidget(row);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Made as a user's pick so that the focus moves to the keyword field, which the ASSERT below
    // confirms before any key is sent.
    row->propertyPicker()->editCurrentIndex(row->propertyPicker()->findData(qint64(MPR_Keywords)));
    ASSERT_EQ(row->propertyPicker()->currentText(), QStringLiteral("Keywords"));
    ASSERT_TRUE(row->keywordsEdit()->hasFocus());
    QTest::keyClicks(row->keywordsEdit(), QStringLiteral("Glacier"));
    // Return is what turns the typed word into a keyword of the row; the next line finds it in the
    // set.
    QTest::keyClick(row->keywordsEdit(), Qt::Key_Return);
    EXPECT_EQ(row->keywords(), VirtualPathSet{glacier});
    Term typed = row->term();
    EXPECT_EQ(typed.property, qint64(MPR_VirtualPaths));
    // The property 0 is only a filler, since nothing but the value is compared here.
    EXPECT_TRUE(MediaItemsQuery::equalSearchValues(typed.value, paths(0, {glacier}, SetMatchMode::Any).value));
    // Takes the last operator, and the ASSERT after it makes sure that this is still "are not
    // empty" should the list ever change.
    row->comparisonPicker()->editCurrentIndex(row->comparisonPicker()->count() - 1);
    ASSERT_EQ(row->comparisonPicker()->currentText(), QStringLiteral("are not empty"));
    typed = row->term();
    EXPECT_EQ(typed.property, qint64(MPR_Keywords));
    // The question stored is whether the keywords are empty, so "are not empty" is the value
    // false. The keyword entered before has no part in this term.
    EXPECT_TRUE(MediaItemsQuery::equalSearchValues(
        typed.value, SearchValue(std::make_unique<SVDBool>(false, SVDBool::KeywordPathsEmpty))));
}

// Free text typed into a row is a full-text value, the only kind the
// catalog's word index answers; a rating "equal to" is one value; a stored
// one-point range stays editable as a range.
TEST(SearchCriteriaWidget, FreeTextAndAnEqualRatingAreStoredAsTheCatalogAsksThem)
{
    SearchCriteriaWidget row(text(MPR_Title, "x", StringMatchMode::Contains), nullptr, nullptr, nullptr);
    row.propertyPicker()->setCurrentIndex(row.propertyPicker()->findData(qint64(MPR_FullText)));
    EXPECT_EQ(row.comparisonPicker(), nullptr);
    EXPECT_EQ(shownComparison(row), QStringLiteral("contains"));
    // The spaces at both ends must go while the one between the words stays: "  north lights " is
    // stored as "north lights".
    row.freeTextEdit()->setText(QStringLiteral("  north lights "));
    Term typed = row.term();
    EXPECT_EQ(typed.property, qint64(MPR_FullText));
    // Checks the real type first, because the static_cast on the next line does not.
    ASSERT_NE(dynamic_cast<const SVDFullText*>(typed.value.data()), nullptr);
    EXPECT_EQ(static_cast<const SVDFullText*>(typed.value.data())->text, QStringLiteral("north lights"));
    row.freeTextEdit()->clear();
    {
        // The block limits the recording to this one validation, which must refuse the now empty
        // field with exactly one warning.
        RecordedBoxes boxes;
        EXPECT_FALSE(row.validate(nullptr));
        EXPECT_EQ(boxes.shown.size(), 1);
    }

    row.propertyPicker()->setCurrentIndex(row.propertyPicker()->findData(qint64(MPR_StarRating)));
    row.comparisonPicker()->setCurrentIndex(row.comparisonPicker()->findText(QStringLiteral("equal to")));
    row.ratingBox()->setStarRating(4);
    typed = row.term();
    // The cast fails for a range, so this tells a single value 4 apart from a range from 4 to 4.
    const auto* one = dynamic_cast<const SVDSimple*>(typed.value.data());
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->value.toInt(), 4);

    // The counterpart: a stored range from 3 to 3 must not be turned into "equal to", or the term
    // read back would no longer equal the stored one.
    SearchCriteriaWidget old(range(MPR_StarRating, 3, 3), nullptr, nullptr, nullptr);
    EXPECT_TRUE(old.propertyPicker()->isEnabled());
    EXPECT_EQ(old.comparisonPicker()->currentText(), QStringLiteral("in the range"));
    EXPECT_TRUE(MediaItemsQuery::equalSearchValues(old.term().value, range(MPR_StarRating, 3, 3).value));
}

// The words before a criterion's operator, and for a kind with one way of
// comparing the words alone; a date range reads "from" and "to".
TEST(SearchCriteriaWidget, EachKindIsIntroducedByItsOwnWords)
{
    SearchCriteriaWidget row(text(MPR_Title, "x", StringMatchMode::Contains), nullptr, nullptr, nullptr);
    const struct
    {
        qint64 property;
        // An empty string means that no caption may be visible for this kind.
        const char* caption;
        // Whether the kind offers a choice of operators, and so a visible comparison picker.
        bool operators;
    } kinds[] = {
        {MPR_PickFlag, "is", true},        {MPR_StarRating, "is", true},       {MPR_ColorLabel, "is", true},
        {MPR_Title, "text", true},         {MPR_ISO, "number is", true},       {MPR_ExposureTime, "is", false},
        {MPR_Keywords, "", true},          {MPR_Collections, "contain", true}, {MPR_EditedCaptureTime, "", false},
        {MPR_HasEdits, "is", false},       {MPR_Path, "starts with", false},   {MPR_FullText, "contains", false},
    };
    for (const auto& kind : kinds) {
        row.propertyPicker()->setCurrentIndex(row.propertyPicker()->findData(kind.property));
        const QLabel* caption = row.captionLabel();
        // The caption pointer may be null, and null counts as not visible. The expected side is
        // true when the caption text has a first character.
        EXPECT_EQ(caption && caption->isVisibleTo(&row), *kind.caption != 0) << kind.property;
        if (*kind.caption) {
            EXPECT_EQ(caption ? caption->text() : QString(), QLatin1String(kind.caption)) << kind.property;
        }
        // Asked again for each kind, because the row hands out the picker of the panel in use, or
        // null when that kind has none.
        const PicklistWidget* picker = row.comparisonPicker();
        EXPECT_EQ(picker && picker->isVisibleTo(&row), kind.operators) << kind.property;
    }
    row.propertyPicker()->setCurrentIndex(row.propertyPicker()->findData(qint64(MPR_EditTime)));
    auto* from = row.findChild<QLabel*>(QStringLiteral("label_9"));
    auto* to = row.findChild<QLabel*>(QStringLiteral("label_10"));
    // Both labels are looked up by object name, so a renamed label ends the test here instead of
    // crashing it below.
    ASSERT_TRUE(from && to);
    EXPECT_EQ(from->text(), QStringLiteral("from"));
    EXPECT_EQ(to->text(), QStringLiteral("to"));
    row.propertyPicker()->setCurrentIndex(row.propertyPicker()->findData(qint64(MPR_ExposureTime)));
    auto* seconds = row.findChild<QLabel*>(QStringLiteral("exposureTimeSuffix"));
    ASSERT_NE(seconds, nullptr);
    EXPECT_EQ(seconds->text(), QStringLiteral("sec"));
    EXPECT_TRUE(seconds->isVisibleTo(&row));
    // The folder button lights up under the pointer.
    const QIcon folder = row.browseFolderButton()->icon();
    // QIcon uses its Active mode for an item under the pointer. The two pictures must differ, or
    // hovering would change nothing.
    EXPECT_NE(folder.pixmap(QSize(20, 20), QIcon::Active).toImage(), folder.pixmap(QSize(20, 20), QIcon::Normal).toImage());
}

TEST(SearchCriteriaWidget, TypedNumbersAndTimesAreReadWithTheLocaleAndBadOnesRefused)
{
    // Set before the rows are made and kept until the end, so the exposure times further down are
    // read under the German locale as well.
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    SearchCriteriaWidget row(simple(MPR_FStop, 4.0f), nullptr, nullptr, nullptr);
    row.show();
    // "2,8" is f/2.8 here, not 28.
    type(row.numberEdit(), QStringLiteral("2,8"));
    // The expected value is built from the float 2.8f, the same type the f-stop terms use, as a
    // double 2.8 is not exactly the same number.
    EXPECT_TRUE(MediaItemsQuery::equalSearchValues(row.term().value, simple(MPR_FStop, 2.8f).value));
    // A range typed high to low is put in order.
    row.comparisonPicker()->setCurrentIndex(row.comparisonPicker()->findText(QStringLiteral("in the range")));
    EXPECT_TRUE(row.toNumberEdit()->isVisibleTo(&row));
    type(row.numberEdit(), QStringLiteral("11"));
    type(row.toNumberEdit(), QStringLiteral("5,6"));
    // 11 was typed first and 5,6 second; the term must have 5.6 as its lower and 11 as its upper
    // bound.
    EXPECT_TRUE(MediaItemsQuery::equalSearchValues(row.term().value, range(MPR_FStop, 5.6f, 11.0f).value));
    row.resize(560, row.sizeHint().height());
    row.grab().save(QDir::temp().filePath(QStringLiteral("layout-criterion-editor.png")));
    // An empty second bound is named and focused.
    row.toNumberEdit()->clear();
    {
        RecordedBoxes boxes;
        EXPECT_FALSE(row.validate(nullptr));
        // The expected entry holds the box's title, a colon and its text. The text has to name the
        // kind, here F-Stop.
        EXPECT_EQ(boxes.shown, QStringList{QStringLiteral("Invalid Number: F-Stop must be a valid number")});
    }

    SearchCriteriaWidget exposure(text(MPR_ExposureTime, "1/60 s", StringMatchMode::Equal), nullptr, nullptr, nullptr);
    // Nothing at all, a fraction without its lower part, and a decimal without a leading digit.
    for (const char* bad : {"", "1/", ".5"}) {
        exposure.exposureTimeEdit()->setText(QLatin1String(bad));
        // A new recorder for each input, so the count of 1 belongs to that input alone.
        RecordedBoxes boxes;
        EXPECT_FALSE(exposure.validate(nullptr)) << bad;
        EXPECT_EQ(boxes.shown.size(), 1);
    }
    // "1.2" is accepted with a point although the German locale is in force: exposure times do not
    // follow the comma rule of the number fields.
    for (const char* good : {"1.2", "1/100", "30"}) {
        exposure.exposureTimeEdit()->setText(QLatin1String(good));
        EXPECT_TRUE(exposure.validate(nullptr)) << good;
    }
    exposure.exposureTimeEdit()->setText(QStringLiteral("1/100"));
    // Only "1/100" was typed; the row adds the unit, so the term equals a stored "1/100 s".
    EXPECT_TRUE(MediaItemsQuery::equalSearchValues(exposure.term().value,
                                                   text(MPR_ExposureTime, "1/100 s", StringMatchMode::Equal).value));
}

// The row offers no way to express these terms, so it must lock itself and hand them back
// unchanged. Dropping a detail without notice would alter the search that was saved.
TEST(SearchCriteriaWidget, ATermTheRowCannotShowExactlyIsKeptAsItStands)
{
    // A half-open ISO range, a negated f-stop and an unknown property.
    const Term halfOpen{MPR_ISO, SearchValue(std::make_unique<SVDRange>(100, true, true, 800, true, false))};
    const Term negated{MPR_FStop, SearchValue(std::make_unique<SVDSimple>(2.8f, true))};
    const Term unknown = simple(0x65786a00, 7);
    for (const Term& term : {halfOpen, negated, unknown}) {
        SearchCriteriaWidget row(term, nullptr, nullptr, nullptr);
        // The kind picker is disabled, so the user cannot change a term that the row displays only
        // in part.
        EXPECT_FALSE(row.propertyPicker()->isEnabled());
        // A locked row still counts as valid; refusing it would leave the user with a warning and
        // no field to correct.
        EXPECT_TRUE(row.validate(nullptr));
        EXPECT_EQ(row.term().property, term.property);
        EXPECT_TRUE(MediaItemsQuery::equalSearchValues(row.term().value, term.value));
    }
}

} // namespace

// A date range typed end first is the same range; the fields show seconds
// and a four-digit year, whatever the locale's short form.
TEST(SearchCriteriaWidget, ADateRangeTypedTheWrongWayRoundIsExchanged)
{
    const LocaleScope british(QLocale(QLocale::English, QLocale::UnitedKingdom));
    // These times carry no UTC mark, so they are local like the ones set below, and the
    // comparisons need no conversion.
    SearchCriteriaWidget row(range(MPR_EditTime, QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                                   QDateTime(QDate(2026, 1, 2), QTime(0, 0))),
                             nullptr, nullptr, nullptr);
    // The British short form has neither four-digit years nor seconds, so both must come from a
    // format that the row sets itself.
    EXPECT_TRUE(row.fromDateTimeEdit()->displayFormat().contains(QLatin1String("yyyy")));
    EXPECT_TRUE(row.fromDateTimeEdit()->displayFormat().contains(QLatin1String(":ss")));
    const QDateTime later(QDate(2026, 5, 1), QTime(12, 0));
    const QDateTime earlier(QDate(2026, 4, 1), QTime(6, 30));
    // The start is set to 1 May and the end to 1 April, so the two fields are the wrong way round
    // when the row is validated.
    row.fromDateTimeEdit()->setDateTime(later);
    row.toDateTimeEdit()->setDateTime(earlier);
    EXPECT_TRUE(row.validate(nullptr));
    const Term back = row.term();
    const auto* value = dynamic_cast<const SVDRange*>(back.value.data());
    ASSERT_NE(value, nullptr);
    // The term holds the dates in order, 1 April as the lower and 1 May as the upper bound, and
    // validation above accepted them without asking the user to swap the fields.
    EXPECT_EQ(value->lower.toDateTime(), earlier);
    EXPECT_EQ(value->upper.toDateTime(), later);
    // The exchange must not lose the inclusive ends that the row gives its ranges.
    EXPECT_TRUE(value->lowerInclusive && value->upperInclusive);
    // The picture is written only when this variable names a folder, so an ordinary run leaves no
    // file behind.
    const QString shots = qEnvironmentVariable("LV_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        row.resize(520, 80);
        row.grab().save(shots + QStringLiteral("/criterion-time-range.png"));
    }
}

// Colour labels travel by their English names, in order, whatever the
// language; a name no label has keeps the criterion as it stands.
// Only what cannot make a criterion is refused: an empty field text and no
// flag at all are criteria of their own; free text needs words.
// An empty text of a field is a criterion; empty free text and a flag
// criterion with no flag chosen are refused (stored, no flag would read
// back as "unflagged").
TEST(SearchCriteriaWidget, AnEmptyTextIsACriterionAndEmptyFreeTextOrNoFlagIsRefused)
{
    const struct
    {
        qint64 property;
        bool valid;
    } cases[] = {{MPR_Title, true}, {MPR_Description, true}, {MPR_PickFlag, false}, {MPR_FullText, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        SearchCriteriaWidget row(text(MPR_Title, "x", StringMatchMode::Contains), nullptr, nullptr, nullptr);
        row.propertyPicker()->setCurrentIndex(row.propertyPicker()->findData(c.property));
        // Emptied explicitly, so that the result does not depend on what the flag panel starts
        // with.
        if (c.property == MPR_PickFlag)
            row.flagSelect()->setSelection(QSet<FlagPicker::FlagState>());
        // Created after the row is set up, so only boxes raised by validate() are counted: none
        // for a valid case, one for a refused one.
        RecordedBoxes boxes;
        EXPECT_EQ(row.validate(nullptr), c.valid);
        EXPECT_EQ(boxes.shown.size(), c.valid ? 0 : 1);
    }
}

TEST(SearchCriteriaWidget, ColourLabelsAreStoredByTheirNamesInOrder)
{
    SearchCriteriaWidget row({MPR_ColorLabel, SearchValue(std::make_unique<SVDStringSet>(QSet<QString>{"Green"},
                                                                                        StringMatchMode::Equal))},
                             nullptr, nullptr, nullptr);
    row.colorSelect()->setSelection({ColorLabelPicker::ColorLabelRed, ColorLabelPicker::ColorLabelBlue});
    const Term chosen = row.term();
    const auto* value = dynamic_cast<const SVDStringSet*>(chosen.value.data());
    ASSERT_NE(value, nullptr);
    // Red was selected first, yet Blue comes first here: a set has no order, so the names are
    // sorted to give the same term for the same choice.
    EXPECT_EQ(value->strings, (QStringList{"Blue", "Red"}));
    EXPECT_EQ(value->mode, StringMatchMode::Equal);
    // Unset is the empty name, and comes back as Unset.
    row.colorSelect()->setSelection({ColorLabelPicker::ColorLabelUnset, ColorLabelPicker::ColorLabelRed});
    const Term unset = row.term();
    const auto* withUnset = dynamic_cast<const SVDStringSet*>(unset.value.data());
    ASSERT_NE(withUnset, nullptr);
    EXPECT_EQ(withUnset->strings, (QStringList{"", "Red"}));
    // Opens a second row on the value just produced, which proves that the choice survives being
    // stored and read again.
    SearchCriteriaWidget again(Term{MPR_ColorLabel, unset.value}, nullptr, nullptr, nullptr);
    EXPECT_EQ(again.colorSelect()->selection(),
              (QSet<ColorLabelPicker::ColorLabel>{ColorLabelPicker::ColorLabelUnset, ColorLabelPicker::ColorLabelRed}));

    // "Teal" matches none of the labels. Shown as an empty selection it would be lost on saving,
    // so the row is locked and the name must come back untouched.
    SearchCriteriaWidget odd({MPR_ColorLabel, SearchValue(std::make_unique<SVDStringSet>(QSet<QString>{"Teal"},
                                                                                        StringMatchMode::Equal))},
                             nullptr, nullptr, nullptr);
    EXPECT_FALSE(odd.propertyPicker()->isEnabled());
    const Term back = odd.term();
    const auto* kept = dynamic_cast<const SVDStringSet*>(back.value.data());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->strings, QStringList{"Teal"});
}

// A Path criterion takes its folder from the chooser, which starts where the
// last one was chosen; an empty one is refused and the chooser opens at once.
TEST(SearchCriteriaWidget, APathIsChosenFromTheLastFolderAndAnEmptyOneIsRefused)
{
    // A folder that really exists for the length of the test and is removed afterwards.
    QTemporaryDir home;
    // The last folder is remembered in the settings between runs, so it is cleared here and again
    // at the end to keep runs independent of each other.
    QSettings().remove(QStringLiteral("SearchCriteriaWidget"));
    QStringList starts;
    // The chooser captures this by reference, so changing it later changes what the next call
    // returns.
    QString answer = home.path();
    // Replaces the folder dialog, which would wait for a user, and notes where each call would
    // have started. It is set on the class and so serves all the rows made below.
    SearchCriteriaWidget::setFolderChooser([&](QWidget*, const QString& start) {
        starts << start;
        return answer;
    });
    // Makes a row on a title and then switches it to the path kind, which leaves its folder field
    // empty. It returns a pointer because widgets cannot be copied.
    const auto pathRow = [] {
        auto row = std::make_unique<SearchCriteriaWidget>(text(MPR_Title, "x", StringMatchMode::Contains), nullptr,
                                                          nullptr, nullptr);
        row->propertyPicker()->setCurrentIndex(row->propertyPicker()->findData(qint64(MPR_Path)));
        return row;
    };
    const auto made = pathRow();
    SearchCriteriaWidget& row = *made;
    EXPECT_EQ(shownComparison(row), QStringLiteral("starts with"));
    EXPECT_TRUE(row.folderEdit()->text().isEmpty());
    RecordedBoxes boxes;
    // Refuses first and opens the chooser afterwards from the event loop, which is why the test
    // then waits for the first entry in starts instead of reading it at once.
    EXPECT_FALSE(row.validate(nullptr));
    EXPECT_EQ(boxes.shown.size(), 1);
    // The chooser opens by itself, from the desktop the first time.
    QTRY_COMPARE(starts.size(), 1);
    // The chooser's answer was put into the field, so the same row now passes validation without
    // further input.
    EXPECT_EQ(row.folderEdit()->text(), home.path());
    EXPECT_TRUE(row.validate(nullptr));
    const Term chosen = row.term();
    const auto* paths = dynamic_cast<const SVDPaths*>(chosen.value.data());
    ASSERT_NE(paths, nullptr);
    EXPECT_EQ(paths->paths, QStringList{home.path()});
    // A folder criterion matches by the beginning of the path, so it also covers what lies below
    // the chosen folder.
    EXPECT_EQ(paths->stringMode, StringMatchMode::StartsWith);

    // A cancelled chooser changes nothing; a row without a folder starts
    // from the one chosen last.
    answer.clear();
    const auto next = pathRow();
    QTest::mouseClick(next->browseFolderButton(), Qt::LeftButton);
    // value(1) gives an empty string if the chooser was not called a second time, so the check
    // fails instead of aborting.
    EXPECT_EQ(starts.value(1), home.path());
    // The empty answer stands for a cancelled dialog, and the field must stay empty instead of
    // taking over the starting folder.
    EXPECT_TRUE(next->folderEdit()->text().isEmpty());
    // A click anywhere on the folder field opens the chooser too.
    next->resize(500, next->sizeHint().height());
    next->show();
    // (The field lets the press through to its frame.)
    ASSERT_TRUE(next->folderEdit()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // QTest delivers the click to the very widget it is given, so it has to go to the parent,
    // where a real press would land after passing through the field.
    QWidget* field = next->folderEdit()->parentWidget();
    // The point is 10 pixels into the field at half its height, translated to the parent's
    // coordinates.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier,
                      next->folderEdit()->mapTo(field, QPoint(10, next->folderEdit()->height() / 2)));
    // Three calls in all: after the refused validation, from the button, and from this click.
    EXPECT_EQ(starts.size(), 3);
    // The replacement refers to local variables of this test, so it must be removed before they go
    // out of scope.
    SearchCriteriaWidget::setFolderChooser({});
    QSettings().remove(QStringLiteral("SearchCriteriaWidget"));
}
