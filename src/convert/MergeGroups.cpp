/*
 * Holds the merge dialog's lists and button states as plain data and applies its events and
 * commands to them. Files live in available_ with a parallel selection vector, and groups_ and
 * members_ run in step with one member list per group. The event methods only set cursors,
 * selections and buttons. The commands move items between the lists, copying Shown() before
 * changing it and storing the result into the selected group through writeBack. NewMergeRecord and
 * SumMergeMembers build the task row that stands for a group.
 */
#include "convert/MergeGroups.h"

#include <algorithm>
#include <cstdio>

namespace {

bool validIndex(int i, size_t size)
{
    return i >= 0 && static_cast<size_t>(i) < size;
}

}  // namespace

void TMergeGroups::Clear()
{
    available_.clear();
    availableSelected_.clear();
    availableCurrent_ = -1;
    groups_.clear();
    members_.clear();
    groupCurrent_ = selectedGroup_ = memberCurrent_ = -1;
    buttons_ = {};
}

void TMergeGroups::AddAvailable(const std::string& path, int32_t id)
{
    available_.push_back({path, std::to_string(id)});
    // The selection flag is pushed with the item so the two vectors keep equal size. Merge and
    // MoveIn index both with the same i.
    availableSelected_.push_back(false);
}

void TMergeGroups::AddGroup(const std::string& name, int32_t id, const std::vector<Item>& members)
{
    groups_.push_back({name, std::to_string(id)});
    members_.push_back(members);
}

const std::vector<TMergeGroups::Item>& TMergeGroups::Shown() const
{
    // An empty static list serves when no group is selected. The returned reference into members_
    // may be invalidated when members_ grows or loses an entry, which is why the commands work on
    // a copy.
    static const std::vector<Item> none;
    return validIndex(selectedGroup_, members_.size()) ? members_[static_cast<size_t>(selectedGroup_)] : none;
}

void TMergeGroups::SetAvailableSelected(int i, bool selected)
{
    if (validIndex(i, availableSelected_.size()))
        availableSelected_[static_cast<size_t>(i)] = selected;
}

void TMergeGroups::SetAvailableCurrent(int i)
{
    availableCurrent_ = validIndex(i, available_.size()) ? i : -1;
}

int TMergeGroups::SelectedAvailableCount() const
{
    return static_cast<int>(std::count(availableSelected_.begin(), availableSelected_.end(), true));
}

void TMergeGroups::clearAvailableSelection()
{
    std::fill(availableSelected_.begin(), availableSelected_.end(), false);
}

void TMergeGroups::writeBack(const std::vector<Item>& shown)
{
    if (validIndex(selectedGroup_, members_.size()))
        members_[static_cast<size_t>(selectedGroup_)] = shown;
}

// ---- Events ----

void TMergeGroups::DialogShown()
{
    buttons_.up = buttons_.down = false;
    buttons_.merge = SelectedAvailableCount() >= 2;
    // Moving out needs three or more members, so this button never leaves a group with fewer than
    // two.
    buttons_.moveOut = Shown().size() >= 3;
    buttons_.moveIn = !Shown().empty() && !available_.empty();
    buttons_.split = groupCurrent_ >= 0;
}

void TMergeGroups::ClickAvailable()
{
    const int selected = SelectedAvailableCount();
    buttons_.merge = selected >= 2;
    buttons_.moveIn = selected >= 1 && !Shown().empty();
}

void TMergeGroups::EnterAvailable()
{
    groupCurrent_ = -1;
    memberCurrent_ = -1;
    // Moving in from the file list also needs a current file there.
    buttons_.moveIn = !Shown().empty() && !available_.empty() && availableCurrent_ >= 0;
    buttons_.up = buttons_.down = buttons_.moveOut = buttons_.split = false;
    buttons_.merge = SelectedAvailableCount() >= 2;
}

