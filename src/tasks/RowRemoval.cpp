/*
 * Turns the selected rows into a removal plan, and clears the edit flags that plan names. A
 * refused plan has empty edit rows, so ClearEditFlags then changes nothing.
 */
#include "tasks/RowRemoval.h"

#include <algorithm>

RemovePlan PlanRemove(const std::vector<TaskRow*>& selected)
{
    RemovePlan plan;
    std::vector<TaskRow*> kept;
    for (TaskRow* row : selected) {
        switch (row->Kind()) {
        case RowKind::Parameter:
            plan.deselect.push_back(row);
            // The continue skips kept, so a parameter row never reaches the removal list.
            continue;
        case RowKind::Edit:
            plan.editRows.push_back(row);
            break;
        case RowKind::Member:
            // A merge of two members would be left with one piece, so a ChildCount of 2 refuses
            // the whole removal.
            if (row->Parent()->ChildCount() < 3) {
                plan.refused = true;
                plan.deselect.clear();
                plan.editRows.clear();
                return plan;
            }
            break;
        case RowKind::File:
        case RowKind::Merge:
            break;
        }
        kept.push_back(row);
    }
    // A row whose parent goes too leaves with it.
    for (TaskRow* row : kept) {
        bool underRemoved = false;
        for (TaskRow* p = row->Parent(); p && !p->IsRoot(); p = p->Parent())
            underRemoved = underRemoved || std::find(kept.begin(), kept.end(), p) != kept.end();
        if (!underRemoved)
            plan.remove.push_back(row);
    }
    return plan;
}

void ClearEditFlags(const RemovePlan& plan)
{
    for (TaskRow* edit : plan.editRows) {
        TTree& parent = edit->Parent()->data;
        const std::string& kind = edit->data.FileName;
        // The edit kind is read from FileName; any other name clears no flag.
        if (kind == "Effect")
            parent.EffectOn = false;
        else if (kind == "Clip")
            parent.ClipOn = false;
        else if (kind == "Crop")
            parent.CropOn = false;
    }
}
