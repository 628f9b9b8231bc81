// The output folder panel, its choice of value source and the button that
// opens the last report.
#include <string>

#include "form/form1.h"
#include "mainwindow/settings_store.h"
#include "text/path_text.h"

namespace wurlo {

void Form1::cmd_opts_Click() {
    Frame5.Visible = true;
}

void Form1::Dir2_Change() {
    txt_Pfad = Dir2.Path;
}

void Form1::cmd_Datei_Click() {
    // A root ("C:\", "/") already ends in its separator and gets none added.
    txt_Pfad = endsInFolderSeparator(Dir2.Path) ? Dir2.Path : Dir2.Path + kNativeSeparator;
    writeOption(store, "txt_Pfad.Text", txt_Pfad);
    flushOptions(store);
}

void Form1::cmd_exitdatei_Click() {
    // txt_Pfad is stored as it stands, typed text included; the folder list
    // is not copied into it.
    writeOption(store, "txt_Pfad.Text", txt_Pfad);
    writeOption(store, "Dir2.Path", Dir2.Path);
    flushOptions(store);
    Frame5.Visible = false;
}

void Form1::chk_Tabelle_Click() {
    // Kept at once, like the folder chosen in this panel, so that a timed
    // start in a later session reads the way the user asked for.
    writeOption(store, kValueSourceKey, valueSourceSetting(valueSource()));
    flushOptions(store);
}

void Form1::cmd_exec_Click() {
    // A report deleted meanwhile is passed over without a word; what the
    // desktop makes of the file is not examined either.
    if (FileExists(Pfad)) host->OpenWithShell(Pfad);
}

}  // namespace wurlo
