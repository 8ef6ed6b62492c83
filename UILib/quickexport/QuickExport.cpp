/*
 * Lets the user pick one or several export profiles and starts the export with them.
 * runQuickExport() filters the selected items, pauses the caller's other work, gets the options
 * from chooseOptions() and hands both to the exporter, with the resume tied to the end of the run.
 * chooseOptions() opens the dialog unless it was given a valid profile index. The dialog's rows
 * carry that same kind of index as a property, and fillProfileMenu() stores it in its menu
 * entries. Window geometry, the multiple mode and the checked profile names persist in the
 * settings between dialogs.
 */
#include "QuickExport.h"

#include "Analytics.h"
#include "ExportPreset.h"
#include "ExportPresetManager.h"
#include "Exporter.h"
#include "ImageSaveOptions.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "MediaItem.h"
#include "NativeSettings.h"
#include "Preset.h"
#include "PreferencesManager.h"
#include "WindowUtils.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

const char kGroup[] = "QuickExport";

} // namespace

QuickExport::QuickExport(int imageCount, ExportPresetManager* presets, PreferencesManager* preferences,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_imageCount(imageCount)
    , m_presets(presets)
    , m_preferences(preferences)
{
    setObjectName(QStringLiteral("QuickExport"));
    setWindowTitle(tr("Quick Export"));
    resize(650, 300);
    setMinimumSize(650, 300);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("QuickExport", true);
    outer->addWidget(holder);
    auto* layout = new QVBoxLayout(holder);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    layout->setSpacing(4);
    auto* hint = new QLabel(
        tr("To run an export, click the Export Profile name or press the corresponding 1-9 key on the keyboard."),
        holder);
    hint->setObjectName(QStringLiteral("label_7"));
    hint->setProperty("Information", true);
    layout->addWidget(hint);

    auto* scrollArea = new QScrollArea(holder);
    scrollArea->setObjectName(QStringLiteral("exportSpecScrollArea"));
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    auto* specHolder = new QWidget(scrollArea);
    specHolder->setObjectName(QStringLiteral("exportSpecHolder"));
    auto* specLayout = new QVBoxLayout(specHolder);
    specLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    specLayout->setSpacing(8);
    const QMargins margins = specLayout->contentsMargins();
    specLayout->setContentsMargins(20, margins.top(), 40, 12);
    auto* table = new QWidget(specHolder);
    table->setObjectName(QStringLiteral("exportSpecTable"));
    // Kept as a member because onPreferences() empties and refills this grid while the dialog is
    // open.
    m_grid = new QGridLayout(table);
    m_grid->setObjectName(QStringLiteral("exportSpecGrid"));
    m_grid->setSpacing(4);
    m_grid->setContentsMargins(0, 0, 0, 0);
    specLayout->addWidget(table);
    specLayout->addStretch(1);
    scrollArea->setWidget(specHolder);
    layout->addWidget(scrollArea);

    auto* link = new QWidget(holder);
    link->setObjectName(QStringLiteral("widget"));
    auto* linkLayout = new QHBoxLayout(link);
    linkLayout->setObjectName(QStringLiteral("horizontalLayout"));
    linkLayout->setSpacing(0);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    linkLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* customize = new QLabel(tr("Customize Export Profiles at:"), link);
    customize->setObjectName(QStringLiteral("label"));
    customize->setProperty("Information", true);
    linkLayout->addWidget(customize);
    auto* preferencesButton = new QToolButton(link);
    preferencesButton->setObjectName(QStringLiteral("preferencesButton"));
    preferencesButton->setText(tr("Preferences > Export"));
    preferencesButton->setAutoRaise(true);
    preferencesButton->setProperty("Link", true);
    preferencesButton->setProperty("Information", true);
    linkLayout->addWidget(preferencesButton);
    // The link leads nowhere without the window's preferences.
    link->setVisible(m_preferences != nullptr);
    layout->addWidget(link);

    auto* buttonHolder = new QWidget(holder);
    buttonHolder->setObjectName(QStringLiteral("buttonHolder"));
    auto* bottom = new QHBoxLayout(buttonHolder);
    bottom->setObjectName(QStringLiteral("horizontalLayout_12"));
    bottom->setSpacing(8);
    bottom->setContentsMargins(0, 0, 0, 0);
    auto* zero = new QToolButton(buttonHolder);
    zero->setObjectName(QStringLiteral("selectMultipleButton"));
    zero->setText(QStringLiteral("0"));
    zero->setAutoRaise(true);
    zero->setProperty("ShortcutKey", true);
    zero->setShortcut(QKeySequence(Qt::Key_0));
    m_selectMultiple = new QCheckBox(tr("Select Multiple"), buttonHolder);
    m_selectMultiple->setObjectName(QStringLiteral("selectMultipleCheckBox"));
    m_selectMultiple->setToolTip(tr("When checked, choose multiple Export Profiles to run on the selected images"));
    m_countLabel = new QLabel(buttonHolder);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    auto* cancel = new LvPushButton(tr("Cancel"), buttonHolder);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    // Without this, Cancel would become the button that Enter presses while it has the focus.
    cancel->setAutoDefault(false);
    m_exportButton = new LvPushButton(tr("Export"), buttonHolder);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_exportButton->setFlat(true);
    m_exportButton->setDefault(true);
    bottom->addWidget(zero);
    bottom->addWidget(m_selectMultiple);
    bottom->addStretch(1);
    bottom->addWidget(m_countLabel);
    bottom->addWidget(cancel);
    bottom->addWidget(m_exportButton);
    layout->addWidget(buttonHolder);
    m_exportButton->hide();

    connect(preferencesButton, &QToolButton::clicked, this, &QuickExport::onPreferences);
    // click() acts like a user's click and emits clicked, so the 0 key also reaches
    // onSelectMultipleClicked(). Calling setChecked() here would change the box but leave the rows
    // as they were.
    connect(zero, &QToolButton::clicked, m_selectMultiple, &QCheckBox::click);
    connect(m_selectMultiple, &QCheckBox::clicked, this, &QuickExport::onSelectMultipleClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_exportButton, &QPushButton::clicked, this, &QuickExport::onExportClicked);

    // The rows must exist before the saved state is applied: sizeHint() measures them, and the
    // multiple mode and the remembered names act on their check boxes.
    buildRows();
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    if (settings.contains(QStringLiteral("geometry")))
        restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    else
        resize(sizeHint());
    if (settings.value(QStringLiteral("selectMultiple"), false).toBool()) {
        m_selectMultiple->setChecked(true);
        // setChecked() emits toggled but not clicked, so the slot has to be called by hand to show
        // the boxes and the Export button.
        onSelectMultipleClicked(true);
    }
    m_rememberedNames = settings.value(QStringLiteral("selectedPresetNames")).toStringList();
    checkRemembered();
    // Needed even after checkRemembered(), which triggers an update only if it changes a box.
    updateCount();
}

// Saves the state however the dialog was closed, Cancel included. The check boxes are still alive
// here, since QWidget deletes its children after this body has run.
QuickExport::~QuickExport()
{
    NativeSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("selectMultiple"), m_selectMultiple->isChecked());
    m_rememberedNames.clear();
    // Checked boxes are stored even while the multiple mode is off and they are hidden, so they
    // come back when it is next switched on.
    for (QCheckBox* box : qAsConst(m_checkBoxes))
        if (box->isChecked())
            m_rememberedNames << box->property("presetName").toString();
    settings.setValue(QStringLiteral("selectedPresetNames"), m_rememberedNames);
}

