// Placeholder bodies until this part of the program is written.
#include "engine/form1.h"

namespace wurlo {

void Form1::Verzeichnissuche() {}
void Form1::cmd_verzeichnis_Click() {}
void Form1::img_stop_Click() {}
void Form1::nSearch_MatchFound(const std::string&, const std::string&) {}
void Form1::nSearch_StopSearch(bool&) {}

}  // namespace wurlo
