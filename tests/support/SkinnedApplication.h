#pragma once

#include "controls/ui/Skin.h"

#include <QApplication>
#include <QString>

namespace ztest {

// The program's skin for the windows made in this scope, as the program applies it at start.
class SkinnedApplication {
public:
    SkinnedApplication() : previous_(qApp->styleSheet()) { Skin::Apply(*qApp); }
    ~SkinnedApplication() { qApp->setStyleSheet(previous_); }
    SkinnedApplication(const SkinnedApplication&) = delete;
    SkinnedApplication& operator=(const SkinnedApplication&) = delete;

private:
    QString previous_;
};

}  // namespace ztest
