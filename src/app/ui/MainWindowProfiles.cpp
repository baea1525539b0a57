// The main window's profile bar and menu, quick output settings and "Advanced".
#include "app/ui/MainWindow.h"

#include "app/ui/Forms.h"
#include "controls/ui/MessageBox.h"
#include "profiles/ProfileMenu.h"
#include "profiles/ProfileStore.h"
#include "profiles/ui/Form_seting.h"
#include "profiles/ui/ProfileMenuItems.h"
#include "profiles/ui/ScrollingMenu.h"
#include "settings/SetupIni.h"
#include "tasks/TaskModel.h"
#include "tasks/ui/TaskTree.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidgetAction>

#include <algorithm>
#include <functional>

namespace {

constexpr int kBarLookHeight = 21;
constexpr int kBarLookWidth = 489;

QMenu* submenuNamed(QMenu* menu, const std::string& name)
{
    for (QAction* a : menu->actions())
        if (a->menu() && a->objectName().toStdString() == name)
            return a->menu();
    return nullptr;
}

void showList(QComboBox* combo, const OutputSettings::List& list)
{
    // Filling shows the task's values; it never writes them back.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const std::string& item : list.items)
        combo->addItem(QString::fromStdString(item));
    combo->setCurrentIndex(list.selected);
}

// The tasks of the selected rows, each once, in list order: a child row stands for its task.
std::vector<TaskRow*> selectedTasks(const TTaskTree& tree)
{
    std::vector<TaskRow*> tasks;
    for (TaskRow* row : tree.SelectedRows()) {
        TaskRow* task = TopRow(row);
        if (task && std::find(tasks.begin(), tasks.end(), task) == tasks.end())
            tasks.push_back(task);
    }
    return tasks;
}

}  // namespace

bool TForm1::LoadProfilesAtStart()
{
    Profiles = std::make_unique<ProfileStore>();
    if (!Profiles->LoadProfiles())
        return false;
    if (!Profiles->LoadProblems.empty()) {
        // The well-formed profiles are there; the user learns which part of the file is wrong.
        QString text = "Some profiles in format.dat could not be read:";
        const size_t shown = std::min<size_t>(Profiles->LoadProblems.size(), 5);
        for (size_t i = 0; i < shown; ++i)
            text += "\n" + QString::fromStdString(Profiles->LoadProblems[i]);
        if (Profiles->LoadProblems.size() > shown)
            text += QString("\n(%1 more)").arg(Profiles->LoadProblems.size() - shown);
        SkinMessage::Warning(nullptr, text);
    }
    lastClickRoot_ = SetupIni::LastClickRoot();
    lastClickSubitem_ = SetupIni::LastClickSubitem();
    BuildProfileMenu();
    if (Profiles->IsProfile(Profiles->CurrentProfile)) {
        const TFormat& f = Profiles->Formats[static_cast<size_t>(Profiles->CurrentProfile)];
        Profiles->CurrentCategory = f.categoryid;
        Profiles->CurrentProfileName = ProfileMenu::WithoutAmpersands(f.Name);
    }
    DrawProfileBar(BarLook::Normal);
    return true;
}

// ---- The menu ----

namespace {

// Marks the item of the last choice in every submenu.
void markRemembered(QMenu* menu, const std::string& root, int32_t subitem)
{
    for (QAction* top : menu->actions()) {
        QMenu* sub = top->menu();
        if (!sub)
            continue;
        const bool isRoot = top->objectName().toStdString() == root;
        const QList<QAction*> items = sub->actions();
        for (int i = 0; i < items.size(); ++i)
            if (auto* wa = qobject_cast<QWidgetAction*>(items[i]))
                if (auto* item = qobject_cast<TProfileMenuItem*>(wa->defaultWidget()))
                    item->setRemembered(isRoot && i == subitem);
    }
}

// Calls `then` once the mouse button that is down now has been let go, wherever that happens
// (an open menu takes the release, not the control that was pressed).
class AfterRelease : public QObject {
public:
    AfterRelease(QObject* owner, std::function<void()> then) : QObject(owner), then_(std::move(then))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && then_) {
            // Once the menu has handled the release itself.
            QTimer::singleShot(0, parent(), std::move(then_));
            then_ = nullptr;
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> then_;
};

// Empties a submenu. An item may be the one whose choice is running right now, so the items
// go once that has returned.
void emptySubmenu(QMenu* sub)
{
    for (QAction* a : sub->actions()) {
        sub->removeAction(a);
        a->deleteLater();
    }
}

}  // namespace

