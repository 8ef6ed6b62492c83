/*
 * Supplies the custom row's label, translated anew at each call.
 */
#include "UnknownHostModel.h"

#include <QCoreApplication>

QString UnknownHostModel::hostName() const
{
    return QCoreApplication::translate("TargetPage", "Plug-in folder of your own");
}
