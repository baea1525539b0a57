/*
 * Records each notification it is sent, in the order the calls arrive.
 */
#include "support/FakeNotifications.h"

namespace ztest {

uint FakeNotifications::Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                               const QString& body, const QStringList& /*actions*/, const QVariantMap& /*hints*/,
                               int timeout)
{
    notes.push_back({app, icon, summary, body, replaces, timeout});
    // Ids count up from 1 by call; a nonzero replaces is only recorded and still appends a note.
    return static_cast<uint>(notes.size());
}

}  // namespace ztest

#include "moc_FakeNotifications.cpp"