// Profiles are matched by name, because their indexes can shift when the list changes; profiles
// that share a name are checked together. Boxes are never unchecked here, and a disabled one is
// skipped, so an invalid profile drops out of the names saved next.
void QuickExport::checkRemembered()
{
    for (QCheckBox* box : qAsConst(m_checkBoxes))
        if (box->isEnabled() && m_rememberedNames.contains(box->property("presetName").toString()))
            box->setChecked(true);
}

void QuickExport::clearRows()
{
    // The pointers go before the grid is emptied, so no later loop reaches a box from the old
    // rows.
    m_checkBoxes.clear();
    clearLayout(m_grid);
}

void QuickExport::onPreferences()
{
    if (!m_preferences)
        return;
    setEnabled(false);
    // The code below counts on this call returning only once the user is done there, as the rows
    // are rebuilt straight after it.
    m_preferences->showPreferences(QStringLiteral("Export"));
    // Must come before checkRemembered(): a child of a disabled dialog reports itself as disabled,
    // so no box would be checked again.
    setEnabled(true);
    // Profiles may have been added, removed, reordered or renamed there.
    m_rememberedNames.clear();
    // The names have to be collected before clearRows(), because they are read from the boxes
    // themselves. A profile renamed in the preferences no longer matches and loses its check.
    for (QCheckBox* box : qAsConst(m_checkBoxes))
        if (box->isChecked())
            m_rememberedNames << box->property("presetName").toString();
    clearRows();
    buildRows();
    // buildRows() creates the boxes hidden, so the multiple mode has to show them again.
    if (m_selectMultiple->isChecked())
        onSelectMultipleClicked(true);
    checkRemembered();
    updateCount();
}

