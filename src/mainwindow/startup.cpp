// Placeholder bodies until this part of the program is written.
#include "engine/form1.h"

namespace wurlo {

void Form1::Form_Load(const std::string&) {}
void Form1::Form_Unload() {}
void Form1::cmd_exit_Click() {}

}  // namespace wurlo
