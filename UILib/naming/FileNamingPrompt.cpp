/*
 * Collects the missing parts of a destination path and a file name, and stores them in the
 * settings objects it was given. prompt() is the entry: it empties old answers, settles the base
 * folder and then builds the dialog if there are blanks left. The constructor turns templates into
 * rows through promptRow, which tags an input field with the index of its component. accept()
 * checks the fields and lets writeBack use row position and tag to find the component an answer
 * belongs to. The chooser and runner hooks are process-wide, and the folder and window geometry
 * are kept between runs.
 */
#include "FileNamingPrompt.h"

#include <algorithm>

#include "DestinationSettings.h"
#include "FileNamingSettings.h"
#include "FileTypes.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "NativeSettings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const char kGroup[] = "FileNamingPrompt";
const char kPromptedPathKey[] = "PromptedDestinationPath";

// The static is created on first use and returned by reference, so the setter can replace it and
// prompt() can test it. An empty function converts to false and selects the default;
// dialogRunner() below works the same way.
FileNamingPrompt::FolderChooser& folderChooser()
{
    static FileNamingPrompt::FolderChooser chooser;
    return chooser;
}

FileNamingPrompt::DialogRunner& dialogRunner()
{
    static FileNamingPrompt::DialogRunner runner;
    return runner;
}

// first() must not be called on an empty list, so the home folder stands in when the platform
// reports no location.
QString firstStandardFolder(int location)
{
    const QStringList folders = QStandardPaths::standardLocations(QStandardPaths::StandardLocation(location));
    return folders.isEmpty() ? QDir::homePath() : folders.first();
}

} // namespace

void FileNamingPrompt::setFolderChooser(FolderChooser chooser)
{
    folderChooser() = std::move(chooser);
}