void TForm1::fillProfileSubmenu(int category, const std::vector<ProfileMenu::Item>& items)
{
    QMenu* sub = submenuNamed(PROMenu, ProfileMenu::TopItemName(category));
    if (!sub)
        return;
    emptySubmenu(sub);
    for (const ProfileMenu::Item& item : items) {
        QAction* a = TProfileMenuItem::AddProfileItem(
            sub, item, Profiles->Formats[static_cast<size_t>(item.profile)]);
        connect(a, &QAction::triggered, this, [this, a] { PROMENUClick(a); });
    }
    markRemembered(PROMenu, lastClickRoot_, lastClickSubitem_);
}

void TForm1::BuildProfileMenu()
{
    const QList<QMenu*> old = PROMenu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    PROMenu->clear();
    qDeleteAll(old);
    for (int c = 0; c < ProfileMenu::kCategories; ++c) {
        auto* sub = new QMenu(PROMenu);
        // A category taller than the screen scrolls rather than spreading into columns that
        // run off its edge.
        MakeScrollingMenu(sub);
        // Scrolled with the wheel, a category goes back to its top as it closes: the menu
        // measures its next showing from where it was left, and would open squeezed at the foot
        // of the screen, or off it.
        connect(sub, &QMenu::aboutToHide, sub, [sub] {
            QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
            QCoreApplication::sendEvent(sub, &home);
        });
        TProfileMenuItem::AddTopItem(PROMenu, c, sub);
    }
    for (int c = 0; c < ProfileMenu::kCategories; ++c)
        fillProfileSubmenu(c, ProfileMenu::StartupItems(*Profiles, c));
}

void TForm1::RebuildRecentMenu()
{
    fillProfileSubmenu(0, ProfileMenu::RecentItems(*Profiles));
}

void TForm1::RebuildUserMenu()
{
    fillProfileSubmenu(4, ProfileMenu::UserItems(*Profiles));
}

void TForm1::DrawProfileBar(BarLook look)
{
    QImage bar(profile_bar->size(), QImage::Format_ARGB32_Premultiplied);
    bar.fill(Qt::transparent);
    QPainter p(&bar);
    p.drawPixmap(0, 0, profile_bak->pixmap(), 0, static_cast<int>(look) * kBarLookHeight,
                 kBarLookWidth, kBarLookHeight);
    QFont font("Tahoma");
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(QColor(248, 248, 248));
    p.drawText(QRect(25, 3, bar.width() - 28, kBarLookHeight - 3),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QString::fromStdString(Profiles ? Profiles->CurrentProfileName : std::string()));
    // ImageList3 is indexed by category - 1; the menu's own list by the category.
    const int category = Profiles ? Profiles->CurrentCategory : 0;
    if (category >= 1 && category < ProfileMenu::kCategories)
        p.drawPixmap(5, 2, CategoryIcon(category));
    p.end();
    profile_bar->setPicture(bar);
}

namespace {

// Keeps the search field across the top of the profile menu, in the room its top margin
// leaves above the items, whatever width the menu takes.
class SearchFieldPlacer : public QObject {
public:
    SearchFieldPlacer(QMenu* menu, QLineEdit* field) : QObject(menu), menu_(menu), field_(field)
    {
        menu->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            field_->setGeometry(3, 3, menu_->width() - 6, field_->sizeHint().height());
        return false;
    }

private:
    QMenu* menu_;
    QLineEdit* field_;
};

}  // namespace

