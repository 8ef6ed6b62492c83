/*
 * Lets the user choose a numbering sequence, its starting number and its reset flag in a dialog.
 * The constructor fills the picklist from the generator; after that selectedId() turns the current
 * entry into an id, and the slot for picklist edits uses it to load the matching values or to open
 * the field for a new id. OK and Cancel only close the dialog, leaving the values in its fields
 * for the getters.
 */
#include "SequenceEditor.h"

#include "LvPushButton.h"
#include "PicklistWidget.h"
#include "SequenceGenerator.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <climits>

// The generator is not owned and may be null: the picklist then offers just the default and new
// entries, and the fields fall back to 1 and unchecked. Otherwise it must outlive the dialog,
// which reads it again when an entry is picked.
SequenceEditor::SequenceEditor(SequenceGenerator* generator, const QString& sequenceId, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_sequenceGenerator(generator)
{
    setObjectName(QStringLiteral("SequenceEditor"));
    setWindowTitle(tr("Sequence Editor"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    verticalLayout->addWidget(holder);
    auto* verticalLayout_2 = new QVBoxLayout(holder);
    verticalLayout_2->setSpacing(8);

    auto* widgetHolder = new QWidget(holder);
    widgetHolder->setObjectName(QStringLiteral("widgetHolder"));
    widgetHolder->setProperty("PanelContents", true);
    auto* grid = new QGridLayout(widgetHolder);
    grid->setSpacing(8);
    grid->setContentsMargins(12, 12, 12, 12);
    auto* sequenceIdLabel = new QLabel(tr("Sequence ID:"), widgetHolder);
    sequenceIdLabel->setObjectName(QStringLiteral("sequenceIdLabel"));
    m_sequenceIdPicklist = new PicklistWidget(widgetHolder);
    m_sequenceIdPicklist->setObjectName(QStringLiteral("sequenceIdPicklist"));
    m_sequenceIdPicklist->setProperty("flat", true);
    m_sequenceIdLineEdit = new QLineEdit(widgetHolder);
    m_sequenceIdLineEdit->setObjectName(QStringLiteral("sequenceIdLineEdit"));
    m_sequenceIdLineEdit->setMinimumWidth(60);
    grid->addWidget(sequenceIdLabel, 0, 0);
    grid->addWidget(m_sequenceIdPicklist, 0, 1);
    grid->addWidget(m_sequenceIdLineEdit, 0, 2);
    auto* sequenceLabel = new QLabel(tr("Starting At:"), widgetHolder);
    sequenceLabel->setObjectName(QStringLiteral("sequenceLabel"));
    m_startingNumberLineEdit = new QLineEdit(widgetHolder);
    m_startingNumberLineEdit->setObjectName(QStringLiteral("startingNumberLineEdit"));
    m_startingNumberLineEdit->setFixedWidth(60);
    grid->addWidget(sequenceLabel, 1, 0);
    grid->addWidget(m_startingNumberLineEdit, 1, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    m_autoResetCheckBox = new QCheckBox(tr("Reset Each Run"), widgetHolder);
    m_autoResetCheckBox->setObjectName(QStringLiteral("autoResetCheckBox"));
    m_autoResetCheckBox->setToolTip(tr("When checked, the sequence will reset back to the starting number at the end "
                                       "of each run; when unchecked, the sequence continues from where it left off"));
    grid->addWidget(m_autoResetCheckBox, 2, 1, 1, 2);
    verticalLayout_2->addWidget(widgetHolder);
    verticalLayout_2->addStretch();

    auto* buttonHolder = new QWidget(holder);
    buttonHolder->setObjectName(QStringLiteral("buttonHolder"));
    auto* horizontalLayout_12 = new QHBoxLayout(buttonHolder);
    horizontalLayout_12->setSpacing(8);
    horizontalLayout_12->setContentsMargins(0, 0, 0, 0);
    auto* resetAllButton = new LvPushButton(tr("Reset All"), buttonHolder);
    resetAllButton->setObjectName(QStringLiteral("resetAllButton"));
    auto* cancelButton = new LvPushButton(tr("Cancel"), buttonHolder);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto* okButton = new LvPushButton(tr("OK"), buttonHolder);
    okButton->setObjectName(QStringLiteral("okButton"));
    for (LvPushButton* button : {resetAllButton, cancelButton, okButton}) {
        button->setFlat(true);
        button->setAutoDefault(false);
    }
    // With auto-default off on all three buttons, Enter goes to OK even when another button has
    // the focus.
    okButton->setDefault(true);
    horizontalLayout_12->addWidget(resetAllButton);
    horizontalLayout_12->addStretch();
    horizontalLayout_12->addWidget(cancelButton);
    horizontalLayout_12->addWidget(okButton);
    verticalLayout_2->addWidget(buttonHolder);
    setTabOrder(m_sequenceIdPicklist, m_sequenceIdLineEdit);
    setTabOrder(m_sequenceIdLineEdit, m_startingNumberLineEdit);
    setTabOrder(m_startingNumberLineEdit, cancelButton);
    setTabOrder(cancelButton, okButton);

    // Item data tells the kinds of entry apart: an int marks the two fixed entries, a string is a
    // sequence id.
    m_sequenceIdPicklist->addItem(tr("Default"), int(DefaultEntry));
    m_sequenceIdPicklist->addSeparator();
    const QHash<QString, int> sequences = generator ? generator->sequences() : QHash<QString, int>();
    // The empty id is the default sequence, which already has its own entry, so it is left out
    // here.
    for (auto it = sequences.cbegin(); it != sequences.cend(); ++it)
        if (!it.key().isEmpty())
            m_sequenceIdPicklist->addItem(it.key(), it.key());
    if (!sequences.isEmpty())
        m_sequenceIdPicklist->addSeparator();
    m_sequenceIdPicklist->addItem(tr("New Sequence..."), int(NewEntry));

    int initial = m_sequenceIdPicklist->findData(int(DefaultEntry));
    if (!sequenceId.isEmpty()) {
        initial = m_sequenceIdPicklist->findData(sequenceId);
        if (initial < 0)
            initial = m_sequenceIdPicklist->findData(int(NewEntry));
    }
    m_sequenceIdPicklist->setCurrentIndex(initial);
    // Called by hand before the connection is made, so the initial entry decides whether the id
    // field shows and where the focus goes. The current index has to be set first, because the
    // slot reads the picklist and not its argument.
    onSequenceIdPicklistEdited(initial);
    connect(m_sequenceIdPicklist, &PicklistWidget::currentIndexEdited, this,
            &SequenceEditor::onSequenceIdPicklistEdited);
    // The range is the non-negative half of int, which toInt() in startingNumber() can read
    // without overflow.
    m_startingNumberLineEdit->setValidator(new QIntValidator(0, INT_MAX, m_startingNumberLineEdit));
    // For an unlisted id the slot has just filled in 1 and unchecked; this puts the generator's
    // own values for that id in their place.
    showValues(sequenceId);

    connect(resetAllButton, &QPushButton::clicked, this, &SequenceEditor::resetAll);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    resize(350, 150);
}

QString SequenceEditor::sequenceId() const
{
    // An id from the list wins; the typed text counts only for the new entry and is returned as it
    // stands, without trimming.
    QString id;
    return selectedId(id) ? id : m_sequenceIdLineEdit->text();
}

int SequenceEditor::startingNumber() const
{
    return m_startingNumberLineEdit->text().toInt();
}

bool SequenceEditor::autoReset() const
{
    return m_autoResetCheckBox->isChecked();
}

bool SequenceEditor::selectedId(QString& id) const
{
    const QVariant data = m_sequenceIdPicklist->currentData();
    // The type is checked before the value, so a sequence whose name is "-2" is still read as an
    // id and not as the NewEntry marker.
    if (data.type() == QVariant::String) {
        id = data.toString();
        return true;
    }
    id.clear();
    return data.toInt() != NewEntry;
}

void SequenceEditor::showValues(const QString& id)
{
    const int number = m_sequenceGenerator ? m_sequenceGenerator->startingNumber(id) : 1;
    m_startingNumberLineEdit->setText(QString::number(number));
    m_autoResetCheckBox->setChecked(m_sequenceGenerator && m_sequenceGenerator->isAutoReset(id));
}

void SequenceEditor::onSequenceIdPicklistEdited(int)
{
    QString id;
    if (!selectedId(id)) {
        m_startingNumberLineEdit->setText(QStringLiteral("1"));
        m_autoResetCheckBox->setChecked(false);
        m_sequenceIdLineEdit->show();
        m_sequenceIdLineEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_sequenceIdLineEdit->hide();
    showValues(id);
    m_startingNumberLineEdit->setFocus(Qt::OtherFocusReason);
}

void SequenceEditor::resetAll()
{
    // Works on the generator at once, so Cancel does not undo it. Sequences that reset after each
    // run are passed over: with A at 5 unchecked and B at 10 checked, A goes to 1 and B stays at
    // 10.
    if (m_sequenceGenerator) {
        const QList<QString> ids = m_sequenceGenerator->sequences().keys();
        for (const QString& id : ids)
            if (!m_sequenceGenerator->isAutoReset(id))
                m_sequenceGenerator->setStartingNumber(id, 1);
    }
    QString id;
    // Reloads the fields, which drops pending edits to the number and check box; an id being typed
    // for a new sequence stays.
    if (selectedId(id)) {
        showValues(id);
    } else {
        m_startingNumberLineEdit->setText(QStringLiteral("1"));
        m_autoResetCheckBox->setChecked(false);
    }
}
