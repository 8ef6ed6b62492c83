/*
 * Filters index changes so that only valid ones are passed on.
 */
#include "ComboBox.h"

namespace amplon {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ComboBox::indexChanged);
}

void ComboBox::indexChanged(int index)
{
    if (index < 0 || index >= count())
    {
        // Going back runs this slot again, and that inner call emits the signal. An emptied box
        // stays at -1.
        if (lastValid >= 0 && lastValid < count())
            setCurrentIndex(lastValid);
        return;
    }
    lastValid = index;
    emit sanitizedCurrentIndexChanged(index);
}

} // namespace amplon
