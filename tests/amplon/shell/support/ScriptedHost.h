#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace amplon::test {

// Starts the scripted host (programs/PluginPeer.cpp) in a mode that opens
// this process's channel, and answers the channel's name; empty when it did
// not start.
inline QString StartScriptedHost(QProcess& peer, QString const& mode)
{
    peer.start(AMPLON_PEER_PROGRAM, {mode, QStringLiteral("-"), QStringLiteral("-")});
    if (!peer.waitForStarted())
        return QString();
    QString line;
    while (!line.endsWith(QLatin1Char('\n')) && peer.waitForReadyRead(30000))
        line += QString::fromLatin1(peer.readLine());
    return line.startsWith(QStringLiteral("channel ")) ? line.mid(8).trimmed() : QString();
}

} // namespace amplon::test
