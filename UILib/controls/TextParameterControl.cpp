/*
 * Builds a read-only text field that fills the control and replaces its whole text when a value
 * arrives for its own key; other keys are ignored.
 */
#include "TextParameterControl.h"

#include <QTextEdit>
#include <QVBoxLayout>

TextParameterControl::TextParameterControl(int key, QWidget* parent)
    : ParameterControl(parent), key_(key), textEdit_(new QTextEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    textEdit_->setReadOnly(true);
    textEdit_->setAcceptRichText(false);
    textEdit_->setFixedHeight(80);
    layout->addWidget(textEdit_);
}

QString TextParameterControl::text() const
{
    return textEdit_->toPlainText();
}

// A value that QVariant cannot turn into a string comes out empty and clears the field.
void TextParameterControl::SetValueWithKey(int key, QVariant value)
{
    if (key != key_)
        return;
    // Parameter texts come from edits and files: never read them as markup.
    textEdit_->setPlainText(value.toString());
}
