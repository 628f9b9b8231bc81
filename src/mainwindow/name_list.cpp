// Placeholder bodies until this part of the program is written.
#include "engine/form1.h"

namespace wurlo {

void Form1::cmd_add_Click() {}
void Form1::cdm_rem_Click() {}
void Form1::cmd_clear_Click() {}
void Form1::List_param_Click() {}

}  // namespace wurlo