void TMergeGroups::EnterGroups()
{
    clearAvailableSelection();
    memberCurrent_ = -1;
    buttons_.split = groupCurrent_ >= 0;
    buttons_.up = buttons_.down = buttons_.merge = buttons_.moveIn = buttons_.moveOut = false;
}

void TMergeGroups::SelectGroup(int i)
{
    if (!validIndex(i, groups_.size()))
        return;
    // Clicking a group makes it both the current item and the one whose members are shown, and the
    // member cursor restarts.
    groupCurrent_ = selectedGroup_ = i;
    memberCurrent_ = -1;
    buttons_.split = true;
}

void TMergeGroups::SelectMember(int i)
{
    memberCurrent_ = validIndex(i, Shown().size()) ? i : -1;
    EnterMembers();
}

void TMergeGroups::EnterMembers()
{
    // Focus in the member list drops the file selection and the group cursor, so only member
    // buttons can be enabled.
    clearAvailableSelection();
    groupCurrent_ = -1;
    const int n = static_cast<int>(Shown().size());
    buttons_.up = memberCurrent_ > 0;
    buttons_.down = memberCurrent_ >= 0 && memberCurrent_ < n - 1;
    buttons_.merge = buttons_.split = buttons_.moveIn = false;
    buttons_.moveOut = memberCurrent_ >= 0 && n >= 3;
}

// ---- Commands ----

bool TMergeGroups::Merge(int32_t& nextTaskId)
{
    if (SelectedAvailableCount() < 2)
        return false;
    std::vector<Item> shown;
    std::vector<Item> rest;
    for (size_t i = 0; i < available_.size(); ++i)
        (availableSelected_[i] ? shown : rest).push_back(available_[i]);
    available_ = std::move(rest);
    availableSelected_.assign(available_.size(), false);
    availableCurrent_ = -1;

    auto nameTaken = [this](const std::string& name) {
        return std::any_of(groups_.begin(), groups_.end(), [&](const Item& g) { return g.text == name; });
    };
    std::string name = "Merged Item " + std::to_string(MergedItemCounter);
    // Skips numbers already used as group names, which renaming or AddGroup can produce. Example:
    // counter 1 with "Merged Item 1" taken gives "Merged Item 2", and the counter ends at 3.
    while (nameTaken(name))
        name = "Merged Item " + std::to_string(++MergedItemCounter);
    groups_.push_back({name, std::to_string(nextTaskId++)});
    members_.push_back(std::move(shown));
    ++MergedItemCounter;

    // The new group is selected and the group list has the focus.
    selectedGroup_ = groupCurrent_ = static_cast<int>(groups_.size()) - 1;
    // EnterGroups turns split off, so it is turned back on afterwards for the new current group.
    EnterGroups();
    buttons_.split = true;
    return true;
}

bool TMergeGroups::Split()
{
    if (!validIndex(groupCurrent_, groups_.size()))
        return false;
    const auto g = static_cast<size_t>(groupCurrent_);
    // The members are appended to the end of the files, unselected.
    for (const Item& m : members_[g]) {
        available_.push_back(m);
        availableSelected_.push_back(false);
    }
    groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(g));
    members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(g));
    groupCurrent_ = selectedGroup_ = memberCurrent_ = -1;
    buttons_.split = false;
    return true;
}

bool TMergeGroups::MoveIn()
{
    if (!validIndex(selectedGroup_, groups_.size()) || available_.empty())
        return false;
    std::vector<Item> shown = Shown();
    std::vector<Item> rest;
    for (size_t i = 0; i < available_.size(); ++i)
        (availableSelected_[i] ? shown : rest).push_back(available_[i]);
    // Every file went to rest, so none was selected. Nothing has changed yet, since the lists are
    // only replaced below.
    if (rest.size() == available_.size())
        return false;  // nothing selected
    const int old = availableCurrent_;
    available_ = std::move(rest);
    availableSelected_.assign(available_.size(), false);
    writeBack(shown);
    if (available_.empty()) {
        buttons_.moveIn = false;
        availableCurrent_ = -1;
        return true;
    }
    // The file now at the old place, or the last one.
    availableCurrent_ = validIndex(old, available_.size()) ? old : static_cast<int>(available_.size()) - 1;
    availableSelected_[static_cast<size_t>(availableCurrent_)] = true;
    return true;
}

