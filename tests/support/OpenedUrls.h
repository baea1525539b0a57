#pragma once

#include "platform/ui/DesktopOpen.h"

#include <QUrl>

#include <vector>

namespace ztest {

// Records the addresses the desktop would open while it lives, instead of opening them.
struct OpenedUrls {
    std::vector<QUrl> urls;
    Desktop::OpenHook previous;
    OpenedUrls()
    {
        previous = Desktop::setOpenHook([this](const QUrl& u) {
            urls.push_back(u);
            return true;
        });
    }
    ~OpenedUrls() { Desktop::setOpenHook(previous); }
    OpenedUrls(const OpenedUrls&) = delete;
    OpenedUrls& operator=(const OpenedUrls&) = delete;
};

}  // namespace ztest