void TForm1::createProfileSearch()
{
    PROMenuSearch = new QLineEdit(PROMenu);
    PROMenuSearch->setObjectName("PROMenuSearch");
    PROMenuSearch->setPlaceholderText("Search profiles");
    PROMenuSearch->setAccessibleName("Search Profiles");
    PROMenuSearch->setClearButtonEnabled(true);
    PROMenu->setContentsMargins(0, PROMenuSearch->sizeHint().height() + 6, 0, 0);
    new SearchFieldPlacer(PROMenu, PROMenuSearch);
    // A long list of results scrolls like a tall category.
    MakeScrollingMenu(PROMenu);
    connect(PROMenuSearch, &QLineEdit::textChanged, this, &TForm1::FilterProfileMenu);
    connect(PROMenu, &QMenu::aboutToShow, this, [this] {
        PROMenuSearch->clear();
        // Typing goes into the search at once; the arrow keys still walk the menu.
        QTimer::singleShot(0, PROMenuSearch, [this] {
            if (PROMenu->isVisible() && !PROMenu->activeAction())
                PROMenuSearch->setFocus(Qt::PopupFocusReason);
        });
    });
    connect(PROMenu, &QMenu::aboutToHide, this, [this] {
        const QSignalBlocker quiet(PROMenuSearch);
        PROMenuSearch->clear();
        FilterProfileMenu(QString());
    });
}

void TForm1::FilterProfileMenu(const QString& text)
{
    for (QAction* a : PROMenu->actions())
        if (a->property("searchResult").toBool()) {
            PROMenu->removeAction(a);
            a->deleteLater();
        }
    const std::string query = text.toStdString();
    const bool searching = query.find_first_not_of(" \t") != std::string::npos;
    for (QAction* a : PROMenu->actions())
        if (a->menu())
            a->setVisible(!searching);
    if (!searching || !Profiles)
        return;

    auto addNote = [this](const QString& note) {
        QAction* a = PROMenu->addAction(note);
        a->setEnabled(false);
        a->setProperty("searchResult", true);
    };
    int shown = 0;
    int more = 0;
    std::vector<int32_t> seen;
    for (int c = 1; c < ProfileMenu::kCategories; ++c) {
        QMenu* sub = submenuNamed(PROMenu, ProfileMenu::TopItemName(c));
        if (!sub)
            continue;
        for (QAction* original : sub->actions()) {
            const int32_t p = ProfileMenu::ProfileOfItem(original->objectName().toStdString());
            if (!Profiles->IsProfile(p) ||
                std::find(seen.begin(), seen.end(), p) != seen.end() ||
                !ProfileMenu::SearchFinds(original->text().toStdString(), query))
                continue;
            seen.push_back(p);
            if (shown == ProfileMenu::kMaxSearchResults) {
                ++more;
                continue;
            }
            ++shown;
            const ProfileMenu::Item item{"S" + std::to_string(p), original->text().toStdString(), p};
            QAction* result = TProfileMenuItem::AddProfileItem(
                PROMenu, item, Profiles->Formats[static_cast<size_t>(p)]);
            result->setProperty("searchResult", true);
            // Chosen here, it counts as chosen in its own category (the remembered submenu).
            QPointer<QAction> chosen(original);
            connect(result, &QAction::triggered, this, [this, chosen] {
                if (chosen)
                    PROMENUClick(chosen);
            });
        }
    }
    if (shown == 0)
        addNote("No profile matches");
    else if (more > 0)
        addNote(QString("%1 more: type more of the name").arg(more));
}

