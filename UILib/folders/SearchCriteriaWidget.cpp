#include "SearchCriteriaWidget.h"

#include "LvMessageBox.h"
#include "MediaItemPropertyID.h"
#include "SVDRange.h"
#include "SVDString.h"
#include "SVDVirtualPaths.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Comparison entries: ratings take the first three, texts the rest.
enum Comparison { AtLeast = 0, AtMost, Exactly, Contains, NotContains, Is, IsNot, StartsWith, EndsWith, AllOf, AnyOf,
                  NoneOf };

bool isPathProperty(qint64 property)
{
    return property == MPR_Keywords || property == MPR_Collections;
}

VirtualPath::SchemeType schemeOf(qint64 property)
{
    return property == MPR_Keywords ? VirtualPath::KeywordScheme : VirtualPath::CollectionScheme;
}

const int KeptProperty = -2;

} // namespace

QList<qint64> SearchCriteriaWidget::editableProperties()
{
    return { MPR_StarRating, MPR_Keywords, MPR_Collections, MPR_FileName, MPR_Title, MPR_Description, MPR_CopyrightString, MPR_ContactName,
             MPR_CameraMake, MPR_CameraModel, MPR_LensName, MPR_FullText };
}

QString SearchCriteriaWidget::propertyName(qint64 property)
{
    switch (property) {
    case MPR_StarRating: return tr("Rating");
    case MPR_Keywords: return tr("Keywords");
    case MPR_Collections: return tr("Collections");
    case MPR_FileName: return tr("File Name");
    case MPR_Title: return tr("Title");
    case MPR_Description: return tr("Caption");
    case MPR_CopyrightString: return tr("Copyright");
    case MPR_ContactName: return tr("Creator");
    case MPR_CameraMake: return tr("Camera Make");
    case MPR_CameraModel: return tr("Camera Model");
    case MPR_LensName: return tr("Lens");
    case MPR_FullText: return tr("Any Text");
    default: return QString();
    }
}

SearchCriteriaWidget::SearchCriteriaWidget(const MediaItemsQuery::Term& term, KeywordManager*, CollectionManager*,
                                           FolderItemsModel*, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    property_ = new QComboBox(this);
    property_->setObjectName(QStringLiteral("propertyPicklist"));
    for (qint64 property : editableProperties())
        property_->addItem(propertyName(property), property);
    comparison_ = new QComboBox(this);
    comparison_->setObjectName(QStringLiteral("comparisonPicklist"));
    values_ = new QStackedWidget(this);
    rating_ = new QSpinBox(values_);
    rating_->setObjectName(QStringLiteral("ratingSpinBox"));
    rating_->setRange(0, 5);
    rating_->setSuffix(tr(" stars"));
    text_ = new QLineEdit(values_);
    text_->setObjectName(QStringLiteral("textLineEdit"));
    keptLabel_ = new QLabel(values_);
    keptLabel_->setObjectName(QStringLiteral("keptLabel"));
    keptLabel_->setToolTip(tr("This criterion is kept as it is"));
    values_->addWidget(rating_);
    values_->addWidget(text_);
    values_->addWidget(keptLabel_);
    remove_ = new QToolButton(this);
    remove_->setObjectName(QStringLiteral("removeButton"));
    remove_->setText(QStringLiteral("\u2212"));
    remove_->setToolTip(tr("Remove this item"));
    remove_->setAutoRaise(true);
    layout->addWidget(property_);
    layout->addWidget(comparison_);
    layout->addWidget(values_, 1);
    layout->addWidget(remove_);

    // Load the term: what the row cannot edit stays as it came.
    const SearchValueData* data = term.value.data();
    const auto* range = dynamic_cast<const SVDRange*>(data);
    const auto* text = dynamic_cast<const SVDString*>(data);
    int comparison = AtLeast;
    if (term.property == MPR_StarRating && range && (range->hasLower || range->hasUpper)) {
        if (range->hasLower && range->hasUpper && range->lower == range->upper && range->lowerInclusive
            && range->upperInclusive) {
            comparison = Exactly;
            rating_->setValue(range->lower.toInt());
        } else if (range->hasLower && !range->hasUpper && range->lowerInclusive) {
            comparison = AtLeast;
            rating_->setValue(range->lower.toInt());
        } else if (range->hasUpper && !range->hasLower && range->upperInclusive) {
            comparison = AtMost;
            rating_->setValue(range->upper.toInt());
        } else {
            comparison = -1;
        }
    } else if (isPathProperty(term.property) && dynamic_cast<const SVDVirtualPaths*>(data)) {
        const auto* paths = static_cast<const SVDVirtualPaths*>(data);
        comparison = paths->setMode == SetMatchMode::All ? AllOf : paths->setMode == SetMatchMode::Any ? AnyOf : NoneOf;
        QStringList names;
        for (const VirtualPath& path : paths->paths)
            names << path.displayString();
        text_->setText(names.join(QStringLiteral(", ")));
    } else if (editableProperties().contains(term.property) && term.property != MPR_StarRating
               && !isPathProperty(term.property) && text
               && text->caseSensitivity == Qt::CaseInsensitive) {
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
        property_->setCurrentIndex(qMax(0, property_->findData(term.property)));
        updateVisibility();
        comparison_->setCurrentIndex(qMax(0, comparison_->findData(comparison)));
        const MediaItemsQuery::Term shown = this->term();
        if (shown.property != term.property || !MediaItemsQuery::equalSearchValues(shown.value, term.value))
            comparison = -1;
    }
    if (comparison < 0) {
        kept_ = term;
        property_->addItem(tr("Other"), KeptProperty);
        property_->setCurrentIndex(property_->count() - 1);
        property_->setEnabled(false);
        keptLabel_->setText(term.value.isNull() ? tr("(no value)") : term.value.toText());
    } else {
        property_->setCurrentIndex(qMax(0, property_->findData(term.property)));
    }
    updateVisibility();
    if (comparison >= 0)
        comparison_->setCurrentIndex(qMax(0, comparison_->findData(comparison)));
    connect(property_, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SearchCriteriaWidget::updateVisibility);
    connect(remove_, &QToolButton::clicked, this, &SearchCriteriaWidget::remove);
}

