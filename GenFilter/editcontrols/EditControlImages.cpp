#include "EditControlImages.h"

#include <QtGlobal>

// Outside any namespace, as the resource system asks.
void initEditControlImages()
{
    Q_INIT_RESOURCE(editcontrols);
}
