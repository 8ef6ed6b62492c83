#pragma once

#include "MediaItemsQuery.h"
#include "VirtualPath.h"

#include <QHash>
#include <QLocale>
#include <QWidget>

#include <functional>

class CollectionManager;
class ColorLabelMultiSelect;
class FlagMultiSelect;
class FolderItemsModel;
class KeywordFlowWidget;
class KeywordManager;
class QActionGroup;
class PicklistWidget;
class QMenu;
class QTimer;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class StarRatingWidget;
class QHBoxLayout;
class QToolButton;

// One criterion row of the smart collection editor: the kind of criterion,
// then that kind's value panel (its words, its own operator picker, the
// value), then the remove button. A criterion the row cannot show exactly is
// shown as it stands and handed back unchanged, so editing a collection
// never drops or alters a criterion the row cannot edit.
class SearchCriteriaWidget : public QWidget
{
    Q_OBJECT

public:
    SearchCriteriaWidget(const MediaItemsQuery::Term& term, KeywordManager* keywordManager,
                         CollectionManager* collectionManager, FolderItemsModel* folderItemsModel,
                         QWidget* parent = nullptr);

    void setRemoveEnabled(bool enabled);
    MediaItemsQuery::Term term() const;
    // True for a moment after typed keywords or collections were committed
    // with Return: the press that committed them must not also close the
    // dialog.
    bool isCommitPending() const;
    bool isSettlePending() const { return isCommitPending(); }
    // Keywords typed into a keywords criterion that the catalog lacks are
    // made only when the dialog is accepted, never while typing.
    void createNewKeywords();
    // Whether the value is usable; otherwise warns over the dialog.
    bool validate(QWidget* dialog);

    // The properties the row edits, in the order its picker lists them.
    static QList<qint64> editableProperties();
    static QString propertyName(qint64 property);

    PicklistWidget* propertyPicker() const { return property_; }
    // The operator picker and the words before it of the kind shown; null
    // where the kind has none.
    PicklistWidget* comparisonPicker() const;
    QLabel* captionLabel() const;
    StarRatingWidget* ratingBox() const { return rating_; }
    QLineEdit* textEdit() const { return text_; }
    QLineEdit* freeTextEdit() const { return freeText_; }
    StarRatingWidget* toRatingBox() const { return toRating_; }
    QLineEdit* numberEdit() const { return number_; }
    QLineEdit* toNumberEdit() const { return toNumber_; }
    QLineEdit* exposureTimeEdit() const { return exposure_; }
    PicklistWidget* booleanPicker() const { return boolean_; }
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
    QLineEdit* keywordsEdit() const { return keywordsEdit_; }
    QToolButton* keywordsButton() const { return keywordsButton_; }
    KeywordFlowWidget* keywordFlow() const { return keywordFlow_; }
    QLineEdit* collectionsEdit() const { return collectionsEdit_; }
    QToolButton* collectionsButton() const { return collectionsButton_; }
    QMenu* collectionMenu() const { return collectionMenu_; }
    KeywordFlowWidget* collectionFlow() const { return collectionFlow_; }
    VirtualPathSet keywords() const { return keywords_; }
    VirtualPathSet collections() const { return collections_; }
    bool isPopoverOpen() const { return popoverOpen_; }

signals:
    void remove();

public slots:
    void updateVisibility();
    void onBrowseFolderClicked();
    void onKeywordsToolButtonClicked();
    void onKeywordLineEditingFinished();
    void onKeywordCompleterActivated(const QString& text);
    void onAddKeywordsRequested(const VirtualPathSet& keywords);
    void onCollectionMenuAboutToShow();
    void onCollectionActionTriggered(QAction* action);
    void onCollectionLineEditingFinished();
    void onCollectionCompleterActivated(const QString& text);
    void onAddCollectionsRequested(const VirtualPathSet& collections);

private:
    bool isRating() const;
    // The form: a value panel per way of comparing, each with its words and
    // its own operator picker.
    QWidget* linePanel(const QString& name, QHBoxLayout** row);
    PicklistWidget* operatorPicker(QWidget* panel, QHBoxLayout* row, const QString& labelName, const QString& caption,
                              const QString& pickerName);
    void addNumberOperators(PicklistWidget* picker);
    QWidget* topAligned(QWidget* widget, const QString& outerName, const QString& lineName);
    QList<QWidget*> allPanels() const;
    QList<QWidget*> numberRangeParts() const;
    QWidget* panelFor(qint64 property) const;
    QWidget* shownPanel() const;
    // The operator of the kind shown, its only one where it has no picker.
    int comparison() const;
    // The user picked another kind of criterion: its value field, emptied,
    // takes the focus.
    void onPropertyChosen();
    QWidget* buildPathPanel(bool keywords);
    void showKeywordEntry();
    // Adds what the field holds to the criterion's chips and empties it;
    // false for an empty field.
    bool commitTyped(QLineEdit* edit, qint64 property);
    void clearAfterCompletion(QLineEdit* edit);
    // What the line edit holds, read as the criterion's kind of paths.
    VirtualPathSet parsedPaths(qint64 property, const QString& text) const;
    VirtualPathSet shownPaths(qint64 property) const;
    bool isKept() const;
    // Numbers are written and read back with one locale, so a decimal
    // comma never turns 2.8 into 28.
    QString formatNumber(qint64 property, const QVariant& value) const;
    QVariant parseNumber(qint64 property, const QString& text, bool* ok) const;
    bool loadNumber(qint64 property, const SearchValueData* data, int* comparison);

