/*
 * Asks what to do with an incoming file whose place is already taken, and turns the pressed button
 * into a FileConflictDisposition. askDisposition() builds the widgets on first use, fills in the
 * two paths, connects the buttons and blocks in exec(). A click goes through answer(), which
 * stores the choice in a member and ends the loop; askDisposition() then reads that member and the
 * check box. Since reject() is empty, accept() is the way out that the buttons use.
 */
#include "FileConflictDispositionView.h"

#include "LvPushButton.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Looks the text up in the "FileConflict" translation context, not in the class's own context that
// tr() uses; without a translation the English text comes back.
QString formText(const char* text)
{
    return QCoreApplication::translate("FileConflict", text);
}

} // namespace

FileConflictDispositionView::FileConflictDispositionView(const QFileInfo& incomingFile, const QFileInfo& existingFile,
                                                         bool sameFile)
    : QDialog(nullptr)
    , incoming(incomingFile)
    , existing(existingFile)
    , sameFileForm(sameFile)
{
    // A title bar without a close button: only the buttons answer.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint);
}

// Frees just the struct of pointers; the widgets in it belong to the dialog as their parent and go
// with it. ui is still null if the question was never asked, which delete accepts.
FileConflictDispositionView::~FileConflictDispositionView()
{
    delete ui;
}

// QDialog sends both Escape and a close event here. With nothing done the dialog stays visible,
// and QDialog then ignores the close event; calling the base version would end exec() without an
// answer.
void FileConflictDispositionView::reject()
{
}

// Must run before anything touches ui. It makes no connections and leaves %1 in the label, both of
// which askDisposition() deals with.
void FileConflictDispositionView::buildForm()
{
    ui = new Form;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FileConflict"));
    resize(500, 229);
    setMinimumSize(500, 0);
    setWindowTitle(formText("File Conflict"));

    auto* verticalLayout_3 = new QVBoxLayout(this);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("FileConflict", true);
    auto* verticalLayout_4 = new QVBoxLayout(holder);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(8);
    verticalLayout_4->setContentsMargins(12, 12, 12, 12);

    ui->infoLabel = new QLabel(holder);
    ui->infoLabel->setObjectName(QStringLiteral("infoLabel"));
    ui->infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui->infoLabel->setText(formText("There is already a file named %1. What do you want to do?"));
    verticalLayout_4->addWidget(ui->infoLabel);
    verticalLayout_4->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));

    auto* gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(4);
    gridLayout->setVerticalSpacing(6);
    const QMargins margins = gridLayout->contentsMargins();
    gridLayout->setContentsMargins(margins.left(), 0, margins.right(), margins.bottom());
    auto* label_3 = new QLabel(formText("Incoming File:"), holder);
    label_3->setObjectName(QStringLiteral("label_3"));
    gridLayout->addWidget(label_3, 0, 0);
    ui->incomingFile = new QLineEdit(holder);
    ui->incomingFile->setObjectName(QStringLiteral("incomingFile"));
    ui->incomingFile->setReadOnly(true);
    gridLayout->addWidget(ui->incomingFile, 0, 1);
    auto* label_4 = new QLabel(formText("Existing File:"), holder);
    label_4->setObjectName(QStringLiteral("label_4"));
    gridLayout->addWidget(label_4, 1, 0);
    ui->existingFile = new QLineEdit(holder);
    ui->existingFile->setObjectName(QStringLiteral("existingFile"));
    ui->existingFile->setReadOnly(true);
    gridLayout->addWidget(ui->existingFile, 1, 1);
    verticalLayout_4->addLayout(gridLayout);
    verticalLayout_4->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));

    auto* horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(8);
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui->applyToAllCheckBox = new QCheckBox(formText("Do this for all conflicts"), holder);
    ui->applyToAllCheckBox->setObjectName(QStringLiteral("applyToAllCheckBox"));
    horizontalLayout_3->addWidget(ui->applyToAllCheckBox);
    verticalLayout_4->addLayout(horizontalLayout_3);

    auto* buttonHolder = new QWidget(holder);
    buttonHolder->setObjectName(QStringLiteral("buttonHolder"));
    auto* horizontalLayout_18 = new QHBoxLayout(buttonHolder);
    horizontalLayout_18->setObjectName(QStringLiteral("horizontalLayout_18"));
    horizontalLayout_18->setSpacing(8);
    horizontalLayout_18->setContentsMargins(0, 0, 0, 0);
    // Auto-default is switched off so that moving the focus between buttons does not change which
    // one Return presses.
    const auto button = [buttonHolder](const char* name, const char* text, const char* toolTip) {
        auto* b = new LvPushButton(formText(text), buttonHolder);
        b->setObjectName(QLatin1String(name));
        b->setFlat(true);
        b->setAutoDefault(false);
        b->setToolTip(formText(toolTip));
        return b;
    };
    ui->stopButton = button("stopButton", "Stop", "Cancel the entire process and do nothing");
    horizontalLayout_18->addWidget(ui->stopButton);
    // The stretch keeps Stop alone at the left, away from the three buttons that concern this one
    // file.
    horizontalLayout_18->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ui->keepBothButton =
        button("keepBothButton", "Keep Both", "Give the incoming file a unique name at the destination");
    horizontalLayout_18->addWidget(ui->keepBothButton);
    ui->replaceButton =
        button("replaceButton", "Replace", "Delete the existing file and put the incoming file in its place");
    horizontalLayout_18->addWidget(ui->replaceButton);
    ui->skipButton = button("skipButton", "Skip", "Do nothing with the incoming file");
    horizontalLayout_18->addWidget(ui->skipButton);
    // Return answers Keep Both, the choice that loses neither file, unless askDisposition() moves
    // the default to Skip.
    ui->keepBothButton->setDefault(true);
    verticalLayout_4->addWidget(buttonHolder);
    verticalLayout_3->addWidget(holder);
}