// Fills the grid with a title row and then three grid rows per profile: divider, name line and the
// names of its parts, one column per type. Profile j uses rows 3j + 1 to 3j + 3, so the second one
// takes 4, 5 and 6. A position that yields no export preset is skipped but still counts in j,
// which leaves its grid rows empty and its number key unused.
void QuickExport::buildRows()
{
    m_checkBoxes.clear();
    if (!m_presets)
        return;
    const QList<ExportPresetType> types = ExportPreset::types();
    for (int i = 0; i < types.size(); ++i)
        m_grid->addWidget(new QLabel(ExportPreset::typeTitle(types.at(i)), this), 0, i);
    const QList<QUuid> order = m_presets->presetOrder();
    for (int j = 0; j < order.size(); ++j) {
        auto* profile = qobject_cast<ExportPreset*>(m_presets->findPreset(order.at(j)));
        if (!profile)
            continue;
        // The manager's own index, which the validity check and the export need. It is separate
        // from j, the position shown to the user, which sets the number key and the grid rows.
        const int index = m_presets->indexOf(profile);
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setProperty("HorizontalDivider", true);
        m_grid->addWidget(divider, 3 * j + 1, 0, 1, types.size());
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* number = new QToolButton(this);
        number->setAutoRaise(true);
        number->setProperty("ShortcutKey", true);
        // Single digits reach nine profiles, from Key_1 for j = 0 to Key_9 for j = 8. Later rows
        // get a button without text or shortcut and are picked by name.
        if (j < 9) {
            number->setText(QString::number(j + 1));
            number->setShortcut(QKeySequence(Qt::Key_1 + j));
        }
        auto* check = new QCheckBox(this);
        check->setProperty("presetName", profile->presetName());
        check->hide();
        // toggled also fires when code changes the box, so the count follows onSelect() and
        // checkRemembered() as well as the mouse.
        connect(check, &QCheckBox::toggled, this, &QuickExport::updateCount);
        auto* name = new QToolButton(this);
        name->setAutoRaise(true);
        name->setProperty("Link", true);
        QString text = profile->presetName();
        // A single ampersand would be taken as a mnemonic, so "A & B" is set as "A && B". The
        // presetName property above keeps the plain name for matching.
        name->setText(text.replace(QLatin1Char('&'), QStringLiteral("&&")));
        const bool valid = m_presets->isPresetValid(index);
        // Number, box and name carry the same two properties, so onSelect() need not know which
        // button was pressed. Disabling them for an invalid profile also turns off its number key.
        for (QWidget* w : std::initializer_list<QWidget*>{number, check, name}) {
            w->setProperty("index", index);
            w->setProperty("ShortcutIndex", j);
            w->setEnabled(valid);
        }
        connect(number, &QToolButton::clicked, this, &QuickExport::onSelect);
        connect(name, &QToolButton::clicked, this, &QuickExport::onSelect);
        row->addWidget(number);
        row->addWidget(check);
        row->addWidget(name);
        row->addStretch(1);
        m_grid->addLayout(row, 3 * j + 2, 0, 1, types.size());
        for (int t = 0; t < types.size(); ++t) {
            PresetManager* parts = m_presets->partManager(types.at(t));
            const Preset* part = parts ? parts->findPreset(profile->presetUuid(types.at(t))) : nullptr;
            // A part that cannot be found is labelled in place, so the user sees which column
            // makes the profile unusable.
            auto* label = new QLabel(part ? part->presetName() : tr("missing"), this);
            label->setProperty(part ? "DataField" : "Information", true);
            label->setToolTip(part ? part->presetDescription() : tr("Correct the missing preset in Preferences > Export"));
            m_grid->addWidget(label, 3 * j + 3, t);
        }
        m_checkBoxes.append(check);
    }
}

