#pragma once

// The widgets of the main window, one per control, each named after its
// field of the record (objectName too). Built once by buildMainWindowUi();
// the window then only changes their contents, visibility and enabled state.

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace wurlo::app {

class DriveList;
class FileList;
class FolderList;
class PictureBox;
class PictureButton;

struct MainWindowUi {
    // Directly on the window.
    QLabel* lbl_File = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QFrame* Frame5 = nullptr;
    QFrame* Frame3 = nullptr;
    QLabel* Pfad = nullptr;
    QGroupBox* Frame6 = nullptr;
    QLabel* lbl_status = nullptr;
    QListWidget* List_ASM = nullptr;
    QListWidget* List1 = nullptr;
    QGroupBox* Frame1 = nullptr;

    // Frame6: the progress bar.
    QLabel* ProgressBar1 = nullptr;

    // Frame4: the tool strip.
    PictureButton* cmd_file = nullptr;
    QPushButton* cmd_info = nullptr;
    PictureButton* cmd_opts = nullptr;
    PictureButton* cmd_exec = nullptr;
    PictureButton* cmd_tabelle = nullptr;  // opens the results table window
    PictureBox* Image2 = nullptr;
    PictureButton* cmd_exit = nullptr;

    // Frame3: the file selection panel.
    DriveList* Drive1 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* cmd_close = nullptr;
    FolderList* Dir1 = nullptr;
    FileList* File1 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* lbl_stop = nullptr;
    QPushButton* cmd_verzeichnis = nullptr;
    PictureBox* img_stop = nullptr;
    QLabel* Label11 = nullptr;
    QComboBox* combo_zeit = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* lbl_Dir = nullptr;
    QLineEdit* txt_file = nullptr;

    // Frame2: parameter names and values.
    QListWidget* List_param = nullptr;
    QListWidget* List_ergeb = nullptr;
    QLineEdit* txt_feed = nullptr;
    QPushButton* cmd_add = nullptr;
    QPushButton* cmd_clear = nullptr;
    QLabel* lbl_cnt = nullptr;
    QPushButton* cdm_rem = nullptr;
    QLabel* lbl_time = nullptr;

    // Frame1: the probe display of the extraction.
    QLineEdit* P1 = nullptr;
    QLineEdit* txt_P1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* lblr = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* lbll = nullptr;

    // Frame5: the output folder panel.
    QLabel* Label6 = nullptr;
    QLineEdit* txt_Pfad = nullptr;
    DriveList* Drive2 = nullptr;
    FolderList* Dir2 = nullptr;
    PictureBox* Image1 = nullptr;
    QPushButton* cmd_Datei = nullptr;
    QPushButton* cmd_exitdatei = nullptr;
    QCheckBox* chk_Tabelle = nullptr;
};

// Creates every control of the main window on `window` at its place.
void buildMainWindowUi(QWidget* window, MainWindowUi& ui);

}  // namespace wurlo::app