// The value has to be stored before accept(), because that ends exec() and askDisposition() reads
// it next.
void FileConflictDispositionView::answer(int value)
{
    disposition = value;
    accept();
}

// Call it once per object: every call connects the buttons again, and the label keeps the file
// name put in by the first.
FileConflictDisposition FileConflictDispositionView::askDisposition()
{
    if (!ui)
        buildForm();
    QString info = ui->infoLabel->text();
    // Compares the paths as text, with links unresolved: "/a/x.jpg" and a link "/b/x.jpg" to it
    // count as two files and keep all four buttons.
    if (sameFileForm && incoming.absoluteFilePath() == existing.absoluteFilePath()) {
        info = tr("The incoming and existing files are the same. What do you want to do?");
        ui->keepBothButton->hide();
        ui->replaceButton->hide();
        // Return answers with the focused button, Skip.
        ui->keepBothButton->setDefault(false);
        ui->skipButton->setDefault(true);
        ui->skipButton->setFocus();
    }
    // For an existing "/pics/a.jpg" the label reads "There is already a file named a.jpg." and so
    // on. The same-file text has no %1, and arg() would log a warning on it, hence the test.
    ui->infoLabel->setText(info.contains(QLatin1String("%1")) ? info.arg(existing.fileName()) : info);
    ui->incomingFile->setText(incoming.absoluteFilePath());
    ui->existingFile->setText(existing.absoluteFilePath());
    connect(ui->stopButton, &QPushButton::clicked, this, [this] { answer(FileConflictDisposition::Stop); });
    connect(ui->keepBothButton, &QPushButton::clicked, this, [this] { answer(FileConflictDisposition::KeepBoth); });
    connect(ui->replaceButton, &QPushButton::clicked, this, [this] { answer(FileConflictDisposition::Replace); });
    connect(ui->skipButton, &QPushButton::clicked, this, [this] { answer(FileConflictDisposition::Skip); });
    // Done after the texts are set and buttons hidden, so the height fits what is really shown;
    // the minimum width of 500 still holds.
    resize(minimumSizeHint());
    setWindowTitle(tr("Resolve File Conflict"));

    FileConflictDisposition result;
    if (exec() == QDialog::Accepted) {
        result.option = disposition;
        result.applyToAll = ui->applyToAllCheckBox->isChecked();
    } else {
        // Reached if exec() ends other than through accept(). The file is then skipped and the
        // check box is not consulted, so the answer is not spread to later conflicts by it.
        result.option = FileConflictDisposition::Skip;
    }
    return result;
}