// Serves the number and name buttons of the rows and finds the profile from the sender's
// properties. In multiple mode it flips the box of that row and the dialog stays open; otherwise
// the one profile becomes the selection and the dialog is accepted at once.
void QuickExport::onSelect()
{
    QObject* from = sender();
    if (!from)
        return;
    if (m_selectMultiple->isChecked()) {
        const int row = from->property("ShortcutIndex").toInt();
        for (QCheckBox* box : qAsConst(m_checkBoxes))
            if (box->property("ShortcutIndex").toInt() == row)
                box->toggle();
        return;
    }
    m_selected = {from->property("index").toInt()};
    accept();
}

// Changes visibility only. Hidden boxes keep their checks, which a single choice ignores and which
// reappear when the mode is switched on again.
void QuickExport::onSelectMultipleClicked(bool checked)
{
    for (QCheckBox* box : qAsConst(m_checkBoxes))
        box->setVisible(checked);
    m_exportButton->setVisible(checked);
    updateCount();
}

void QuickExport::onExportClicked()
{
    // Rebuilt on each press in the order of the rows, so the options list later follows the
    // displayed order. If it stays empty, the warning appears and the dialog remains open.
    m_selected.clear();
    for (QCheckBox* box : qAsConst(m_checkBoxes))
        if (box->isChecked() && box->isEnabled())
            m_selected.append(box->property("index").toInt());
    if (!m_selected.isEmpty()) {
        accept();
        return;
    }
    LvMessageBox::warning(this, tr("None Selected"), tr("Select at least one Export Profile by checking its checkbox."),
                          QMessageBox::Ok);
}

// Three images with two checked profiles read "3 Selected Images / Exporting 6 Images"; the second
// half appears in multiple mode only.
QString QuickExport::countText() const
{
    QString text = m_imageCount == 1 ? tr("1 Selected Image") : tr("%1 Selected Images").arg(m_imageCount);
    if (m_selectMultiple->isChecked()) {
        int checked = 0;
        for (QCheckBox* box : m_checkBoxes)
            checked += box->isChecked() ? 1 : 0;
        text += QStringLiteral(" / ");
        // Widening to qint64 before multiplying keeps a large selection times several profiles
        // from overflowing int.
        text += checked == 1 && m_imageCount == 1 ? tr("Exporting 1 Image")
                                                  : tr("Exporting %1 Images").arg(qint64(m_imageCount) * checked);
    }
    return text;
}

void QuickExport::updateCount()
{
    m_countLabel->setText(countText());
}

void QuickExport::runQuickExport(QAbstractItemModel* model, const QModelIndexList& indexes, Exporter* exporter,
                                 ExportPresetManager* presets, PreferencesManager* preferences, QWidget* parent,
                                 int profile, const std::function<void()>& pause,
                                 const std::function<void()>& resume)
{
    if (!model || !exporter || !presets || indexes.isEmpty())
        return;
    QList<MediaItemPtr> items;
    int dropped = 0;
    for (const QModelIndex& index : indexes) {
        const MediaItemPtr item = model->data(index, kMediaItemRole).value<MediaItemPtr>();
        // Null items and items the exporter cannot use are counted together for the warning below.
        if (item && Exporter::isUsable(item))
            items.append(item);
        else
            ++dropped;
    }
    // This exit and the warning come before pause(), so nothing has to be resumed here.
    if (items.isEmpty()) {
        exporter->reportNothingToExport();
        return;
    }
    if (dropped > 0)
        LvMessageBox::warning(nullptr, tr("Invalid Files"),
                              tr("%1 of the selected images are invalid and cannot be exported; they have been "
                                 "removed from the list.")
                                  .arg(dropped),
                              QMessageBox::Ok);
    if (pause)
        pause();
    // An empty list stands for a cancelled dialog, an incomplete profile or options that failed
    // validation; these end the same way.
    const QList<ImageSaveOptions> optionsList = chooseOptions(items.size(), presets, preferences, parent, profile);
    if (optionsList.isEmpty()) {
        // Nothing runs: what was paused for the export goes on.
        if (resume)
            resume();
        return;
    }
    Analytics::track(QStringLiteral("Export"), QStringLiteral("Quick Export"));
    // The run's end, whatever it wrote, lets what was paused go on, once;
    // the watch is set first, as a run with nothing to render ends at once.
    const auto resumed = std::make_shared<bool>(false);
    const auto resumeOnce = [resume, resumed] {
        if (resume && !*resumed) {
            *resumed = true;
            resume();
        }
    };
    exporter->callAtNextFinish(parent ? static_cast<QObject*>(parent) : exporter, resumeOnce);
    // An export that plans or starts nothing leaves nothing to wait for.
    if (!exporter->exportWithOptionsList(items, optionsList))
        resumeOnce();
}