bool SearchCriteriaWidget::isKept() const
{
    return property_->currentData().toLongLong() == KeptProperty;
}

bool SearchCriteriaWidget::isRating() const
{
    return property_->currentData().toLongLong() == MPR_StarRating;
}

void SearchCriteriaWidget::updateVisibility()
{
    const bool rating = isRating();
    const int previous = comparison_->currentData().isValid() ? comparison_->currentData().toInt() : -1;
    comparison_->clear();
    comparison_->setVisible(!isKept());
    if (isKept()) {
        values_->setCurrentWidget(keptLabel_);
        return;
    }
    if (isPathProperty(property_->currentData().toLongLong())) {
        comparison_->addItem(tr("include all of"), AllOf);
        comparison_->addItem(tr("include any of"), AnyOf);
        comparison_->addItem(tr("include none of"), NoneOf);
    } else if (rating) {
        comparison_->addItem(tr("is at least"), AtLeast);
        comparison_->addItem(tr("is at most"), AtMost);
        comparison_->addItem(tr("is"), Exactly);
    } else {
        comparison_->addItem(tr("contains"), Contains);
        comparison_->addItem(tr("does not contain"), NotContains);
        comparison_->addItem(tr("is"), Is);
        comparison_->addItem(tr("is not"), IsNot);
        comparison_->addItem(tr("starts with"), StartsWith);
        comparison_->addItem(tr("ends with"), EndsWith);
    }
    comparison_->setCurrentIndex(qMax(0, comparison_->findData(previous)));
    values_->setCurrentWidget(rating ? static_cast<QWidget*>(rating_) : text_);
}

void SearchCriteriaWidget::setRemoveEnabled(bool enabled)
{
    remove_->setEnabled(enabled);
}

MediaItemsQuery::Term SearchCriteriaWidget::term() const
{
    if (isKept())
        return kept_;
    MediaItemsQuery::Term term;
    term.property = property_->currentData().toLongLong();
    const int comparison = comparison_->currentData().toInt();
    if (isRating()) {
        const QVariant stars(rating_->value());
        if (comparison == AtMost)
            term.value = SearchValue(std::make_unique<SVDRange>(QVariant(), false, false, stars, true, true));
        else if (comparison == Exactly)
            term.value = SearchValue(std::make_unique<SVDRange>(stars, true, true, stars, true, true));
        else
            term.value = SearchValue(std::make_unique<SVDRange>(stars, true, true, QVariant(), false, false));
        return term;
    }
    if (isPathProperty(term.property)) {
        const SetMatchMode mode = comparison == AnyOf ? SetMatchMode::Any
                                  : comparison == NoneOf ? SetMatchMode::None
                                                         : SetMatchMode::All;
        term.value = SearchValue(std::make_unique<SVDVirtualPaths>(
            VirtualPath::parseList(schemeOf(term.property), text_->text()), mode));
        return term;
    }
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

bool SearchCriteriaWidget::validate(QWidget* dialog) const
{
    if (isKept() || isRating())
        return true;
    const qint64 property = property_->currentData().toLongLong();
    if (isPathProperty(property)) {
        if (!VirtualPath::parseList(schemeOf(property), text_->text()).isEmpty())
            return true;
        if (property == MPR_Keywords)
            LvMessageBox::warning(dialog, tr("Empty Keywords"), tr("Keywords cannot be empty"));
        else
            LvMessageBox::warning(dialog, tr("Empty Collections"), tr("Collections cannot be empty"));
        return false;
    }
    if (text_->text().trimmed().isEmpty()) {
        LvMessageBox::warning(dialog, tr("Empty Text"), tr("Text cannot be empty"));
        return false;
    }
    return true;
}