void TForm1::connectProfileChooser()
{
    createProfileSearch();
    connect(profile_bar, &TSorbImage::mouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) { profile_barMouseDown(b); });
    connect(profile_bar, &TSorbImage::mouseUp, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) { profile_barMouseUp(b); });
    connect(profile_bar, &TSorbImage::mouseEnter, this, &TForm1::profile_barMouseEnter);
    connect(profile_bar, &TSorbImage::mouseLeave, this, &TForm1::profile_barMouseLeave);
    // The menu takes the mouse while it is open, so the bar may not see its release.
    connect(PROMenu, &QMenu::aboutToHide, this, [this] { DrawProfileBar(BarLook::Normal); });
}

void TForm1::popupProfileMenu(QPoint barOffset)
{
    // Above the bar, so the menu does not cover the list's quick settings.
    const QPoint at = profile_bar->mapToGlobal(
        QPoint(barOffset.x(), barOffset.y() - PROMenu->sizeHint().height()));
    PROMenu->popup(at);
}

void TForm1::openRememberedSubmenu()
{
    if (!OpenLastCategory)
        return;
    OpenLastCategory = false;
    QAction* top = nullptr;
    for (QAction* a : PROMenu->actions())
        if (a->menu() && a->objectName().toStdString() == lastClickRoot_)
            top = a;
    if (!top || top->menu()->isEmpty() || !PROMenu->isVisible())
        return;
    // Opened in code: the remembered top item becomes active and the menu gets a Right key,
    // as a keyboard user would open it.
    PROMenu->setActiveAction(top);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(PROMenu, &right);
    // Opening by key makes the first item active; the submenu opens with none instead, scrolled
    // to the remembered item (making an item active brings it into view).
    if (QMenu* sub = top->menu(); sub->isVisible()) {
        if (lastClickSubitem_ >= 0 && lastClickSubitem_ < sub->actions().size())
            sub->setActiveAction(sub->actions().at(lastClickSubitem_));
        sub->setActiveAction(nullptr);
    }
    // The last choice in it is not made the active item: it shows in its own colours (blue with
    // white text), as the remembered item, until the mouse or the keyboard moves onto it.
}

void TForm1::profile_barMouseDown(Qt::MouseButton button)
{
    if (button == Qt::RightButton)
        return;
    DrawProfileBar(BarLook::Pressed);
    OpenLastCategory = true;
    popupProfileMenu(QPoint(200, 0));
    // A submenu opened while the button is still down is closed again by its release: it opens
    // once the button has been let go.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        openRememberedSubmenu();
    else
        new AfterRelease(this, [this] { openRememberedSubmenu(); });
}

void TForm1::profile_barMouseUp(Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        DrawProfileBar(BarLook::Normal);
}

void TForm1::profile_barMouseEnter()
{
    DrawProfileBar(BarLook::Hover);
}

void TForm1::profile_barMouseLeave()
{
    DrawProfileBar(BarLook::Normal);
}

void TForm1::Button_profileClick()
{
    PROMenu->popup(Button_profile->mapToGlobal(QPoint(0, -PROMenu->sizeHint().height())));
}

int TForm1::ApplyProfile(int32_t p)
{
    if (!Profiles || !Profiles->IsProfile(p) || !Tree1->FirstSelected())
        return 0;
    int accepted = 0;
    for (TaskRow* task : selectedTasks(*Tree1)) {
        if (!OutputSettings::ApplyProfileToTask(task->data, p,
                                                Profiles->Formats[static_cast<size_t>(p)]))
            continue;
        ++accepted;
        Tasks()->RowChanged(task);
        FillOutputCombos(task);
    }
    Tree1->viewport()->update();
    Button_set->setEnabled(true);
    ProfileSettings1->setEnabled(true);
    return accepted;
}

