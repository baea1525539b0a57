// The main window's profile bar and menu, quick output settings and "Advanced".
#include "app/ui/MainWindow.h"

#include "profiles/ProfileStore.h"

#include <QComboBox>

bool TForm1::LoadProfilesAtStart()
{
    Profiles = std::make_unique<ProfileStore>();
    return Profiles->LoadProfiles();
}

void TForm1::Button_profileClick() {}
void TForm1::Button_setClick() {}
void TForm1::Video_sizeChange(QComboBox* /*sender*/) {}

void TForm1::ClearOutputCombos()
{
    for (QComboBox* c : {Video_size, video_quality, audio_quality}) {
        c->clear();
        c->setEditText({});
    }
}

void TForm1::FillOutputCombos(TaskRow* /*task*/) {}
