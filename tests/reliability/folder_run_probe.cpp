// The window's folder run without the window, as a program of its own, so
// that a test can run it as a process under a limit the test cannot set
// inside itself (the user's number of processes): the run that "das gesamte
// Verzeichnis durchsuchen" starts, its question answered "Ja", over FOLDER
// with the reports written into OUT. Prints the number of files the run's
// table holds, then every message the run showed.

#include <iostream>

#include "form/form1.h"
#include "tests/support/fake_form_host.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: folder_run_probe FOLDER OUT\n";
        return 2;
    }
    wurlo::test::FakeFormHost host;
    wurlo::Form1 form;
    form.host = &host;
    form.lbl_Dir = argv[1];
    form.txt_Pfad = argv[2];
    form.List_param.Clear();
    form.List_param.AddItem("BENENNUNG");
    form.cmd_verzeichnis_Click();
    std::cout << form.batchTable.rows.size() << " files\n";
    for (const std::string& text : host.boxTexts()) std::cout << text << '\n';
    return 0;
}