// Returns one options record per chosen profile, or an empty list when nothing may run. presets
// must not be null; runQuickExport() checks that beforehand.
QList<ImageSaveOptions> QuickExport::chooseOptions(int imageCount, ExportPresetManager* presets,
                                                   PreferencesManager* preferences, QWidget* parent, int profile)
{
    QList<int> chosen;
    // An index outside the list, such as -1, opens the dialog instead of failing.
    if (profile >= 0 && profile < presets->presets().size()) {
        chosen = {profile};
    } else {
        // The dialog lives only in this branch, so its destructor has saved its state before the
        // options are built.
        QuickExport dialog(imageCount, presets, preferences, parent);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        chosen = dialog.selectedPresetIndexes();
    }
    QList<ImageSaveOptions> optionsList;
    // One bad profile refuses the whole run: the returns inside the loop discard the options
    // gathered so far, so no partial set is exported.
    for (const int index : qAsConst(chosen)) {
        // value() yields a null pointer for an index out of range, which the check below turns
        // into a refusal with an empty name.
        const Preset* preset = presets->presets().value(index);
        const QString name = preset ? preset->presetName() : QString();
        // A missing part would leave the record at its defaults (all
        // metadata, no resize, the original's type): refused, not run.
        if (!preset || !presets->isPresetValid(index)) {
            LvMessageBox::warning(parent, tr("Incomplete Export Profile"),
                                  tr("The export profile \"%1\" uses a preset that no longer exists. Correct it in "
                                     "Preferences > Export.")
                                      .arg(name),
                                  QMessageBox::Ok);
            return {};
        }
        ImageSaveOptions options;
        presets->fillExportFileSettings(index, options);
        // The profile name goes in as a prefix, so a message can tell which of several profiles is
        // at fault.
        if (!options.validate(name + QStringLiteral(": "), parent))
            return {};
        optionsList.append(options);
    }
    return optionsList;
}

// Rebuilds the menu from scratch, so it can be called again whenever the profiles change. Without
// presets it stays empty, with no customize entry either. What an entry does is left to
// connectEntry, which can read the profile index from the entry's data.
void QuickExport::fillProfileMenu(QMenu* menu, ExportPresetManager* presets, bool enabled,
                                  const std::function<void(QAction* entry)>& connectEntry,
                                  const std::function<void()>& customize)
{
    if (!menu)
        return;
    menu->clear();
    if (!presets)
        return;
    for (const QUuid& id : presets->presetOrder()) {
        Preset* preset = presets->findPreset(id);
        if (!preset)
            continue;
        const int number = presets->indexOf(preset);
        // An ampersand in a name shows as itself, not as a mnemonic.
        QString text = preset->presetName();
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = menu->addAction(text);
        entry->setData(number);
        // An invalid profile stays listed but greyed out, even when the caller enables the rest.
        entry->setEnabled(enabled && presets->isPresetValid(number));
        if (connectEntry)
            connectEntry(entry);
    }
    menu->addSeparator();
    QAction* more = menu->addAction(tr("Customize Export..."));
    // customize is captured by copy because the reference may be gone by the time the entry is
    // triggered. With the action as context, the connection ends when the next clear() deletes it.
    connect(more, &QAction::triggered, more, [customize] {
        if (customize)
            customize();
    });
}
