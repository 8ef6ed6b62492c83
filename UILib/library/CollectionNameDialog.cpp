/*
 * Asks for a collection name in a frameless box at the mouse pointer, optionally with a check box
 * for adding the selected images. getCollectionName runs the whole exchange: it fills in the
 * caller's values, places the box, waits for the answer and writes the values back. One rule,
 * isAcceptableName, governs both the OK button while typing and the final result.
 */
#include "CollectionNameDialog.h"

#include "LvPushButton.h"
#include "WindowUtils.h"

#include <QCheckBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 350;
constexpr int kHeight = 150;
// 25 pixels less than kHeight, for the box with the check box row hidden.
constexpr int kHeightWithoutCheckBox = 125;

QWidget* holderWidget(QWidget* parent, const char* name)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// A frameless window has no title bar, so the title is repeated as a label inside.
CollectionNameDialog::CollectionNameDialog(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CollectionNameDialog"));
    setWindowTitle(tr("New Collection"));
    setFixedSize(kWidth, kHeight);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    QWidget* holder = holderWidget(this, "holder");
    // Dynamic properties such as this one can be matched by style sheet selectors.
    holder->setProperty("CollectionNameDialog", true);
    verticalLayout->addWidget(holder);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setSpacing(8);

    auto* title = new QLabel(tr("New Collection"), holder);
    title->setObjectName(QStringLiteral("label_2"));
    title->setProperty("Section", true);
    holderLayout->addWidget(title);

    QWidget* contents = holderWidget(holder, "widget");
    contents->setProperty("PanelContents", true);
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setSpacing(0);
    contentsLayout->setContentsMargins(8, 8, 8, 8);
    contentsLayout->addStretch();
    QWidget* lineEditHolder = holderWidget(contents, "lineEditHolder");
    auto* lineLayout = new QHBoxLayout(lineEditHolder);
    lineLayout->setSpacing(8);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("Collection Name:"), lineEditHolder);
    label->setObjectName(QStringLiteral("label"));
    lineLayout->addWidget(label);
    name_ = new QLineEdit(lineEditHolder);
    name_->setObjectName(QStringLiteral("nameLineEdit"));
    lineLayout->addWidget(name_);
    contentsLayout->addWidget(lineEditHolder);
    // The check box has its own holder so that hiding it removes the row's margin as well.
    checkBoxHolder_ = holderWidget(contents, "checkBoxHolder");
    auto* checkLayout = new QHBoxLayout(checkBoxHolder_);
    checkLayout->setSpacing(8);
    checkLayout->setContentsMargins(0, 4, 0, 0);
    includeSelected_ = new QCheckBox(tr("Add selected images to collection"), checkBoxHolder_);
    includeSelected_->setObjectName(QStringLiteral("includeSelectedCheckBox"));
    checkLayout->addWidget(includeSelected_);
    checkLayout->addStretch();
    contentsLayout->addWidget(checkBoxHolder_);
    contentsLayout->addStretch();
    holderLayout->addWidget(contents);

    QWidget* buttonHolder = holderWidget(holder, "buttonHolder");
    auto* buttons = new QHBoxLayout(buttonHolder);
    buttons->setObjectName(QStringLiteral("horizontalLayout_12"));
    buttons->setSpacing(8);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    auto* cancel = new LvPushButton(tr("Cancel"), buttonHolder);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    // An auto-default button becomes the default when it has focus. With that off, Enter goes to
    // OK even from Cancel.
    cancel->setAutoDefault(false);
    auto* ok = new LvPushButton(tr("OK"), buttonHolder);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setFlat(true);
    // Enter clicks the default button only while it is enabled, so an unacceptable name cannot be
    // confirmed that way.
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    holderLayout->addWidget(buttonHolder);
    ok_ = ok;

    setTabOrder(name_, includeSelected_);
    setTabOrder(includeSelected_, cancel);
    setTabOrder(cancel, ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(name_, &QLineEdit::textChanged, this, &CollectionNameDialog::updateOkButton);
    // No textChanged has been sent yet; this call disables OK for the empty field.
    updateOkButton();
    name_->setFocus();
}

void CollectionNameDialog::setName(const QString& name)
{
    name_->setText(name);
    // With the text selected, typing replaces the suggested name.
    name_->selectAll();
}

// Trimmed in the same way as in isAcceptableName, so the name handed out is the one that was
// judged.
QString CollectionNameDialog::name() const
{
    return name_->text().trimmed();
}

void CollectionNameDialog::setIncludeSelected(bool include)
{
    includeSelected_->setChecked(include);
}

bool CollectionNameDialog::includeSelected() const
{
    return includeSelected_->isChecked();
}

// Visibility and height change together; the dialog has a fixed size and would not shrink by
// itself.
void CollectionNameDialog::setIncludeSelectedVisible(bool visible)
{
    checkBoxHolder_->setVisible(visible);
    setFixedHeight(visible ? kHeight : kHeightWithoutCheckBox);
}

// Judges the trimmed text: " Trips " passes, while "   ", "..", "a/b" and "a|b" do not. Separators
// are refused anywhere in the name, the dots only as the whole name.
bool CollectionNameDialog::isAcceptableName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        return false;
    for (QChar separator : { QLatin1Char('/'), QLatin1Char('|'), QLatin1Char(';'), QLatin1Char('>') }) {
        if (trimmed.contains(separator))
            return false;
    }
    return true;
}

void CollectionNameDialog::updateOkButton()
{
    ok_->setEnabled(isAcceptableName(name_->text()));
}

// Centres the box over the pointer with its lower edge at the pointer's height. A pointer at (500,
// 400) and a size of 350 by 150 give a top left corner of (325, 250), which is then fitted to the
// available area.
QPoint CollectionNameDialog::placement(const QPoint& pointer, const QSize& size, const QRect& available)
{
    const QRect wanted(pointer.x() - size.width() / 2, pointer.y() - size.height(), size.width(), size.height());
    return constrainToAvailableGeometry(wanted, available).topLeft();
}

// A null includeSelected hides the check box. name is overwritten with the trimmed text even after
// Cancel, so callers must go by the return value.
bool CollectionNameDialog::getCollectionName(QWidget* parent, QString& name, bool* includeSelected)
{
    CollectionNameDialog dialog(parent);
    dialog.setName(name);
    // Done before the box is placed, because hiding the check box changes the height that
    // placement uses.
    if (includeSelected)
        dialog.setIncludeSelected(*includeSelected);
    else
        dialog.setIncludeSelectedVisible(false);
    const QPoint pointer = QCursor::pos();
    // Null when no screen contains the pointer; the primary screen is used then.
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // The box is of fixed size, so that size is the one to place.
    dialog.move(placement(pointer, dialog.size(), screen ? screen->availableGeometry() : QRect()));
    const int result = dialog.exec();
    name = dialog.name();
    if (includeSelected)
        *includeSelected = dialog.includeSelected();
    return result == QDialog::Accepted && isAcceptableName(name);
}
