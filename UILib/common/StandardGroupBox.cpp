#include "StandardGroupBox.h"

#include <QVBoxLayout>
#include <QWidget>

StandardGroupBox::StandardGroupBox(QWidget* header, QWidget* content) : header_(header), content_(content) {}

void StandardGroupBox::show()
{
    setVisible(true);
}

void StandardGroupBox::hide()
{
    setVisible(false);
}

void StandardGroupBox::setVisible(bool visible)
{
    if (header_)
        header_->setVisible(visible);
    if (content_)
        content_->setVisible(visible);
}

void StandardGroupBox::clearContentSpacing()
{
    if (!content_)
        return;
    if (auto* layout = qobject_cast<QVBoxLayout*>(content_->layout()))
        layout->setSpacing(0);
}
