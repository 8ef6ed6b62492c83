/*
 * Builds the dialog that turns a typed list of file names into a smart-collection query. The
 * constructor lays out two line edits, a message label and two buttons, then routes each text
 * change to updateOk(), which decides whether OK is enabled and what the label says. The static
 * helpers do the text work without the widgets, so they can be called without a dialog.
 * getFileListCollection() ties it together: it runs the dialog modally, then passes the name
 * through uniqueName() and the list through splitFileList() and queryFor(). The check while typing
 * and the final query both use splitFileList(), so they agree on what counts as a file name.
 */
#include "FileListSmartCollectionDialog.h"

#include "FileTypes.h"
#include "LvPushButton.h"
#include "MediaItemPropertyID.h"
#include "SVDString.h"
#include "SearchValue.h"
#include "WindowUtils.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// The parent owns the widget; the name must be plain Latin-1, as it is read byte by byte.
QWidget* holderWidget(const char* objectName, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(objectName));
    return widget;
}

// Constructing the layout with the holder also installs it there, so the holder must not have a
// layout yet. The margins are zeroed because a new layout would otherwise take the style's own and
// indent the rows.
QHBoxLayout* rowLayout(QWidget* holder, const char* objectName)
{
    auto* row = new QHBoxLayout(holder);
    row->setObjectName(QLatin1String(objectName));
    row->setSpacing(8);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

}  // namespace

// A frameless window shows no title bar, so the section label carries the heading and the dialog
// is left through its buttons or the keyboard.
FileListSmartCollectionDialog::FileListSmartCollectionDialog(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FileListSmartCollectionDialog"));
    setWindowTitle(tr("Smart Collection From File List"));
    resize(350, 178);
    setMinimumSize(350, 150);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* holder = holderWidget("holder", this);
    holder->setProperty("FileListSmartCollectionDialog", true);
    outer->addWidget(holder);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    holderLayout->setSpacing(8);

    auto* section = new QLabel(tr("Create Collection From File List"), holder);
    section->setObjectName(QStringLiteral("label_2"));
    section->setProperty("Section", true);
    holderLayout->addWidget(section);

    QWidget* contents = holderWidget("widget", holder);
    contents->setProperty("PanelContents", true);
    holderLayout->addWidget(contents);
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    contentsLayout->setSpacing(4);
    contentsLayout->setContentsMargins(8, 8, 8, 8);
    // This spacer and its twin below the message take equal shares of spare height, which keeps
    // the rows centred when the dialog grows.
    contentsLayout->addSpacerItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    QWidget* nameHolder = holderWidget("lineEditHolder", contents);
    QHBoxLayout* nameRow = rowLayout(nameHolder, "horizontalLayout");
    auto* nameLabel = new QLabel(tr("Collection Name:"), nameHolder);
    nameLabel->setObjectName(QStringLiteral("label"));
    nameRow->addWidget(nameLabel);
    m_name = new QLineEdit(tr("Specified Files"), nameHolder);
    m_name->setObjectName(QStringLiteral("nameLineEdit"));
    nameRow->addWidget(m_name);
    contentsLayout->addWidget(nameHolder);

    QWidget* listHolder = holderWidget("fileListHolder", contents);
    QHBoxLayout* listRow = rowLayout(listHolder, "horizontalLayout_2");
    auto* listLabel = new QLabel(tr("File List:"), listHolder);
    listLabel->setObjectName(QStringLiteral("label_3"));
    listRow->addWidget(listLabel);
    m_fileList = new QLineEdit(listHolder);
    m_fileList->setObjectName(QStringLiteral("fileListLineEdit"));
    listRow->addWidget(m_fileList);
    contentsLayout->addWidget(listHolder);

    m_information = new QLabel(tr("Enter a list of filenames to group into a collection"), contents);
    m_information->setObjectName(QStringLiteral("label_4"));
    m_information->setProperty("Information", true);
    m_information->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The hint and the name problems are longer than the narrowest dialog.
    m_information->setWordWrap(true);
    contentsLayout->addWidget(m_information);
    contentsLayout->addSpacerItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    QWidget* buttons = holderWidget("buttonHolder", holder);
    QHBoxLayout* buttonRow = rowLayout(buttons, "horizontalLayout_12");
    buttonRow->addStretch(1);
    auto* cancel = new LvPushButton(tr("Cancel"), buttons);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    // An auto-default button becomes the default one while it has focus; switched off, Enter stays
    // with OK.
    cancel->setAutoDefault(false);
    buttonRow->addWidget(cancel);
    m_ok = new LvPushButton(tr("OK"), buttons);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setFlat(true);
    m_ok->setDefault(true);
    buttonRow->addWidget(m_ok);
    holderLayout->addWidget(buttons);

    // Both edits feed the same check, since OK depends on the two texts together.
    connect(m_fileList, &QLineEdit::textChanged, this, &FileListSmartCollectionDialog::updateOk);
    connect(m_name, &QLineEdit::textChanged, this, &FileListSmartCollectionDialog::updateOk);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The preset name was set before the connections existed, so the first state has to be worked
    // out by hand: the list is still empty, and OK starts disabled.
    updateOk();
    m_fileList->setFocus();
}

