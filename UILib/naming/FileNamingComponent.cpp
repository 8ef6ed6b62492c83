/*
 * Builds the controls for one part of a file name template and keeps them in step with a
 * FileNamingSettings object. Data runs in a loop: an edit handler packs the control values into a
 * JSON component, write stores it at m_row, and the settings' rowChanged signal leads to
 * onRowChanged, which loads the controls and picks the page. m_settings and m_row are the state
 * the handlers share, and rowIsValid tells whether the pair addresses a component. Call
 * setFileNamingSettings before setRow, because setRow ignores its argument while there are no
 * settings.
 */
#include "FileNamingComponent.h"

#include "FileNamingSettings.h"
#include "HelpPageAddresses.h"
#include "IconToolButton.h"
#include "MediaItemsModel.h"
#include "PicklistWidget.h"
#include "SequenceEditor.h"
#include "SequenceGenerator.h"

#include <QAction>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>

namespace {

// Format value that stands for a user-typed pattern. applyCustomFormatRule and writeTime compare
// it with the picklist data, so it has to equal the first member of the matching pair in
// FileNamingSettings::dateTimeFormats().
const QString kCustomFormat = QStringLiteral("%CUSTOM%");

// Passing the page to the QHBoxLayout constructor installs the layout on it, so callers just add
// widgets and the page owns the layout. Zero margins keep nested pages from adding indents of
// their own.
QHBoxLayout* pageLayout(QWidget* page, const char* name, int spacing = 8)
{
    auto* layout = new QHBoxLayout(page);
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// The parent owns the returned picklist. The name goes through QLatin1String, so it must be plain
// Latin-1 text.
PicklistWidget* flatPicklist(QWidget* parent, const char* name, const QString& toolTip = QString())
{
    auto* picklist = new PicklistWidget(parent);
    picklist->setObjectName(QLatin1String(name));
    picklist->setProperty("flat", true);
    picklist->setToolTip(toolTip);
    return picklist;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Making an entry current by its data leaves the picklist as it was when no
// entry has that value.
void showData(PicklistWidget* picklist, const QVariant& data)
{
    const int index = picklist->findData(data);
    if (index >= 0)
        picklist->setCurrentIndex(index);
}

// QLineEdit::setText moves the cursor to the end and clears the undo history, even for equal text.
// A keystroke is written to the settings and can come back through onRowChanged, so without the
// comparison typing in the middle of a text would throw the cursor to its end.
void setTextIfChanged(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

// Creates the widgets first and connects them last, so no handler of this class runs while members
// are still unset. With no settings and m_row at -1, the closing updateMoveButtons call disables
// both move buttons.
FileNamingComponent::FileNamingComponent(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FileNamingComponent"));
    auto* horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setSpacing(8);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    m_componentTypePicklistHolder = new QWidget(this);
    m_componentTypePicklistHolder->setObjectName(QStringLiteral("componentTypePicklistHolder"));
    m_componentTypePicklistHolder->setFixedWidth(110);
    auto* holderLayout = pageLayout(m_componentTypePicklistHolder, "horizontalLayout_4", 0);
    m_componentTypePicklist = flatPicklist(m_componentTypePicklistHolder, "componentTypePicklist");
    // The position of a type in this list doubles as its page index: onRowChanged passes the
    // result of findData straight to showPage. The pages added below must therefore follow the
    // order of componentTypes().
    for (int type : FileNamingSettings::componentTypes())
        m_componentTypePicklist->addItem(FileNamingSettings::componentTypeName(type), type);
    holderLayout->addWidget(m_componentTypePicklist);
    holderLayout->addStretch();
    horizontalLayout->addWidget(m_componentTypePicklistHolder);

    m_componentTypeStack = new QStackedWidget(this);
    m_componentTypeStack->setObjectName(QStringLiteral("componentTypeStack"));
    horizontalLayout->addWidget(m_componentTypeStack, 1);

    QWidget* page = addPage("originalNamePage");
    pageLayout(page, "horizontalLayout_9")->addWidget(label(page, "originalNameLabel", tr("Original Name")));
    page = addPage("numberSuffixPage");
    pageLayout(page, "horizontalLayout_13")->addWidget(label(page, "numberSuffixLabel", tr("Number Suffix")));
    page = addPage("copyNamePage");
    pageLayout(page, "horizontalLayout_12")->addWidget(label(page, "copyNameLabel", tr("Copy Name")));

    page = addPage("customTextPage");
    QHBoxLayout* layout = pageLayout(page, "horizontalLayout_2");
    m_customTextPicklist = flatPicklist(page, "customTextPicklist");
    // Entry 0 is typed text and entry 1 is the prompt. The pages of m_customTextStack are added in
    // the same order, and the handlers test for index 1, so the order of entries and pages must
    // change together.
    m_customTextPicklist->addItem(tr("Custom Text"));
    // The action is kept so that disablePrompt can switch off this one entry.
    m_askAction = m_customTextPicklist->addItem(tr("Ask"));
    layout->addWidget(m_customTextPicklist);
    m_customTextStack = new QStackedWidget(page);
    m_customTextStack->setObjectName(QStringLiteral("customTextStack"));
    auto* textPage = new QWidget(m_customTextStack);
    textPage->setObjectName(QStringLiteral("customTextTextPage"));
    m_customTextLineEdit = new QLineEdit(textPage);
    m_customTextLineEdit->setObjectName(QStringLiteral("customTextLineEdit"));
    m_customTextLineEdit->setMaximumWidth(150);
    m_customTextLineEdit->setToolTip(tr("A portion of text to be included at this position in the generated filenames"));
    pageLayout(textPage, "horizontalLayout_10", 0)->addWidget(m_customTextLineEdit);
    auto* askPage = new QWidget(m_customTextStack);
    askPage->setObjectName(QStringLiteral("customTextAskPage"));
    QLabel* askLabel = label(askPage, "label_4", tr("Prompt me when run"));
    askLabel->setProperty("Information", true);
    pageLayout(askPage, "horizontalLayout_11", 0)->addWidget(askLabel);
    m_customTextStack->addWidget(textPage);
    m_customTextStack->addWidget(askPage);
    layout->addWidget(m_customTextStack);
    layout->addStretch();

    page = addPage("sequencePage");
    layout = pageLayout(page, "horizontalLayout_3");
    layout->addWidget(label(page, "sequenceFormatLabel", tr("Format:")));
    m_sequenceFormatPicklist = flatPicklist(page, "sequenceFormatPicklist",
                                            tr("The number of digits to be used for the sequence; padded on the left "
                                               "with 0's"));
    // The entry shows one # per digit and carries the digit count as data, so 3 reads ### and
    // stores 3. A component with a count outside 1 to 6 finds no entry here and leaves the
    // picklist as it was.
    for (int digits = 1; digits <= 6; ++digits)
        m_sequenceFormatPicklist->addItem(QString(digits, QLatin1Char('#')), digits);
    layout->addWidget(m_sequenceFormatPicklist);
    layout->addWidget(label(page, "startingNumberLabel", tr("Starting At:")));
    m_startingNumberLineEdit = new QLineEdit(page);
    m_startingNumberLineEdit->setObjectName(QStringLiteral("startingNumberLineEdit"));
    // The number belongs to the sequence generator, not to the component, so it can't be typed
    // here. A click on the field opens the sequence editor through eventFilter, as the pencil
    // button does.
    m_startingNumberLineEdit->setReadOnly(true);
    m_startingNumberLineEdit->setFixedWidth(60);
    m_startingNumberLineEdit->setToolTip(
        tr("The number at which this sequence will start; click the pencil icon to change"));
    layout->addWidget(m_startingNumberLineEdit);
    m_sequenceEditorButton = makeIconToolButton(page, QStringLiteral("sequenceEditorButton"), QStringLiteral("pencil"),
                                                tr("Change the starting number for this sequence"));
    layout->addWidget(m_sequenceEditorButton);
    layout->addStretch();

    buildTimePage(m_captureTime, "captureTimePage", "captureTime", tr("Capture Time:"),
                  tr("Date and time format to apply to each image's Capture Time"),
                  tr("Specify the Capture Time format using yyyy, MM, etc."), tr("Get help on Capture Time format"));
    buildTimePage(m_currentTime, "currentTimePage", "currentTime", tr("Current Time:"),
                  tr("Date and time format to apply to the current time"),
                  tr("Specify the Current Time format using yyyy, MM, etc."), tr("Get help on Current Time format"));

    page = addPage("metadataPage");
    layout = pageLayout(page, "horizontalLayout_7");
    m_metadataPicklist = flatPicklist(page, "metadataPicklist", tr("Metadata field to use from each image"));
    for (int field : FileNamingSettings::metadataFields())
        m_metadataPicklist->addItem(MediaItemsModel::roleDisplayName(field), field);
    layout->addWidget(m_metadataPicklist);
    layout->addStretch();

    horizontalLayout->addStretch();
    auto* editButtons = new QWidget(this);
    editButtons->setObjectName(QStringLiteral("editButtons"));
    QHBoxLayout* buttons = pageLayout(editButtons, "horizontalLayout_5", 0);
    m_moveUpButton = makeIconToolButton(editButtons, QStringLiteral("moveUpButton"), QStringLiteral("move-up"),
                                        tr("Move up"));
    m_moveDownButton = makeIconToolButton(editButtons, QStringLiteral("moveDownButton"), QStringLiteral("move-down"),
                                          tr("Move down"));
    m_removeButton = makeIconToolButton(editButtons, QStringLiteral("removeButton"), QStringLiteral("trash-icon"),
                                        tr("Remove this component"));
    buttons->addWidget(m_moveUpButton);
    buttons->addWidget(m_moveDownButton);
    buttons->addWidget(m_removeButton);
    horizontalLayout->addWidget(editButtons);

    // addPage gives new pages the Ignored policy, and showPage changes that when it switches. Page
    // 0 is current from the start without a showPage call, so it gets its policy here; otherwise
    // its size hint would not count.
    m_componentTypeStack->widget(0)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_startingNumberLineEdit->installEventFilter(this);

    // The handlers below write to the settings, so they listen for edits rather than for any
    // change of value. QLineEdit emits textEdited for user input but not for setText, which lets
    // onRowChanged fill the fields without causing another write.
    connect(m_componentTypePicklist, &PicklistWidget::currentIndexEdited, this,
            &FileNamingComponent::onComponentTypePicklistEdited);
    connect(m_customTextPicklist, &PicklistWidget::currentIndexEdited, this,
            &FileNamingComponent::onCustomTextPicklistEdited);
    connect(m_customTextLineEdit, &QLineEdit::textEdited, this, &FileNamingComponent::onCustomTextEdited);
    connect(m_sequenceFormatPicklist, &PicklistWidget::currentIndexEdited, this,
            &FileNamingComponent::onSequenceFormatPicklistEdited);
    connect(m_sequenceEditorButton, &QToolButton::clicked, this, &FileNamingComponent::onSequenceEditorClicked);
    connect(m_captureTime.picklist, &PicklistWidget::currentIndexEdited, this,
            &FileNamingComponent::onCaptureTimeFormatPicklistEdited);
    connect(m_captureTime.customEdit, &QLineEdit::textEdited, this,
            &FileNamingComponent::onCaptureTimeFormatTextEdited);
    connect(m_currentTime.picklist, &PicklistWidget::currentIndexEdited, this,
            &FileNamingComponent::onCurrentTimeFormatPicklistEdited);
    connect(m_currentTime.customEdit, &QLineEdit::textEdited, this,
            &FileNamingComponent::onCurrentTimeFormatTextEdited);
    connect(m_captureTime.helpButton, &QToolButton::clicked, this, &FileNamingComponent::onTimeFormatHelpClicked);
    connect(m_currentTime.helpButton, &QToolButton::clicked, this, &FileNamingComponent::onTimeFormatHelpClicked);
    connect(m_metadataPicklist, &PicklistWidget::currentIndexEdited, this,
            &FileNamingComponent::onMetadataPicklistEdited);
    connect(m_moveUpButton, &QToolButton::clicked, this, &FileNamingComponent::onUpClicked);
    connect(m_moveDownButton, &QToolButton::clicked, this, &FileNamingComponent::onDownClicked);
    connect(m_removeButton, &QToolButton::clicked, this, &FileNamingComponent::onRemoveClicked);
    updateMoveButtons();
}

FileNamingComponent::~FileNamingComponent() = default;

// Appends the page to m_componentTypeStack, so the order of the calls sets the page indexes.
QWidget* FileNamingComponent::addPage(const char* name)
{
    auto* page = new QWidget(m_componentTypeStack);
    page->setObjectName(QLatin1String(name));
    // Only the page shown takes part in the stack's size.
    page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_componentTypeStack->addWidget(page);
    return page;
}

// The prefix names the controls: captureTime gives captureTimeLabel, captureTimeFormatPicklist
// and, through the capitalised form, customCaptureTimeTextEdit. The time argument receives the
// pointers, while the page owns the widgets.
void FileNamingComponent::buildTimePage(TimePage& time, const char* pageName, const char* prefix,
                                        const QString& text, const QString& picklistTip, const QString& editTip,
                                        const QString& helpTip)
{
    QWidget* page = addPage(pageName);
    const QString p = QLatin1String(prefix);
    const QString capitalised = p.left(1).toUpper() + p.mid(1);
    QHBoxLayout* layout = pageLayout(page, p == QLatin1String("captureTime") ? "horizontalLayout_6"
                                                                             : "horizontalLayout_8");
    auto* l = new QLabel(text, page);
    l->setObjectName(p + QStringLiteral("Label"));
    layout->addWidget(l);
    time.picklist = flatPicklist(page, "", picklistTip);
    time.picklist->setObjectName(p + QStringLiteral("FormatPicklist"));
    static const QRegularExpression placeholder(QStringLiteral("^%.*%$"));
    for (const auto& format : FileNamingSettings::dateTimeFormats()) {
        // A format between percent signs, such as %CUSTOM%, is a marker and not a pattern, so its
        // entry shows the description alone. For others the pattern is added: a pair of yyyy and
        // Year would read Year (yyyy). The two-argument arg fills both places in one pass, so
        // percent signs within the texts are not expanded again.
        const QString entry = placeholder.match(format.first).hasMatch()
                                  ? format.second
                                  : QStringLiteral("%1 (%2)").arg(format.second, format.first);
        // The raw format is the entry's data; loadTime looks an entry up by it and writeTime
        // stores it.
        time.picklist->addItem(entry, format.first);
    }
    layout->addWidget(time.picklist);
    time.customEdit = new QLineEdit(page);
    time.customEdit->setObjectName(QStringLiteral("custom%1TextEdit").arg(capitalised));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    time.customEdit->setSizePolicy(policy);
    time.customEdit->setToolTip(editTip);
    layout->addWidget(time.customEdit);
    time.helpButton = makeIconToolButton(page, p + QStringLiteral("HelpButton"), QStringLiteral("help"), helpTip);
    layout->addWidget(time.helpButton);
    layout->addStretch();
    // Runs after the entries exist, since the rule reads the current one to decide whether the
    // custom field and help button show.
    applyCustomFormatRule(time);
}

// Every connection from the old settings to this object is dropped first, including the one to
// destroyed. Setting the same object twice therefore doesn't make onRowInserted run twice and move
// the row by two.
void FileNamingComponent::setFileNamingSettings(FileNamingSettings* settings)
{
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings;
    if (!m_settings)
        return;
    connect(m_settings, &FileNamingSettings::rowInserted, this, &FileNamingComponent::onRowInserted);
    connect(m_settings, &FileNamingSettings::rowChanged, this, &FileNamingComponent::onRowChanged);
    connect(m_settings, &FileNamingSettings::rowRemoved, this, &FileNamingComponent::onRowRemoved);
    // A settings object that goes away takes the editor's target with it.
    connect(m_settings, &QObject::destroyed, this, [this] {
        // destroyed is emitted from the QObject destructor, when the FileNamingSettings part no
        // longer exists, so the handler clears the pointer without calling into the object.
        m_settings = nullptr;
        m_row = -1;
    });
}

void FileNamingComponent::setRow(int row)
{
    if (row < 0 || !m_settings || row >= m_settings->numComponents())
        return;
    // m_row must be set before the call to onRowChanged, which ignores any row other than the
    // current one.
    m_row = row;
    onRowChanged(row);
    updateMoveButtons();
}

// With -1 rowIsValid is false, so later edits in the controls write nothing until setRow succeeds
// again.
void FileNamingComponent::clearRow()
{
    m_row = -1;
}

// Hides the holder rather than the picklist inside it, because the holder's fixed width would
// otherwise leave an empty column. The remove button is not affected.
void FileNamingComponent::setTypeAndMoveControlsVisible(bool visible)
{
    m_componentTypePicklistHolder->setVisible(visible);
    m_moveUpButton->setVisible(visible);
    m_moveDownButton->setVisible(visible);
}

// Blocks the choice, not the display: a component that already asks for its text still shows the
// Ask page when loaded.
void FileNamingComponent::disablePrompt()
{
    m_askAction->setEnabled(false);
}

// Opens the sequence editor on a plain left click in the starting number field. The release must
// fall inside the field, so pressing there and dragging out before letting go does nothing.
// Returning false lets the field handle the event as usual.
bool FileNamingComponent::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_startingNumberLineEdit && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier &&
            m_startingNumberLineEdit->rect().contains(mouse->pos()))
            onSequenceEditorClicked();
    }
    return false;
}

bool FileNamingComponent::rowIsValid() const
{
    return m_settings && m_row >= 0 && m_row < m_settings->numComponents();
}

// Replaces the whole component, so callers must pass on the values they want to keep. Without a
// valid row the edit is dropped silently.
void FileNamingComponent::write(const QJsonObject& component)
{
    if (rowIsValid())
        m_settings->setComponent(m_row, component);
}

void FileNamingComponent::showPage(int index)
{
    if (index < 0 || index >= m_componentTypeStack->count())
        return;
    // The old page has to be set to Ignored before the switch and the new one to Preferred after
    // it, because both lines reach their page through currentWidget. In another order a large page
    // would go on counting towards the stack's size.
    m_componentTypeStack->currentWidget()->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_componentTypeStack->setCurrentIndex(index);
    m_componentTypeStack->currentWidget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The hosts lay the editor out again for the page's size.
    m_componentTypeStack->updateGeometry();
    updateGeometry();
}

// An insertion at or before the row pushes it on by one: with row 2, inserting at 2 gives 3, while
// inserting at 3 leaves 2. The buttons are updated in either case, since a new component at the
// end lets the former last row move down.
void FileNamingComponent::onRowInserted(int i)
{
    if (m_row >= 0 && m_row >= i)
        ++m_row;
    updateMoveButtons();
}

// With row 2, removing 0 gives 1. Removing the row itself leaves m_row as it is, so it then stands
// for the component that closed the gap, or for none if the last one went.
void FileNamingComponent::onRowRemoved(int i)
{
    if (m_row > i)
        --m_row;
    updateMoveButtons();
}

// Loads the controls from the component at the current row; signals for other rows are ignored.
// Both setRow and the settings' rowChanged signal lead here.
void FileNamingComponent::onRowChanged(int i)
{
    if (i != m_row || !rowIsValid())
        return;
    const QJsonObject component = m_settings->component(i);
    const int type = m_settings->componentType(component);
    const int entry = m_componentTypePicklist->findData(type);
    // A type that is not in the picklist keeps the entry and page shown before.
    if (entry >= 0) {
        m_componentTypePicklist->setCurrentIndex(entry);
        showPage(entry);
    }
    switch (type) {
    case FileNamingSettings::CustomTextComponent: {
        QString text, promptedText;
        bool prompt = false;
        FileNamingSettings::customTextValues(component, text, prompt, promptedText);
        setTextIfChanged(m_customTextLineEdit, text);
        m_customTextPicklist->setCurrentIndex(prompt ? 1 : 0);
        m_customTextStack->setCurrentIndex(prompt ? 1 : 0);
        // Loading typed text also moves the keyboard focus to its field, so the user can type
        // right after choosing this component type. In the Ask case the field is on the hidden
        // page and gets no focus.
        if (!prompt)
            m_customTextLineEdit->setFocus(Qt::OtherFocusReason);
        break;
    }
    case FileNamingSettings::SequenceComponent: {
        int digits = 1;
        QString id;
        FileNamingSettings::sequenceValues(component, digits, id);
        showData(m_sequenceFormatPicklist, digits);
        // The component holds the sequence's id and digit count; the starting number comes from
        // the generator. Without a generator the field shows a question mark and the pencil is
        // disabled.
        SequenceGenerator* generator = m_settings->sequenceGenerator();
        m_startingNumberLineEdit->setText(generator ? QString::number(generator->startingNumber(id))
                                                    : QStringLiteral("?"));
        m_sequenceEditorButton->setEnabled(generator != nullptr);
        break;
    }
    case FileNamingSettings::CaptureTimeComponent:
    case FileNamingSettings::CurrentTimeComponent: {
        QString format, customFormat;
        const bool capture = type == FileNamingSettings::CaptureTimeComponent;
        if (capture)
            FileNamingSettings::captureTimeValues(component, format, customFormat);
        else
            FileNamingSettings::currentTimeValues(component, format, customFormat);
        loadTime(capture ? m_captureTime : m_currentTime, format, customFormat);
        break;
    }
    case FileNamingSettings::MetadataComponent: {
        int field = 0;
        FileNamingSettings::metadataFieldValue(component, field);
        showData(m_metadataPicklist, field);
        break;
    }
    default:
        break;
    }
}

void FileNamingComponent::loadTime(const TimePage& page, const QString& format, const QString& customFormat)
{
    showData(page.picklist, format);
    setTextIfChanged(page.customEdit, customFormat);
    // Must follow showData, because the rule depends on the entry that is now current.
    applyCustomFormatRule(page);
}

void FileNamingComponent::applyCustomFormatRule(const TimePage& page)
{
    const bool custom = page.picklist->currentData().toString() == kCustomFormat;
    page.customEdit->setVisible(custom);
    page.helpButton->setVisible(custom);
}

// With three components, row 0 can move down, row 1 both ways and row 2 up. A single component, a
// row of -1 or missing settings disable both buttons.
void FileNamingComponent::updateMoveButtons()
{
    const int count = m_settings ? m_settings->numComponents() : 0;
    m_moveUpButton->setEnabled(m_row > 0 && m_row < count);
    m_moveDownButton->setEnabled(m_row >= 0 && m_row < count - 1);
}

// Moves by inserting a copy and removing the original. For A B C with row 2, inserting C at 1
// gives A C B C and onRowInserted raises m_row to 3; removing 3 leaves A C B. This needs
// rowInserted to be delivered before insertComponent returns.
void FileNamingComponent::onUpClicked()
{
    if (!rowIsValid() || m_row <= 0)
        return;
    const QJsonObject copy = m_settings->component(m_row);
    m_settings->insertComponent(m_row - 1, copy);
    // The insertion moved the original, and the row with it, one place on.
    m_settings->removeComponent(m_row);
}

void FileNamingComponent::onDownClicked()
{
    if (!rowIsValid() || m_row >= m_settings->numComponents() - 1)
        return;
    const int original = m_row;
    // The target is two places on because the original still occupies its own: for A B C with row
    // 0, inserting A at 2 gives A B A C, and removing 0 leaves B A C. An index of original + 1
    // would end in the old order. The insertion lies behind the row, so the original's index stays
    // valid.
    m_settings->insertComponent(original + 2, m_settings->component(original));
    m_settings->removeComponent(original);
}

void FileNamingComponent::onRemoveClicked()
{
    if (rowIsValid())
        m_settings->removeComponent(m_row);
}

// Starts the new type from its default component, so the values of the former type are not carried
// over. The page is not switched here; that happens in onRowChanged once the settings report the
// change.
void FileNamingComponent::onComponentTypePicklistEdited(int index)
{
    if (m_settings)
        write(FileNamingSettings::defaultComponent(m_componentTypePicklist->itemData(index).toInt()));
}

void FileNamingComponent::onCustomTextPicklistEdited(int index)
{
    m_customTextStack->setCurrentIndex(index == 1 ? 1 : 0);
    // The typed text is handed over even when Ask is chosen, so the field's content isn't dropped
    // by the switch itself.
    write(FileNamingSettings::customTextComponent(m_customTextLineEdit->text(), index == 1));
}

void FileNamingComponent::onCustomTextEdited(const QString& text)
{
    // The prompt flag is false because the field can be edited only while the typed text page is
    // showing.
    write(FileNamingSettings::customTextComponent(text, false));
}

void FileNamingComponent::onSequenceFormatPicklistEdited(int index)
{
    if (!rowIsValid())
        return;
    int digits = 1;
    QString id;
    // Reads the stored component first to keep its sequence id; the picklist supplies just the
    // digit count.
    FileNamingSettings::sequenceValues(m_settings->component(m_row), digits, id);
    write(FileNamingSettings::sequenceComponent(m_sequenceFormatPicklist->itemData(index).toInt(), id));
}

// Serves the pencil button and the click on the number field. The field stays clickable without a
// generator, so the check is needed here although the button is disabled then.
void FileNamingComponent::onSequenceEditorClicked()
{
    if (!rowIsValid() || !m_settings->sequenceGenerator())
        return;
    int digits = 1;
    QString id;
    FileNamingSettings::sequenceValues(m_settings->component(m_row), digits, id);
    SequenceGenerator* generator = m_settings->sequenceGenerator();
    SequenceEditor editor(generator, id, nullptr);
    // exec runs its own event loop, in which the row or the settings may go away, so the row is
    // checked again before anything is stored.
    if (editor.exec() != QDialog::Accepted || !rowIsValid())
        return;
    const QString newId = editor.sequenceId();
    const int number = editor.startingNumber();
    m_startingNumberLineEdit->setText(QString::number(number));
    // The generator is updated before the component is written, because onRowChanged reads the
    // starting number back from it. Written the other way round, the reload would show the number
    // from before the edit.
    generator->setStartingNumber(newId, number);
    generator->setAutoReset(newId, editor.autoReset());
    write(FileNamingSettings::sequenceComponent(digits, newId));
}

// Stores the chosen format together with the custom text, so a custom pattern is still passed on
// while a preset is selected. picked tells a choice in the picklist from typing in the custom
// field.
void FileNamingComponent::writeTime(bool capture, const TimePage& page, bool picked)
{
    const QString format = page.picklist->currentData().toString();
    const QString customFormat = page.customEdit->text();
    write(capture ? FileNamingSettings::captureTimeComponent(format, customFormat)
                  : FileNamingSettings::currentTimeComponent(format, customFormat));
    applyCustomFormatRule(page);
    // Selecting the text lets the first key replace the old pattern. This must not happen while
    // typing, or each key would overwrite the ones before it, hence the test of picked.
    if (picked && format == kCustomFormat) {
        page.customEdit->selectAll();
        page.customEdit->setFocus(Qt::OtherFocusReason);
    }
}

void FileNamingComponent::onCaptureTimeFormatPicklistEdited()
{
    writeTime(true, m_captureTime, true);
}

void FileNamingComponent::onCaptureTimeFormatTextEdited(const QString&)
{
    writeTime(true, m_captureTime, false);
}

void FileNamingComponent::onCurrentTimeFormatPicklistEdited()
{
    writeTime(false, m_currentTime, true);
}

void FileNamingComponent::onCurrentTimeFormatTextEdited(const QString&)
{
    writeTime(false, m_currentTime, false);
}

// Both time pages share this handler and open the same help address. If openUrl reports failure,
// the warning shows the address so that the user can open it by hand.
void FileNamingComponent::onTimeFormatHelpClicked()
{
    const QUrl address(HelpPageAddresses::captureTimeFormats());
    if (!QDesktopServices::openUrl(address))
        QMessageBox::warning(this, tr("Page Not Opened"),
                             tr("No browser opened the help page %1.").arg(address.toString()));
}

// The entry's data is the field number put there by the constructor, and that number is what the
// component stores, not the displayed name.
void FileNamingComponent::onMetadataPicklistEdited()
{
    write(FileNamingSettings::metadataComponent(m_metadataPicklist->currentData().toInt()));
}
