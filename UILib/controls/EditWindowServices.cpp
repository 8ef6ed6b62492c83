#include "EditWindowServices.h"

#include "InstalledAccessor.h"

#include <QLabel>

namespace {

InstalledAccessor<EditWindowServices*>& accessor()
{
    static InstalledAccessor<EditWindowServices*> installed;
    return installed;
}

} // namespace

EditWindowServices* EditWindowServices::installed()
{
    return accessor().get();
}

void EditWindowServices::install(std::function<EditWindowServices*()> function)
{
    accessor().install(std::move(function));
}

int EditWindowServices::maxLabelWidth(const QStringList& texts) const
{
    int widest = 0;
    QLabel label;
    for (const QString& text : texts) {
        label.setText(text);
        widest = qMax(widest, label.sizeHint().width());
    }
    return widest + 3;
}