void TForm1::PROMENUClick(QAction* item)
{
    if (!item)
        return;
    ProfileUpdating = true;
    const int32_t p = ProfileMenu::ProfileOfItem(item->objectName().toStdString());
    if (!Tree1->FirstSelected() || !Profiles->IsProfile(p)) {
        ProfileUpdating = false;
        return;
    }
    if (ApplyProfile(p) > 0) {
        const TFormat& f = Profiles->Formats[static_cast<size_t>(p)];
        Profiles->CurrentCategory = f.categoryid;
        Profiles->CurrentProfileName = ProfileMenu::WithoutAmpersands(item->text().toStdString());
        DrawProfileBar(BarLook::Normal);
        QCoreApplication::processEvents();

        if (auto* sub = qobject_cast<QMenu*>(item->parent())) {
            lastClickRoot_ = sub->objectName().toStdString();
            lastClickSubitem_ = static_cast<int32_t>(sub->actions().indexOf(item));
            SetupIni::SetLastClickRoot(lastClickRoot_);
            SetupIni::SetLastClickSubitem(lastClickSubitem_);
            markRemembered(PROMenu, lastClickRoot_, lastClickSubitem_);
        }
        if (p != Profiles->CurrentProfile) {
            Profiles->RecordRecentProfile(p);
            RebuildRecentMenu();
        }
    }
    Tree1->viewport()->update();
    ProfileUpdating = false;
    Button_set->setEnabled(true);
    ProfileSettings1->setEnabled(true);
}

// ---- Quick output settings ----

void TForm1::Button_setClick()
{
    if (Form_seting)
        Form_seting->exec();
}

void TForm1::ClearOutputCombos()
{
    for (QComboBox* c : {Video_size, video_quality, audio_quality}) {
        const QSignalBlocker quiet(c);
        c->clear();
        c->setEditText({});
    }
    // The dialog's fixed lists (aspect ratio, volume) keep their items; the profile lists empty.
    OutputSettings::Lists empty;
    empty.AspectRatio = OutputLists.AspectRatio;
    empty.Audio_Volume = OutputLists.Audio_Volume;
    OutputLists = empty;
    OutputListsTaskID = -1;
}

void TForm1::FillOutputCombos(TaskRow* task)
{
    if (!task || !Profiles)
        return;
    OutputSettings::Lists lists = OutputSettings::FillOutputCombos(task->data, Profiles->Formats);
    if (!lists.hasProfile) {
        ClearOutputCombos();
        Button_set->setEnabled(false);
        ProfileSettings1->setEnabled(false);
        return;
    }
    showList(Video_size, lists.Video_size);
    showList(video_quality, lists.video_quality);
    showList(audio_quality, lists.audio_quality);
    OutputLists = std::move(lists);
    OutputListsTaskID = task->data.ID;
}

void TForm1::Video_sizeChange(QComboBox* sender)
{
    if (ProfileUpdating || !Profiles)
        return;
    TaskRow* task = TopRow(Tree1->FirstSelected());
    if (!task)
        return;
    using OutputSettings::Changed;
    const Changed changed = sender == Video_size      ? Changed::Video_size
                            : sender == video_quality ? Changed::video_quality
                            : sender == audio_quality ? Changed::audio_quality
                                                      : Changed::Other;
    // The quick lists and the dialog's lists hold the same items and selection.
    const bool shown = OutputListsTaskID == task->data.ID && OutputLists.hasProfile;
    if (shown) {
        OutputLists.Video_size.selected = Video_size->currentIndex();
        OutputLists.video_quality.selected = video_quality->currentIndex();
        OutputLists.audio_quality.selected = audio_quality->currentIndex();
    }
    // The other settings are read from the lists; when they show another task (several rows
    // selected), from this task's own values, so nothing of the other task is carried over.
    const OutputSettings::Lists lists =
        shown ? OutputLists : OutputSettings::FillOutputCombos(task->data, Profiles->Formats);
    OutputSettings::Texts texts = OutputSettings::SelectedTexts(lists);
    texts.Video_size = Video_size->currentText().toStdString();
    texts.video_quality = video_quality->currentText().toStdString();
    texts.audio_quality = audio_quality->currentText().toStdString();
    OutputSettings::ApplyOutputChange(task->data, changed, texts);
    Tasks()->RowChanged(task);
    Tree1->viewport()->update();
}
