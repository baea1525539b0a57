#pragma once

// The program's windows. Each is created once at start-up, in the order below (the main window
// first), and lives until the program ends; any window reaches the others through these.
// Null before the window is created and after it is destroyed.
class TForm1;
class TForm_Convert;
class TForm_seting;
class TForm_effect;
class TForm_Merge;
class TForm_SavePro;
class TForm_clip;
class TForm_Preferences;
class TForm_info;
class Tlogo_flash;
class TForm_About;
class TForm_crop;
class TForm_Update;

extern TForm1* Form1;
extern TForm_Convert* Form_Convert;
extern TForm_seting* Form_seting;
extern TForm_effect* Form_effect;
extern TForm_Merge* Form_Merge;
extern TForm_SavePro* Form_SavePro;
extern TForm_clip* Form_clip;
extern TForm_Preferences* Form_Preferences;
extern TForm_info* Form_info;
extern Tlogo_flash* logo_flash;
extern TForm_About* Form_About;
extern TForm_crop* Form_crop;
extern TForm_Update* Form_Update;