void FileNamingPrompt::setDialogRunner(DialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

bool FileNamingPrompt::prompt(const ImageMediaItem& item, bool promptFileNaming, FileNamingSettings* fileNaming,
                              DestinationSettings* destination, int fileFormat, QWidget* parent)
{
    if (!fileNaming || !destination)
        return false;
    // Old answers go first, so that the needsPrompting() calls below see this run's blanks. They
    // are gone even if the user cancels afterwards.
    fileNaming->clearPromptedText();
    destination->clearPromptedValues();
    if (destination->baseLocation() == DestinationSettings::DestinationPromptedLocation) {
        QSettings settings;
        settings.beginGroup(QLatin1String(kGroup));
        const QString start =
            settings.value(QLatin1String(kPromptedPathKey), firstStandardFolder(destination->standardLocation()))
                .toString();
        const QString caption = tr("Browse For Folder");
        const QString folder = folderChooser()
                                   ? folderChooser()(parent, caption, start)
                                   : QFileDialog::getExistingDirectory(parent, caption, start,
                                                                       QFileDialog::ShowDirsOnly);
        // The folder dialog returns an empty string on cancel; nothing has been stored by then.
        if (folder.isEmpty())
            return false;
        settings.setValue(QLatin1String(kPromptedPathKey), folder);
        // Stored with forward slashes and a closing slash: on Windows, a pick of D:\Photos becomes
        // D:/Photos/.
        destination->setPromptedDestinationPath(QDir::fromNativeSeparators(folder) + QLatin1Char('/'));
    }
    // promptFileNaming switches off the file name's blanks only; blanks in the destination are
    // asked for regardless.
    const bool needed = (promptFileNaming && fileNaming->needsPrompting()) || destination->needsPrompting();
    if (!needed)
        return true;
    FileNamingPrompt dialog(item, promptFileNaming, fileNaming, destination, fileFormat, parent);
    // Anything but QDialog::Accepted counts as cancel, from a custom runner too. Nothing is read
    // back from the dialog, since accept() writes the answers into the settings.
    const int result = dialogRunner() ? dialogRunner()(dialog) : dialog.exec();
    return result == QDialog::Accepted;
}

// Keeps its own deep copy of the item but only plain pointers to the two settings objects, which
// therefore have to outlive the dialog. Both must be non-null, which prompt() checks before it
// gets here.
FileNamingPrompt::FileNamingPrompt(const ImageMediaItem& item, bool promptFileNaming, FileNamingSettings* fileNaming,
                                   DestinationSettings* destination, int fileFormat, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_item(std::dynamic_pointer_cast<ImageMediaItem>(item.deepCopy()))
    , m_promptFileNaming(promptFileNaming)
    , m_fileNaming(fileNaming)
    , m_destination(destination)
    , m_fileFormat(fileFormat)
{
    setObjectName(QStringLiteral("FileNamingPrompt"));
    setWindowTitle(tr("Specify Naming Components"));
    setMinimumSize(550, 250);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("FileNamingPrompt", true);
    outer->addWidget(holder);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setSpacing(8);
    auto* heading = new QLabel(tr("Specify Naming Components"), holder);
    heading->setProperty("Section", true);
    holderLayout->addWidget(heading);

    auto* scrollArea = new QScrollArea(holder);
    scrollArea->setObjectName(QStringLiteral("promptScrollArea"));
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    m_settingsHolder = new QWidget(scrollArea);
    m_settingsHolder->setObjectName(QStringLiteral("settingsHolder"));
    auto* settingsLayout = new QVBoxLayout(m_settingsHolder);
    settingsLayout->setSpacing(8);
    settingsLayout->setContentsMargins(20, settingsLayout->contentsMargins().top(), 40, 12);
    scrollArea->setWidget(m_settingsHolder);
    // The sections sit on the dialog's own background.
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns background filling on for the widget it receives.
    m_settingsHolder->setAutoFillBackground(false);
    holderLayout->addWidget(scrollArea);

    // Created ahead of the file naming holder because fields() lists children in creation order:
    // this is what puts the destination's fields first.
    m_destinationHolder = new QWidget(m_settingsHolder);
    m_destinationHolder->setObjectName(QStringLiteral("destinationHolder"));
    auto* destinationLayout = new QVBoxLayout(m_destinationHolder);
    destinationLayout->setSpacing(8);
    destinationLayout->setContentsMargins(0, 0, 0, 0);
    auto* destinationTitle = new QLabel(tr("Destination"), m_destinationHolder);
    destinationTitle->setProperty("Section", true);
    auto* basePathLabel = new QLabel(m_destinationHolder);
    basePathLabel->setObjectName(QStringLiteral("basePathLabel"));
    auto* destinationPrompts = new QWidget(m_destinationHolder);
    destinationPrompts->setObjectName(QStringLiteral("destinationPrompts"));
    m_destinationPromptLayout = new QVBoxLayout(destinationPrompts);
    m_destinationPromptLayout->setSpacing(4);
    m_destinationPromptLayout->setContentsMargins(0, 0, 0, 0);
    destinationLayout->addWidget(destinationTitle);
    destinationLayout->addWidget(basePathLabel);
    destinationLayout->addWidget(destinationPrompts);
    settingsLayout->addWidget(m_destinationHolder);

    m_fileNamingHolder = new QWidget(m_settingsHolder);
    m_fileNamingHolder->setObjectName(QStringLiteral("fileNamingHolder"));
    auto* namingLayout = new QVBoxLayout(m_fileNamingHolder);
    namingLayout->setSpacing(8);
    namingLayout->setContentsMargins(0, 0, 0, 0);
    auto* namingTitle = new QLabel(tr("File Naming"), m_fileNamingHolder);
    namingTitle->setProperty("Section", true);
    auto* namingPrompts = new QWidget(m_fileNamingHolder);
    namingPrompts->setObjectName(QStringLiteral("fileNamingPrompts"));
    m_fileNamingPromptLayout = new QVBoxLayout(namingPrompts);
    m_fileNamingPromptLayout->setSpacing(4);
    m_fileNamingPromptLayout->setContentsMargins(0, 0, 0, 0);
    namingLayout->addWidget(namingTitle);
    namingLayout->addWidget(namingPrompts);
    settingsLayout->addWidget(m_fileNamingHolder);
    settingsLayout->addStretch(1);

    auto* buttonHolder = new QWidget(holder);
    buttonHolder->setObjectName(QStringLiteral("buttonHolder"));
    auto* buttons = new QHBoxLayout(buttonHolder);
    buttons->setSpacing(8);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(tr("Fill in the blanks to complete the naming template"), buttonHolder);
    hint->setProperty("Information", true);
    buttons->addWidget(hint);
    buttons->addStretch(1);
    auto* cancelButton = new LvPushButton(tr("Cancel"), buttonHolder);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setFlat(true);
    cancelButton->setAutoDefault(false);
    auto* okButton = new LvPushButton(tr("OK"), buttonHolder);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setFlat(true);
    okButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);
    holderLayout->addWidget(buttonHolder);

    if (m_destination->needsPrompting()) {
        switch (m_destination->baseLocation()) {
        case DestinationSettings::DestinationOriginalLocation:
            basePathLabel->setText(tr("Same folder"));
            basePathLabel->setProperty("Information", true);
            // The property was set after creation, and style sheet rules that select on it are
            // applied again only by repolishing.
            basePathLabel->style()->unpolish(basePathLabel);
            basePathLabel->style()->polish(basePathLabel);
            break;
        case DestinationSettings::DestinationStandardLocation:
            basePathLabel->setText(QDir::toNativeSeparators(firstStandardFolder(m_destination->standardLocation())));
            break;
        case DestinationSettings::DestinationOtherLocation: {
            QString path = m_destination->destinationPath();
            // The first subfolder row starts with a separator of its own, so the closing slash is
            // dropped: D:/Out/ is shown as D:\Out on Windows.
            if (path.endsWith(QLatin1Char('/')))
                path.chop(1);
            basePathLabel->setText(QDir::toNativeSeparators(path));
            break;
        }
        default:
            basePathLabel->setText(QDir::toNativeSeparators(m_destination->promptedDestinationPath()));
            break;
        }
        const QList<FileNamingSettings*>& levels = m_destination->subdirectories();
        // Levels without blanks get a row too, so row i stays subdirectory i, which writeBack
        // depends on. The indent grows by 20 pixels a level: 20, 40, 60.
        for (int i = 0; i < levels.size(); ++i) {
            QWidget* row = promptRow(*levels.at(i), true);
            row->layout()->setContentsMargins(20 * (i + 1), 0, 0, 0);
            m_destinationPromptLayout->addWidget(row);
        }
    } else {
        // accept() reads this hidden state to decide whether there is anything to write back.
        m_destinationHolder->hide();
    }
    if (m_promptFileNaming && m_fileNaming->needsPrompting())
        m_fileNamingPromptLayout->addWidget(promptRow(*m_fileNaming, false));
    else
        m_fileNamingHolder->hide();
    const QList<QLineEdit*> edits = fields();
    if (!edits.isEmpty())
        edits.first()->setFocus();

    connect(okButton, &LvPushButton::clicked, this, &FileNamingPrompt::accept);
    connect(cancelButton, &LvPushButton::clicked, this, &FileNamingPrompt::reject);
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    const QByteArray geometry = settings.value(QStringLiteral("geometry")).toByteArray();
    // restoreGeometry returns false for data it cannot use, and the dialog then takes its size
    // hint, at least 550 by 250.
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        resize(sizeHint().expandedTo(QSize(550, 250)));
}

FileNamingPrompt::~FileNamingPrompt()
{
    NativeSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
}

// Searches the whole tree under m_settingsHolder, so any line edit added there would be checked by
// accept() as an answer.
QList<QLineEdit*> FileNamingPrompt::fields() const
{
    return m_settingsHolder->findChildren<QLineEdit*>();
}

// Shows a template as a line of text with gaps. Neighbouring fixed parts are gathered in pending
// and become one label: the components A, B, a prompted text and C give label AB, a field, and
// label C, with the extension added if it is the file name.
QWidget* FileNamingPrompt::promptRow(FileNamingSettings& settings, bool subfolder)
{
    auto* row = new QWidget(m_settingsHolder);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (subfolder)
        layout->addWidget(new QLabel(QString(QDir::separator()), row));
    const QString name = m_item->fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Splits at the last dot: a.b.jpg gives a.b here and jpg as extension below; a name without a
    // dot is all base.
    const QString base = dot < 0 ? name : name.left(dot);
    QString pending;
    for (int i = 0; i < settings.numComponents(); ++i) {
        const QJsonObject component = settings.component(i);
        QString text;
        bool prompted = false;
        QString answer;
        if (settings.componentType(component) == FileNamingSettings::CustomTextComponent)
            FileNamingSettings::customTextValues(component, text, prompted, answer);
        // prompted can turn true only for custom text, so other component types are shown as the
        // text they yield for the item.
        if (!prompted) {
            pending += settings.componentText(component, base, *m_item, true);
            continue;
        }
        if (!pending.isEmpty()) {
            layout->addWidget(new QLabel(pending, row));
            pending.clear();
        }
        auto* field = new QLineEdit(row);
        field->setFixedWidth(150);
        // Holds the position in the template, not the count of fields: for fixed, prompted, fixed,
        // prompted the tags are 1 and 3.
        field->setProperty("componentIndex", i);
        layout->addWidget(field);
    }
    // Folders get no extension. A nonzero file format decides it for the file name, else the
    // item's own is used; convertExtension is applied to either.
    if (!subfolder) {
        const QString extension = m_fileFormat != 0 ? fileFormatExtension(m_fileFormat)
                                                    : (dot < 0 ? QString() : name.mid(dot + 1));
        pending += QLatin1Char('.') + settings.convertExtension(extension);
    }
    if (!pending.isEmpty())
        layout->addWidget(new QLabel(pending, row));
    layout->addStretch(1);
    return row;
}

// Checks all fields before writing any, so a refused answer leaves the settings as they were. The
// dialog stays open on the first field that fails.
void FileNamingPrompt::accept()
{
    const QStringList invalid = FileNamingSettings::illegalCharacters();
    for (QLineEdit* field : fields()) {
        const QString text = field->text();
        QString refusal;
        QString title;
        // Comes before the dots-and-blanks test, which an empty text would meet as well, because
        // all_of is true for an empty range.
        if (text.isEmpty()) {
            title = tr("Blank Custom Text Component");
            refusal = QStringLiteral("A Custom Text component is blank. It must contain at least one character.");
        } else if (FileNamingSettings::containsIllegalCharacters(text)
                   || std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c == 0x7f; })) {
            title = tr("Invalid Characters");
            refusal = tr("Names cannot contain any of the following characters: %1")
                          .arg(invalid.join(QLatin1Char(' ')));
        } else if (std::all_of(text.begin(), text.end(), [](QChar c) { return c == '.' || c.isSpace(); })) {
            // A subfolder answered "." or ".." would leave the destination.
            title = tr("Invalid Name");
            // Catches three dots or a lone blank too, while .a passes.
            refusal = tr("A name cannot consist of dots and blanks only.");
        }
        if (!refusal.isEmpty()) {
            LogToConsole(QStringLiteral("%1: %2").arg(title, refusal));
            LvMessageBox::warning(this, title, refusal, QMessageBox::Ok);
            field->setFocus();
            return;
        }
    }
    // isHidden() is true only for a holder hidden explicitly, so this also works when a runner
    // calls accept() without showing the dialog.
    if (!m_destinationHolder->isHidden())
        writeBack(m_destinationPromptLayout, m_destination->subdirectories());
    if (!m_fileNamingHolder->isHidden())
        writeBack(m_fileNamingPromptLayout, {m_fileNaming});
    QDialog::accept();
}

// Pairs row i with template i and stops at the shorter of the two.
void FileNamingPrompt::writeBack(QBoxLayout* rows, const QList<FileNamingSettings*>& templates)
{
    for (int i = 0; i < rows->count() && i < templates.size(); ++i) {
        QWidget* row = rows->itemAt(i)->widget();
        if (!row)
            continue;
        FileNamingSettings* settings = templates.at(i);
        for (QLineEdit* field : row->findChildren<QLineEdit*>()) {
            const int index = field->property("componentIndex").toInt();
            // A template changed meanwhile: no write to a component it no
            // longer has.
            if (index < 0 || index >= settings->numComponents())
                continue;
            QString text;
            bool prompted = false;
            QString answer;
            // Text and prompt flag are read back from the component and kept, so only the answer
            // changes and the next run asks again.
            FileNamingSettings::customTextValues(settings->component(index), text, prompted, answer);
            settings->setComponent(index, FileNamingSettings::customTextComponent(text, prompted, field->text()));
        }
    }
}
