/*
 * Shows a modal warning made of an icon, a short text, a detail field and an OK button. The
 * constructor has Form build the widget tree, then fills in the texts and the icon and connects OK
 * to accept. The static warning function is the usual way in: it creates the box, lets an
 * installed answerer or the user close it, and deletes it.
 */
#include "ExtendedMessageBox.h"

#include "LvPushButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSpacerItem>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

// Holds plain pointers into the widget tree. The dialog owns the widgets as their QObject
// ancestor, so deleting Form frees none of them. The pointers are null until setupUi has run.
struct ExtendedMessageBox::Form {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* holder = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* widget_2 = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QLabel* iconLabel = nullptr;
    QWidget* widget_3 = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QLabel* textLabel = nullptr;
    QTextEdit* detailTextEdit = nullptr;
    QWidget* buttonHolder = nullptr;
    QHBoxLayout* horizontalLayout_12 = nullptr;
    LvPushButton* okButton = nullptr;

    void setupUi(QDialog* dialog)
    {
        // A name given to the dialog earlier is kept.
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("ExtendedMessageBox"));
        dialog->resize(308, 276);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        holder = new QWidget(dialog);
        holder->setObjectName(QStringLiteral("holder"));
        holder->setProperty("ExtendedMessageBox", true);
        verticalLayout_2 = new QVBoxLayout(holder);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        verticalLayout_2->setSpacing(8);

        widget = new QWidget(holder);
        widget->setObjectName(QStringLiteral("widget"));
        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(8);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);

        widget_2 = new QWidget(widget);
        widget_2->setObjectName(QStringLiteral("widget_2"));
        verticalLayout_3 = new QVBoxLayout(widget_2);
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        verticalLayout_3->setSpacing(0);
        verticalLayout_3->setContentsMargins(0, 0, 0, 0);
        iconLabel = new QLabel(widget_2);
        iconLabel->setObjectName(QStringLiteral("iconLabel"));
        verticalLayout_3->addWidget(iconLabel);
        // The expanding spacer under the icon takes the spare height, so the icon stays level with
        // the first line of text when the detail makes the row tall.
        verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout->addWidget(widget_2);

        widget_3 = new QWidget(widget);
        widget_3->setObjectName(QStringLiteral("widget_3"));
        verticalLayout_4 = new QVBoxLayout(widget_3);
        verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
        verticalLayout_4->setSpacing(4);
        verticalLayout_4->setContentsMargins(0, 0, 0, 0);
        textLabel = new QLabel(widget_3);
        textLabel->setObjectName(QStringLiteral("textLabel"));
        // Without this QLabel guesses the format, and a text that looks like markup would be
        // rendered as rich text.
        textLabel->setTextFormat(Qt::PlainText);
        verticalLayout_4->addWidget(textLabel);
        detailTextEdit = new QTextEdit(widget_3);
        detailTextEdit->setObjectName(QStringLiteral("detailTextEdit"));
        detailTextEdit->setReadOnly(true);
        verticalLayout_4->addWidget(detailTextEdit);
        // Stretch 1 against the icon column's 0 gives the text column all the extra width when the
        // box is widened.
        horizontalLayout->addWidget(widget_3, 1);
        verticalLayout_2->addWidget(widget);

        buttonHolder = new QWidget(holder);
        buttonHolder->setObjectName(QStringLiteral("buttonHolder"));
        horizontalLayout_12 = new QHBoxLayout(buttonHolder);
        horizontalLayout_12->setObjectName(QStringLiteral("horizontalLayout_12"));
        horizontalLayout_12->setSpacing(8);
        horizontalLayout_12->setContentsMargins(0, 0, 0, 0);
        // Pushes the OK button to the right edge.
        horizontalLayout_12->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
        okButton = new LvPushButton(buttonHolder);
        okButton->setObjectName(QStringLiteral("okButton"));
        okButton->setDefault(true);
        horizontalLayout_12->addWidget(okButton);
        verticalLayout_2->addWidget(buttonHolder);
        verticalLayout->addWidget(holder);

        iconLabel->setText(QString());
        textLabel->setText(QString());
        // Form is no QObject and has no tr of its own; going through the class files the string
        // under the ExtendedMessageBox translation context.
        okButton->setText(ExtendedMessageBox::tr("OK"));
        // Finds child widgets by object name, so it has to come after all of them have been
        // created and named.
        QMetaObject::connectSlotsByName(dialog);
    }
};

// The flags are spelled out so that the title bar has a title, a system menu and a close button
// only.
ExtendedMessageBox::ExtendedMessageBox(const QString& title, const QString& text, const QString& detail,
                                       QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      form_(std::make_unique<Form>())
{
    // Must come first: everything below reaches through pointers that setupUi fills.
    form_->setupUi(this);
    setWindowTitle(title);
    // A style whose icon has no size as large is scaled up to it.
    QPixmap icon = style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(64, 64, QIcon::Normal, QIcon::Off);
    // QIcon::pixmap may return less than the size asked for but does not enlarge: a 48 x 48 icon
    // comes back as such and is scaled to 64 x 64 here. A null pixmap is left alone.
    if (!icon.isNull() && icon.size() != QSize(64, 64))
        icon = icon.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    form_->iconLabel->setPixmap(icon);
    form_->textLabel->setText(text);
    form_->detailTextEdit->setPlainText(detail);
    connect(form_->okButton, &QPushButton::clicked, this, &QDialog::accept);
    // Replaces the 308 x 276 set in setupUi as the starting size.
    resize(400, 140);
}

// Defined here, where Form is complete; the unique_ptr could not delete it from the header, which
// only declares it.
ExtendedMessageBox::~ExtendedMessageBox() = default;

void ExtendedMessageBox::warning(const QString& title, const QString& text, const QString& detail, QWidget* parent)
{
    // On the heap: a parent destroyed while the box runs takes it along.
    QPointer<ExtendedMessageBox> box = new ExtendedMessageBox(title, text, detail, parent);
    // The answerer is looked up here and not in exec, which this class does not override: a box
    // that is constructed and run by hand waits for the user even while an answerer is set.
    if (DialogAnswerer<ExtendedMessageBox>::isSet())
        DialogAnswerer<ExtendedMessageBox>::answer(*box);
    else
        box->exec();
    // The guard is null if the box was destroyed meanwhile, and deleting null does nothing.
    delete box;
}
