#pragma once

#include "tasks/TaskRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// The merge dialog's state without a window: the available files, the groups with their
// members, what is selected in each list, and which buttons may be pressed. The dialog shows
// these lists and calls the operations; the main window's Merge command fills them from the
// task list and reads them back after OK.
//
// Every list keeps its texts and their twins (the decimal task IDs) in step, item for item.
class TMergeGroups {
public:
    struct Item {
        std::string text;  // full path (files, members) or name (groups)
        std::string id;    // decimal task ID
    };

    // The buttons whose state the dialog's events set.
    struct Buttons {
        bool merge = false;     // "Merge"
        bool split = false;     // "Split"
        bool moveIn = false;    // arrow into the group (SorbButton_1)
        bool moveOut = false;   // arrow out of the group (SorbButton2)
        bool up = false;        // "Move Up"
        bool down = false;      // "Move Down"
        bool operator==(const Buttons&) const = default;
    };

    // ---- Filling (the Merge command, before showing) ----
    // Empties every list and the store; the name counter stays.
    void Clear();
    void AddAvailable(const std::string& path, int32_t id);
    void AddGroup(const std::string& name, int32_t id, const std::vector<Item>& members);

    // ---- The lists ----
    const std::vector<Item>& Available() const { return available_; }  // ListBox1 / ListBox11
    const std::vector<Item>& Groups() const { return groups_; }         // ListBox2 / ListBox22
    // GroupMembers / GroupMemberIDs, one entry per group.
    const std::vector<std::vector<Item>>& GroupMembers() const { return members_; }
    // ListBox3 / ListBox33: the members of the selected group (empty when none is).
    const std::vector<Item>& Shown() const;

    // ---- Selection ----
    // ListBox1 (several items): which are selected, and its current item (-1 none).
    const std::vector<bool>& AvailableSelection() const { return availableSelected_; }
    void SetAvailableSelected(int i, bool selected);
    int AvailableCurrent() const { return availableCurrent_; }
    void SetAvailableCurrent(int i);
    int SelectedAvailableCount() const;
    // ListBox2's current item (-1 none) and SelectedGroup, the group last clicked, whose
    // members ListBox3 shows.
    int GroupCurrent() const { return groupCurrent_; }
    int SelectedGroup() const { return selectedGroup_; }
    // ListBox3's current item (-1 none).
    int MemberCurrent() const { return memberCurrent_; }

    // ---- Events of the dialog (each sets the buttons its row of the table names) ----
    void DialogShown();            // dialog shown
    void ClickAvailable();         // click in ListBox1 (its selection changed)
    void EnterAvailable();         // focus enters ListBox1
    void EnterGroups();            // focus enters ListBox2
    void SelectGroup(int i);       // click on group i of ListBox2
    void SelectMember(int i);      // click in ListBox3 (i: the member clicked, -1 none)
    void EnterMembers();           // focus enters ListBox3

    // ---- Commands ----
    // Moves the selected files into a new group named "Merged Item N", reserving the ID
    // `nextTaskId` (advanced). False (nothing done) with fewer than two files selected.
    bool Merge(int32_t& nextTaskId);
    // Puts the members of ListBox2's current group back among the files and removes it.
    bool Split();
    // Selected files to the end of the selected group.
    bool MoveIn();
    // ListBox3's current member back to the end of the files.
    bool MoveOut();
    bool MoveUp();
    bool MoveDown();
    // Any text, unchecked; the group keeps its place and ID.
    void Rename(int group, const std::string& name);

    const Buttons& State() const { return buttons_; }
    int MergedItemCounter = 1;  // number of the next default group name

private:
    void writeBack(const std::vector<Item>& shown);
    void clearAvailableSelection();

    std::vector<Item> available_;
    std::vector<bool> availableSelected_;
    int availableCurrent_ = -1;
    std::vector<Item> groups_;
    std::vector<std::vector<Item>> members_;
    int groupCurrent_ = -1;
    int selectedGroup_ = -1;
    int memberCurrent_ = -1;
    Buttons buttons_;
};

// The merge row of a new group: its name as path, file name and output name, no profile yet.
TTree NewMergeRecord(const std::string& name, int32_t id);

// What a merge row takes from its members: the summed duration and its "hh:mm:ss" text,
// whether any has video, and the picture size of the first member that has one.
void SumMergeMembers(TTree& mergeRow, const std::vector<const TTree*>& members);
