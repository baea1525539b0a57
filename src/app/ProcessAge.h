#pragma once

// Milliseconds since this process was started, as the system counts it (10 ms steps); -1 when
// the system does not say. Used for the start-up milestones of the log.
long ProcessAgeMs();
