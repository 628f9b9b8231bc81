#pragma once

// What the folder lists and the file list of the panels show for a folder.
// Names are returned without their folder, in natural order (finder/
// name_match.h), so x.prt.9 stands before x.prt.10. Names that begin with a
// dot are hidden, as file managers hide them. A folder that cannot be listed
// gives an empty list.

#include <string>
#include <vector>

namespace wurlo {

// The files of folder that match one of the patterns of patternText,
// separated by ";" ("*.prt.*;*.asm.*"); letters match without regard to case.
[[nodiscard]] std::vector<std::string> listMatchingFiles(const std::string& folder,
                                                         const std::string& patternText);

// The sub-folders of folder.
[[nodiscard]] std::vector<std::string> listSubfolders(const std::string& folder);

}  // namespace wurlo
