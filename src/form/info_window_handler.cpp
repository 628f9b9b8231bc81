#include "form/form1.h"

namespace wurlo {

// The window decides whether the info window is new (placed and slid in) or
// already open (only shown again).
void Form1::cmd_info_Click() {
    host->ShowInfoWindow();
}

}  // namespace wurlo
