#pragma once

#include "support/TaskPartPrint.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TaskRow;

namespace edtest {

// Loads the media engine of the build into this test program.
bool LoadMedia();

// Lays the build's Old Film texture into a program folder (data/oldfilm.dat).
void LayTexture(const std::string& programDir);

// A file row's record for a media file (as adding files makes it).
TTree FileTask(const std::string& path);

// The effect parts of a task record, for comparing two records.
std::pair<TEffectAreaPart, TEffectLevels> EffectParts(const TTree& t);

// The texts of a row's children, in order.
std::vector<std::string> ChildTexts(const TaskRow* row);

// Runs `act` each time the dialog `*form` has become active (it must close the dialog); a dialog
// that never does is closed after a generous while, so a fault fails instead of hanging.
template <class Form>
class DialogDriver {
public:
    DialogDriver(Form*& form, std::function<void(Form&)> act) : act_(std::move(act))
    {
        connection_ = QObject::connect(form, &Form::activated, [this, &form] {
            ++shown;
            if (form->isVisible())
                act_(*form);
        });
        watchdog_.setSingleShot(true);
        watchdog_.setInterval(30000);
        QObject::connect(&watchdog_, &QTimer::timeout, [&form] { form->reject(); });
        watchdog_.start();
    }
    ~DialogDriver() { QObject::disconnect(connection_); }
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;
    int shown = 0;

private:
    std::function<void(Form&)> act_;
    QMetaObject::Connection connection_;
    QTimer watchdog_;
};

}  // namespace edtest
