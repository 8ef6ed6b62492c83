// The update service's answer, any bytes: evaluated by an automatic updater
// (which at most shows its banner; with nothing new it shows no dialog) and
// written into the dialog's text, where the service's texts must never
// become markup.
#include "BFUpdater.h"
#include "FuzzSupport.h"
#include "UpdateBanner.h"

#include <QApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::initialize<QApplication>();
    QString text = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    UpdateBanner banner;
    BFUpdater automatic(&banner, false);
    automatic.processResponse(text);
    int shown = -1;
    const QString dialog = automatic.dialogText(&shown);
    if (shown < 0 || shown > 2 || dialog.contains(QLatin1String("<script")))
        std::abort();
    return 0;
}
