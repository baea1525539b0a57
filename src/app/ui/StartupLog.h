#pragma once

#include <QLoggingCategory>

// Start-up milestones, off unless QT_LOGGING_RULES="zandoval.startup.info=true" asks for them.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)
