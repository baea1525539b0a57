// The main window's merge command and the join step of merge groups.
#include "app/ui/MainWindow.h"

#include "app/ui/Forms.h"
#include "controls/ui/MessageBox.h"
#include "convert/MergeGroups.h"
#include "convert/RunRows.h"
#include "convert/ui/Form_Merge.h"
#include "media/AVProbe.h"
#include "profiles/ProfileStore.h"
#include "settings/Preferences.h"
#include "tasks/FileAdding.h"
#include "tasks/RecordFromProbe.h"
#include "tasks/TaskModel.h"
#include "tasks/TaskRules.h"
#include "tasks/ui/TaskTree.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <set>

// A file row's record as adding files makes it, read through the preview's probe; a file that
// can no longer be read still gets its row.
static TTree probedRecord(TForm1& w, const std::string& path, int32_t id)
{
    ProbedRecord probed;
    if (w.AVProbe1)
        probed = RecordFromProbe(*w.AVProbe1, path, id);
    else
        probed.record = FileAdding::NewFileRecord(path, id, {});
    w.Label7->setText(QString::fromStdString(DurationFromInfo(probed.infoText, 12)));
    return probed.record;
}

void TForm1::button_mergeClick()
{
    if (!Form_Merge || ConvertShowing())
        return;
    TaskModel* model = Tasks();
    TMergeGroups& groups = Form_Merge->Groups;

    // Before: the dialog's lists from the task list; the files chosen in the list start chosen.
    std::set<int32_t> chosen;
    for (const TaskRow* row : Tree1->SelectedRows())
        if (row->Level() == 0)
            chosen.insert(row->data.ID);
    Tree1->ClearSelection();
    groups.Clear();
    SavedGroupRecords.clear();
    SavedGroupIDs.clear();
    for (int i = 0; i < model->TopLevelCount(); ++i) {
        const TaskRow* row = model->TopLevel(i);
        if (!row->data.IsMerge) {
            groups.AddAvailable(row->data.FilePath, row->data.ID);
            groups.SetAvailableSelected(static_cast<int>(groups.Available().size()) - 1, chosen.count(row->data.ID) > 0);
            continue;
        }
        std::vector<TMergeGroups::Item> members;
        for (int c = 0; c < row->ChildCount(); ++c) {
            const TTree& m = row->Child(c)->data;
            if (m.FileName == "Effect")
                break;
            members.push_back({m.FilePath, std::to_string(m.ID)});
        }
        groups.AddGroup(row->data.FilePath, row->data.ID, members);
        SavedGroupIDs.push_back(row->data.ID);
        SavedGroupRecords.push_back(row->data);
    }
    Form_Merge->SetIcons(Tree1->ImageList1().at(0), Tree1->ImageList1().at(1));
    Form_Merge->NextTaskID = &NextTaskID;
    if (Form_Merge->exec() != QDialog::Accepted)
        return;

    // After OK: rows that went into groups and all merge rows go; the rest keep their place.
    std::set<int32_t> available;
    for (const TMergeGroups::Item& item : groups.Available())
        available.insert(TaskIdOf(item.id));
    for (int i = model->TopLevelCount() - 1; i >= 0; --i)
        if (!available.count(model->TopLevel(i)->data.ID))
            model->RemoveRow(model->TopLevel(i));
    std::set<int32_t> present;
    for (int i = 0; i < model->TopLevelCount(); ++i)
        present.insert(model->TopLevel(i)->data.ID);

    const int32_t current = Profiles ? Profiles->CurrentProfile : -1;
    ProfileUpdating = true;
    // Built first, applied in order, so that only the last row refreshes the list and the
    // quick settings.
    struct Built {
        TaskRow* row;
        bool applyProfile;
    };
    std::vector<Built> built;

    // Members taken out of their groups come back as plain rows with the IDs they had.
    for (const TMergeGroups::Item& item : groups.Available()) {
        const int32_t id = TaskIdOf(item.id);
        if (present.count(id))
            continue;
        TaskRow* row = model->AddChild(nullptr, probedRecord(*this, item.text, id), true, true);
        built.push_back({row, true});
    }

    // Every group becomes a merge row at the end of the list.
    for (size_t g = 0; g < groups.Groups().size(); ++g) {
        const TMergeGroups::Item& group = groups.Groups()[g];
        const int32_t groupId = TaskIdOf(group.id);
        const auto saved = std::find(SavedGroupIDs.begin(), SavedGroupIDs.end(), groupId);
        TTree record;
        bool isNew = saved == SavedGroupIDs.end();
        if (!isNew) {
            record = SavedGroupRecords[static_cast<size_t>(saved - SavedGroupIDs.begin())];
            record.FilePath = record.FileName = group.text;
            record.State = TRowState::Ready;
        } else {
            record = NewMergeRecord(group.text, groupId);
        }
        std::vector<TTree> members;
        for (const TMergeGroups::Item& m : groups.GroupMembers()[g])
            members.push_back(probedRecord(*this, m.text, NextTaskID++));
        std::vector<const TTree*> memberPtrs;
        for (const TTree& m : members)
            memberPtrs.push_back(&m);
        SumMergeMembers(record, memberPtrs);
        if (record.ProfileIndex != -1)
            record.EstimatedSize = OutputSettings::EstimateSize(record.Duration, record);
        TaskRow* row = model->AddChild(nullptr, record, true, true);
        for (const TTree& m : members)
            model->AddChild(row, m, false);
        if (record.EffectOn) {
            TaskRow* effect = ReplaceEditRow(*model, row, EditKind::Effect);
            (void)effect;
        }
        built.push_back({row, isNew});
    }

    for (size_t i = 0; i < built.size(); ++i) {
        if (i + 1 == built.size())
            ProfileUpdating = false;
        if (!built[i].applyProfile)
            continue;
        Tree1->SelectOnly(built[i].row);
        ApplyProfile(current);
    }
    ProfileUpdating = false;
    Tree1->viewport()->update();
}
