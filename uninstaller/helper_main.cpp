/*
 * Runs the helper's command on its arguments, prints the collected report and exits with the
 * command's status.
 */
#include "HelperCommand.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QByteArray out;
    const int status = HelperCommand::run(QCoreApplication::arguments().mid(1), &out);
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return status;
}
