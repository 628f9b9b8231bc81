// Placeholder bodies until this part of the program is written.
#include "engine/form1.h"

namespace wurlo {

std::string Form1::GetExt(const std::string&) { return {}; }
std::string Form1::Zerlege(const std::string&) { return {}; }

}  // namespace wurlo
