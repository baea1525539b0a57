/*
 * Defines the window pointers declared in app/ui/Forms.h, each null until CreateProgramWindows
 * sets it and again after DestroyProgramWindows.
 */
#include "app/ui/Forms.h"

TForm1* Form1 = nullptr;
TForm_Convert* Form_Convert = nullptr;
TForm_seting* Form_seting = nullptr;
TForm_effect* Form_effect = nullptr;
TForm_Merge* Form_Merge = nullptr;
TForm_SavePro* Form_SavePro = nullptr;
TForm_clip* Form_clip = nullptr;
TForm_Preferences* Form_Preferences = nullptr;
TForm_info* Form_info = nullptr;
Tlogo_flash* logo_flash = nullptr;
TForm_About* Form_About = nullptr;
TForm_crop* Form_crop = nullptr;
TForm_Update* Form_Update = nullptr;
