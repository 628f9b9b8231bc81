// Placeholder bodies until this part of the program is written.
#include "engine/form1.h"

namespace wurlo {

bool Form1::DirExists(const std::string&) { return false; }
bool Form1::FileExists(const std::string&) { return false; }
int64_t Form1::SearchFileForText(const std::string&, const std::string&, int64_t) { return 0; }

}  // namespace wurlo
