// The two sides of the restart hand-over.
//   RestartHandOver hold <key>       takes the lock, prints "held", keeps it
//                                    until a line arrives on stdin
//   RestartHandOver successor <key>  prints "waiting", takes the hand-over
//                                    and prints "handed-over <count>"

#include "RestartLock.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QString key = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "hold") == 0) {
        RestartLock lock(key);
        if (!lock.acquire()) {
            std::printf("failed %s\n", lock.errorString().toLocal8Bit().constData());
            return 1;
        }
        std::printf("held\n");
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin))
            return 1;
        lock.release();
        std::printf("released\n");
        return 0;
    }
    if (std::strcmp(argv[1], "successor") == 0) {
        std::printf("waiting\n");
        std::fflush(stdout);
        const int count = RestartLock::takeHandOver(QStringList{QStringLiteral("lumivane"), QStringLiteral("--restart")}, key);
        std::printf("handed-over %d\n", count);
        return 0;
    }
    return 2;
}
