// Desktop notifications reach the freedesktop notification service on the bus.
#include "platform/DesktopNotify.h"
#include "support/FakeNotifications.h"
#include "support/PrivateBus.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using ztest::FakeNotifications;

TEST(DesktopNotify, TheServiceGetsTheSummaryAndTheBody)
{
    ztest::PrivateBus bus;
    FakeNotifications service;
    // A fake service is registered under the standard notification name and object path on a
    // private bus; if no such bus can be started, the test stops.
    ASSERT_TRUE(bus.serve("fake-notifications", "org.freedesktop.Notifications",
                          "/org/freedesktop/Notifications", &service))
        << "no private message bus";
    DesktopNotify::setBusAddressForTesting(bus.address);
    EXPECT_TRUE(DesktopNotify::Send("Conversion finished", "3 tasks converted, 1 failed."));
    // Delivery is awaited by polling the fake for up to 5000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service.notes.empty(); }, 5000));
    // The address is set back before the ASSERT below can return early, so later tests use the
    // normal bus.
    DesktopNotify::setBusAddressForTesting({});
    ASSERT_EQ(service.notes.size(), 1u);
    const FakeNotifications::Note& n = service.notes[0];
    EXPECT_EQ(n.app, "Zandoval");
    EXPECT_EQ(n.summary, "Conversion finished");
    EXPECT_EQ(n.body, "3 tasks converted, 1 failed.");
    EXPECT_EQ(n.replaces, 0u);
    // Under the freedesktop notification convention, replaces 0 asks for a new notification and
    // timeout -1 leaves expiry to the server.
    EXPECT_EQ(n.timeout, -1);
}

TEST(DesktopNotify, WithoutABusNothingIsSent)
{
    // No bus can be reached at this socket path, so Send must report failure.
    DesktopNotify::setBusAddressForTesting("unix:path=/nonexistent/zandoval-test-bus");
    EXPECT_FALSE(DesktopNotify::Send("Conversion finished", "1 task converted."));
    DesktopNotify::setBusAddressForTesting({});
}

TEST(DesktopNotify, TheRunsEndInWords)
{
    const struct {
        int converted, failed;
        const char* body;
    } cases[] = {
        {1, 0, "1 task converted."},
        {3, 0, "3 tasks converted."},
        {0, 2, "0 tasks converted, 2 failed."},
        {2, 1, "2 tasks converted, 1 failed."},
    };
    // The body says "task" only for exactly 1 converted, and adds ", N failed" only when failed is
    // above 0.
    for (const auto& c : cases)
        EXPECT_EQ(DesktopNotify::RunFinishedBody(c.converted, c.failed), c.body) << c.converted << " " << c.failed;
    EXPECT_EQ(DesktopNotify::RunFinishedSummary(), "Conversion finished");
}

}  // namespace
