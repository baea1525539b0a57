// The main window's profile bar and menu, quick output settings and "Advanced".
#include "app/ui/MainWindow.h"

#include "platform/ProgramFolder.h"

#include <QComboBox>
#include <QFile>

bool TForm1::LoadProfilesAtStart()
{
    // Until the profile store reads it, the program only requires format.dat to be readable.
    QFile dat(QString::fromStdString(ProgramFolder::programDir() + "format.dat"));
    return dat.open(QIODevice::ReadOnly);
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
