// Placeholder bodies until this part of the program is written.
#include "engine/form1.h"

namespace wurlo {

void Form1::cmd_file_Click() {}
void Form1::cmd_close_Click() {}
void Form1::Drive1_Change() {}
void Form1::Dir1_Change() {}
void Form1::File1_Click() {}
void Form1::txt_file_KeyPress(int&) {}
void Form1::ResetWindowWidth() {}

}  // namespace wurlo