    MediaItemsQuery::Term kept_;
    PicklistWidget* property_ = nullptr;
    QWidget* holder_ = nullptr;
    QHash<QWidget*, PicklistWidget*> pickers_;
    QHash<QWidget*, QLabel*> captions_;
    QWidget* flagPanel_ = nullptr;
    PicklistWidget* flagPicker_ = nullptr;
    QWidget* ratingPanel_ = nullptr;
    PicklistWidget* ratingPicker_ = nullptr;
    StarRatingWidget* rating_ = nullptr;
    QLabel* ratingTo_ = nullptr;
    StarRatingWidget* toRating_ = nullptr;
    QWidget* colorPanel_ = nullptr;
    PicklistWidget* colorPicker_ = nullptr;
    QWidget* textPanel_ = nullptr;
    PicklistWidget* textPicker_ = nullptr;
    QLineEdit* text_ = nullptr;
    QWidget* numberPanel_ = nullptr;
    PicklistWidget* numberPicker_ = nullptr;
    QLabel* numberPrefix_ = nullptr;
    QLineEdit* number_ = nullptr;
    QLabel* numberSuffix_ = nullptr;
    QLabel* numberTo_ = nullptr;
    QLabel* toNumberPrefix_ = nullptr;
    QLineEdit* toNumber_ = nullptr;
    QLabel* toNumberSuffix_ = nullptr;
    QWidget* exposurePanel_ = nullptr;
    QLineEdit* exposure_ = nullptr;
    QWidget* booleanPanel_ = nullptr;
    PicklistWidget* boolean_ = nullptr;
    QWidget* timePanel_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    FlagMultiSelect* flags_ = nullptr;
    ColorLabelMultiSelect* colors_ = nullptr;
    QWidget* folderPanel_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QToolButton* browseFolder_ = nullptr;
    QWidget* freeTextPanel_ = nullptr;
    QLineEdit* freeText_ = nullptr;
    QWidget* keptPanel_ = nullptr;
    QLabel* keptLabel_ = nullptr;
    QLocale locale_;
    QToolButton* remove_ = nullptr;
    KeywordManager* keywordManager_ = nullptr;
    CollectionManager* collectionManager_ = nullptr;
    FolderItemsModel* folderItemsModel_ = nullptr;
    QWidget* keywordsPanel_ = nullptr;
    PicklistWidget* keywordsPicker_ = nullptr;
    QLineEdit* keywordsEdit_ = nullptr;
    QWidget* keywordsSpacer_ = nullptr;
    QToolButton* keywordsButton_ = nullptr;
    KeywordFlowWidget* keywordFlow_ = nullptr;
    QWidget* collectionsPanel_ = nullptr;
    PicklistWidget* collectionsPicker_ = nullptr;
    QLineEdit* collectionsEdit_ = nullptr;
    QToolButton* collectionsButton_ = nullptr;
    QMenu* collectionMenu_ = nullptr;
    QActionGroup* collectionActions_ = nullptr;
    KeywordFlowWidget* collectionFlow_ = nullptr;
    VirtualPathSet keywords_;
    VirtualPathSet collections_;
    bool popoverOpen_ = false;
    QTimer* commitTimer_ = nullptr;
};
