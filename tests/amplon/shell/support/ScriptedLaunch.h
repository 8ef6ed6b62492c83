#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QProcess>
#include <QTest>

#include <memory>

#include "GeneralFilter.h"
#include "RemoteHostAdapter.h"

namespace amplon::test {

// Makes adapter this process's server side of a scripted host's channel
// and general the general filter over it, then waits until the host has
// asked for the dialog.
inline ::testing::AssertionResult ServeScriptedHost(QProcess& peer, QString const& channel,
                                                    std::unique_ptr<RemoteHostAdapter>& adapter,
                                                    std::unique_ptr<GeneralFilter>& general)
{
    adapter = std::make_unique<RemoteHostAdapter>(channel, int(peer.processId()));
    general.reset(createGeneralFilter(adapter.get()));
    bool shown = false;
    // Only this wait's: a later show must not reach the gone flag.
    QMetaObject::Connection const showing =
        QObject::connect(adapter.get(), &IHostAdapter::showUI, [&shown] { shown = true; });
    bool const came = QTest::qWaitFor([&] { return shown; }, 60000);
    QObject::disconnect(showing);
    if (came)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no show came: " << peer.readAllStandardError().toStdString();
}

} // namespace amplon::test
