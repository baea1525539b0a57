#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace ztest {

// A stand-in for the desktop's notification service (org.freedesktop.Notifications) that
// records what it is sent; serve it on a ztest::PrivateBus.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Note {
        QString app, icon, summary, body;
        uint replaces = 0;
        int timeout = 0;
    };
    std::vector<Note> notes;

public slots:
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
};

}  // namespace ztest
