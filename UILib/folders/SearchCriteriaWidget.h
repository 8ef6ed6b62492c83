#pragma once

#include "MediaItemsQuery.h"

#include <QLocale>
#include <QWidget>

#include <functional>

class CollectionManager;
class ColorLabelMultiSelect;
class FlagMultiSelect;
class FolderItemsModel;
class KeywordManager;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QToolButton;

// One criterion row of the smart collection editor: a property, how it is
// compared and the value. It edits star ratings and the text properties; a
// criterion on any other property is shown as it stands and handed back
// unchanged, so editing a collection never drops or alters a criterion the
// row cannot edit.
class SearchCriteriaWidget : public QWidget
{
    Q_OBJECT

public:
    SearchCriteriaWidget(const MediaItemsQuery::Term& term, KeywordManager* keywordManager,
                         CollectionManager* collectionManager, FolderItemsModel* folderItemsModel,
                         QWidget* parent = nullptr);

    void setRemoveEnabled(bool enabled);
    MediaItemsQuery::Term term() const;
    // Typed keywords and collections settle briefly before they count; this
    // row takes none, so nothing is ever pending.
    bool isSettlePending() const { return false; }
    // Whether the value is usable; otherwise warns over the dialog.
    bool validate(QWidget* dialog) const;

    // The properties the row edits, in the order its picker lists them.
    static QList<qint64> editableProperties();
    static QString propertyName(qint64 property);

    QComboBox* propertyPicker() const { return property_; }
    QComboBox* comparisonPicker() const { return comparison_; }
    QSpinBox* ratingBox() const { return rating_; }
    QLineEdit* textEdit() const { return text_; }
    QSpinBox* toRatingBox() const { return toRating_; }
    QLineEdit* numberEdit() const { return number_; }
    QLineEdit* toNumberEdit() const { return toNumber_; }
    QLineEdit* exposureTimeEdit() const { return exposure_; }
    QComboBox* booleanPicker() const { return boolean_; }
    QDateTimeEdit* fromDateTimeEdit() const { return from_; }
    QDateTimeEdit* toDateTimeEdit() const { return to_; }
    FlagMultiSelect* flagSelect() const { return flags_; }
    ColorLabelMultiSelect* colorSelect() const { return colors_; }
    QLineEdit* folderEdit() const { return folder_; }
    QToolButton* browseFolderButton() const { return browseFolder_; }
    // Replaces the folder chooser of every row (start folder in, chosen
    // folder or empty out); tests answer it.
    static void setFolderChooser(std::function<QString(QWidget* parent, const QString& start)> chooser);
    QToolButton* removeButton() const { return remove_; }

signals:
    void remove();

public slots:
    void updateVisibility();
    void onBrowseFolderClicked();

private:
    bool isRating() const;
    bool isKept() const;
    // Numbers are written and read back with one locale, so a decimal
    // comma never turns 2.8 into 28.
    QString formatNumber(qint64 property, const QVariant& value) const;
    QVariant parseNumber(qint64 property, const QString& text, bool* ok) const;
    bool loadNumber(qint64 property, const SearchValueData* data, int* comparison);

    MediaItemsQuery::Term kept_;
    QComboBox* property_ = nullptr;
    QComboBox* comparison_ = nullptr;
    QStackedWidget* values_ = nullptr;
    QSpinBox* rating_ = nullptr;
    QLineEdit* text_ = nullptr;
    QLabel* keptLabel_ = nullptr;
    QSpinBox* toRating_ = nullptr;
    QWidget* ratingRange_ = nullptr;
    QWidget* ratingTo_ = nullptr;
    QWidget* numberPanel_ = nullptr;
    QLabel* numberPrefix_ = nullptr;
    QLabel* numberSuffix_ = nullptr;
    QLineEdit* number_ = nullptr;
    QWidget* numberTo_ = nullptr;
    QLineEdit* toNumber_ = nullptr;
    QLabel* toNumberSuffix_ = nullptr;
    QLineEdit* exposure_ = nullptr;
    QComboBox* boolean_ = nullptr;
    QWidget* timePanel_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    FlagMultiSelect* flags_ = nullptr;
    ColorLabelMultiSelect* colors_ = nullptr;
    QWidget* folderPanel_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QToolButton* browseFolder_ = nullptr;
    QLocale locale_;
    QToolButton* remove_ = nullptr;
};
