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
    QObject::connect(adapter.get(), &IHostAdapter::showUI, [&shown] { shown = true; });
    if (QTest::qWaitFor([&] { return shown; }, 60000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no show came: " << peer.readAllStandardError().toStdString();
}

} // namespace amplon::test