bool TMergeGroups::MoveOut()
{
    std::vector<Item> shown = Shown();
    if (!validIndex(selectedGroup_, groups_.size()) || !validIndex(memberCurrent_, shown.size()))
        return false;
    available_.push_back(shown[static_cast<size_t>(memberCurrent_)]);
    availableSelected_.assign(available_.size(), false);
    availableCurrent_ = -1;
    // The member leaves its place and goes to the end of the files. The cursor then moves to the
    // new last member.
    shown.erase(shown.begin() + memberCurrent_);
    writeBack(shown);
    if (shown.size() < 3)
        buttons_.moveOut = false;
    memberCurrent_ = shown.empty() ? -1 : static_cast<int>(shown.size()) - 1;
    const int n = static_cast<int>(shown.size());
    buttons_.up = memberCurrent_ > 0;
    buttons_.down = memberCurrent_ >= 0 && memberCurrent_ < n - 1;
    return true;
}

bool TMergeGroups::MoveUp()
{
    std::vector<Item> shown = Shown();
    if (!validIndex(memberCurrent_, shown.size()) || memberCurrent_ == 0)
        return false;
    // The swap is made on a copy and stored back with writeBack. EnterMembers then recomputes up
    // and down for the new place.
    std::swap(shown[static_cast<size_t>(memberCurrent_)], shown[static_cast<size_t>(memberCurrent_ - 1)]);
    writeBack(shown);
    --memberCurrent_;
    EnterMembers();
    return true;
}

bool TMergeGroups::MoveDown()
{
    std::vector<Item> shown = Shown();
    if (!validIndex(memberCurrent_, shown.size()) || memberCurrent_ + 1 >= static_cast<int>(shown.size()))
        return false;
    std::swap(shown[static_cast<size_t>(memberCurrent_)], shown[static_cast<size_t>(memberCurrent_ + 1)]);
    writeBack(shown);
    ++memberCurrent_;
    EnterMembers();
    return true;
}

void TMergeGroups::Rename(int group, const std::string& name)
{
    if (validIndex(group, groups_.size()))
        groups_[static_cast<size_t>(group)].text = name;
}

// ---- Merge rows ----

TTree NewMergeRecord(const std::string& name, int32_t id)
{
    TTree t;
    t.ID = id;
    t.FilePath = t.FileName = t.OutputName = name;
    t.IsMerge = true;
    // With "---" as profile and NoProfile as state, the row builds no output until a profile is
    // chosen.
    t.ProfileName = t.EstimatedSize = "---";
    t.State = TRowState::NoProfile;
    t.ProfileIndex = -1;
    t.Volume = -1;
    return t;
}

void SumMergeMembers(TTree& mergeRow, const std::vector<const TTree*>& members)
{
    int64_t total = 0;
    bool video = false, audio = false;
    bool sized = false;
    for (const TTree* m : members) {
        // A negative member duration adds nothing.
        total += std::max<int64_t>(0, m->Duration);
        video = video || m->HasVideo;
        audio = audio || m->HasAudio;
        if (!sized && m->SourceWidth > 0 && m->SourceHeight > 0) {
            mergeRow.SourceWidth = m->SourceWidth;
            mergeRow.SourceHeight = m->SourceHeight;
            sized = true;
        }
    }
    mergeRow.Duration = total;
    mergeRow.HasVideo = video;
    mergeRow.HasAudio = audio;  // what the profile checks take the group for
    // Whole seconds from microseconds, each part printed with at least two digits: 3723500000 µs
    // gives 3723 s and "01:02:03", and hours may run past two digits.
    const int64_t s = total / 1000000;
    char text[32];
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    mergeRow.DurationText = text;
}
