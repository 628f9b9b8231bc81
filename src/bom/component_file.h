#pragma once

// Which file holds a component: the name-and-kind lookup of a bill of
// materials over the holder's folder and the search folders, each folder
// listed once per bill however many components are looked up in it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "typed/typed_model.h"

namespace wurlo::bom {

// A component name as stored: "NAME", or "INSTANCE<GENERIC>" for a
// family-table instance, whose file is the generic's.
struct ComponentName {
    std::string name;                    // the instance's own name, or the whole name
    std::optional<std::string> generic;  // the generic's name for an instance
    [[nodiscard]] const std::string& fileBase() const { return generic ? *generic : name; }
};
[[nodiscard]] ComponentName splitComponentName(std::string_view stored);

// The folder part of a file text ("\" and "/" both separate), empty for a
// bare file name; a root keeps its separator ("/" of "/x.asm").
[[nodiscard]] std::string folderOf(std::string_view file);

// The folder text and an entry name joined with the native separator, as
// the file text a user would type; a bare entry for the empty folder.
[[nodiscard]] std::string joinFolder(std::string_view folder, std::string_view entry);

class ComponentFileFinder {
public:
    explicit ComponentFileFinder(std::vector<std::string> searchFolders);

    // The file of the component of `baseName` and `kind` held by an assembly
    // in `holderFolder`, or nullopt when no folder looked in has one. A kind
    // that is not known takes a part before an assembly in each folder.
    [[nodiscard]] std::optional<std::string> find(const std::string& holderFolder, std::string_view baseName,
                                                  typed::ComponentKind kind);

private:
    struct Candidate {
        std::string entry;   // the entry's name as stored in the folder
        std::string digits;  // the version without leading zeros; empty for 0
        bool folder = false;
    };
    // Key: the folded base name with ".prt" or ".asm".
    using FolderIndex = std::unordered_map<std::string, Candidate>;

    const FolderIndex& index(const std::string& folder);
    [[nodiscard]] std::optional<std::string> findIn(const std::string& folder, const std::string& key);

    std::vector<std::string> m_searchFolders;
    std::unordered_map<std::string, FolderIndex> m_folders;
};

// The name folded for comparison without regard to case: ASCII letters and
// the Latin-1 capitals of UTF-8 (as in "ÖLSCHRAUBE") made small.
[[nodiscard]] std::string foldName(std::string_view name);

}  // namespace wurlo::bom