QString FileListSmartCollectionDialog::information() const
{
    return m_information->text();
}

// Only a name problem replaces the hint. With a good name and no files the hint stays, and the
// disabled OK is the sole sign that something is missing.
void FileListSmartCollectionDialog::updateOk()
{
    // A list of separators alone names no file, and a bad name no collection.
    const QString problem = nameProblem(m_name->text().trimmed());
    const bool hasFiles = !splitFileList(m_fileList->text()).isEmpty();
    m_ok->setEnabled(problem.isEmpty() && hasFiles);
    m_information->setText(!problem.isEmpty() ? problem
                                              : tr("Enter a list of filenames to group into a collection"));
}

// Expects a trimmed name: a name of blanks would pass the empty test here, and updateOk() trims
// first for that reason. The first problem found is the one reported.
QString FileListSmartCollectionDialog::nameProblem(const QString& name)
{
    if (name.isEmpty())
        return tr("You must specify a collection name");
    if (name.contains(QRegularExpression(QStringLiteral("[|;]"))))
        return tr("A collection name cannot contain | or ;");
    return QString();
}

// Works by rewriting each separator to a single comma and cutting there. With jpg among the
// supported extensions, "a.jpg b.jpg; c d" becomes "a.jpg b.jpg,c d", then "a.jpg,b.jpg,c d", and
// yields three names. The blank in "c d" survives because no extension stands before it.
QStringList FileListSmartCollectionDialog::splitFileList(const QString& text)
{
    QString list = text;
    list.replace(QRegularExpression(QStringLiteral("[,;:]+")), QStringLiteral(","));
    // Must follow the step above, which leaves only commas to look behind. Separators split by
    // blanks, as in "a, ; b", leave "a,,b" here, and the empty part is dropped by the split.
    list.replace(QRegularExpression(QStringLiteral(",\\s+")), QStringLiteral(","));
    // Static, so the pattern is built once, from the extensions supported at the first call.
    static const QRegularExpression extensionEnd(QStringLiteral("(\\.%1)\\s+").arg(supportedExtensionsRegExp()),
                                                 QRegularExpression::CaseInsensitiveOption);
    // The captured extension is put back and only the white space after it turns into a comma.
    list.replace(extensionEnd, QStringLiteral("\\1,"));
    QStringList names = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Blanks alone name no file.
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString& n) { return n.trimmed().isEmpty(); }),
                names.end());
    return names;
}

// Letter case is ignored in both modes. "IMG_1.jpg" matches that one name, while "IMG_1" also
// finds "IMG_1.png" and "IMG_10.jpg". An empty list gives a query without terms.
MediaItemsQuery FileListSmartCollectionDialog::queryFor(const QStringList& names, const QString& name)
{
    QList<MediaItemsQuery::Term> terms;
    for (const QString& file : names) {
        const StringMatchMode mode = file.contains(QLatin1Char('.')) ? StringMatchMode::Equal : StringMatchMode::Contains;
        MediaItemsQuery::Term term;
        term.property = MPR_FileName;
        term.value = SearchValue(std::make_unique<SVDString>(file, mode, Qt::CaseInsensitive));
        terms.append(term);
    }
    return MediaItemsQuery(terms, 0, name);
}

// The number is added to the original name on every try, so suffixes don't pile up: "Trip" with
// "trip" and "Trip (1)" taken gives "Trip (2)". A free name comes back unchanged.
QString FileListSmartCollectionDialog::uniqueName(const QString& name, const QSet<QString>& existingNames)
{
    QSet<QString> taken;
    for (const QString& existing : existingNames)
        taken.insert(existing.toLower());
    QString unique = name;
    for (int n = 1; taken.contains(unique.toLower()); ++n)
        unique = QStringLiteral("%1 (%2)").arg(name).arg(n);
    return unique;
}

// Both name and query are overwritten even when the user cancels, so callers must look at the
// result before using them.
bool FileListSmartCollectionDialog::getFileListCollection(const QSet<QString>& existingNames, QString& name,
                                                          MediaItemsQuery& query, QWidget* parent)
{
    FileListSmartCollectionDialog dialog(parent);
    const QSize size = dialog.sizeHint();
    // Puts the middle of the bottom edge at the cursor: for a hint of 400 by 180 and a cursor at
    // (1000, 500), the corner is (800, 320) before it is constrained.
    const QPoint topLeft = QCursor::pos() - QPoint(size.width() / 2, size.height());
    dialog.move(constrainToAvailableGeometry(QRect(topLeft, size), &dialog).topLeft());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    name = uniqueName(dialog.m_name->text().trimmed(), existingNames);
    query = queryFor(splitFileList(dialog.m_fileList->text()), name);
    return accepted;
}
