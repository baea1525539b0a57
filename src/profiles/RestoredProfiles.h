#pragma once

class ProfileStore;
class TaskModel;

// After the task list was restored from its file: a task whose profile is not at its index in
// the table any more (a user profile removed from User.ini, a changed format.dat) takes the
// profile of the same name where it now stands, or else the current profile, keeping its own
// state ("Done" stays "Done"); the row's tooltip says what was given instead. A task the
// current profile does not fit (a video profile for a file without pictures) is left without a
// profile. Returns how many tasks changed.
int RestoreTaskProfiles(TaskModel& model, const ProfileStore& store);
