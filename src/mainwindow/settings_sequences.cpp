// Placeholder bodies until this part of the program is written.
#include "engine/form1.h"

namespace wurlo {

void Form1::RestoreSettings() {}
void Form1::SaveSettings() {}

}  // namespace wurlo
