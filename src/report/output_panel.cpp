// Placeholder bodies until this part of the program is written.
#include "engine/form1.h"

namespace wurlo {

void Form1::cmd_opts_Click() {}
void Form1::cmd_Datei_Click() {}
void Form1::cmd_exitdatei_Click() {}
void Form1::Drive2_Change() {}
void Form1::Dir2_Change() {}
void Form1::cmd_exec_Click() {}

}  // namespace wurlo
