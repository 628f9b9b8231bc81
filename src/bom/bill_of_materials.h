#pragma once

// The bill of materials of an assembly file: its whole component tree, read
// from the model files of a folder (and the search folders) alone.
//
// A component NAME of kind part is the file name.prt or name.prt.N, of kind
// assembly name.asm or name.asm.N, the base name compared without regard to
// case. The folder of the assembly file that holds the component is looked in
// first, then each search folder in order (not their sub-folders); the first
// folder holding any version wins, and in it the highest N (no number counts
// as 0). A family-table instance stored as "INSTANCE<GENERIC>" is read from
// the generic's file.
//
// Every model file is read once per bill however often it is used, the reads
// of one level of the tree at a time on all cores. The bill is held as the
// graph of its files (a sub-assembly used in many places is one node), each
// file's parameters once; a row is a few numbers that point into that graph,
// and the text of a row is made only when it is asked for. So the memory of
// a bill is bounded whatever the tree: see BomOptions. Building never fails
// as a whole: a component that cannot be had is a row that says why.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "typed/typed_model.h"

namespace wurlo::bom {

enum class RowProblem : std::uint8_t {
    None,
    NotFound,    // no file of the component's name and kind in any folder looked in
    Unreadable,  // a file was found but could not be read (see BomRow::problemDetail)
    Cycle,       // an assembly that is already on the path from the top; not expanded
    Depth,       // an assembly on the deepest level allowed whose components are not listed
};

// null for None, else "not found", "unreadable", "cycle", "depth".
[[nodiscard]] const char* rowProblemName(RowProblem problem);

struct BomParameter {
    std::string name;                            // the asked name, or the model's own spelling
    std::optional<typed::TypedParameter> value;  // nullopt: the model lacks the name ("absent")
};

// One row as the outputs see it. Its parameters are the bill's own: the row
// is valid as long as the bill it came from.
struct BomRow {
    std::optional<int> level;  // 0 for the assembly itself; nullopt in a flat bill
    std::string name;          // the component's name; an instance's own name without "<GENERIC>"
    typed::ComponentKind kind = typed::ComponentKind::Unknown;
    std::int64_t quantity = 1;              // records in the holding assembly; in a flat bill the total
    std::optional<std::string> file;        // the file read, as the search spelled it
    std::optional<std::string> instanceOf;  // the generic of a family-table instance
    RowProblem problem = RowProblem::None;
    // The bill was cut here: the row's sub-tree is not listed whole (the row
    // limit, or its file's data did not fit the memory bound), or in a flat
    // bill its total counts only the paths walked.
    bool cut = false;
    // The reader could not read the row's file wholly: its components or
    // parameters may be missing (the bill's warnings say which).
    bool readIncomplete = false;
    // The true quantity is larger than the largest count (2^63 - 1), which
    // `quantity` then holds.
    bool quantityTooLarge = false;
    std::string problemDetail;  // English, why an unreadable file could not be read
    std::string heldBy;         // the file of the assembly holding it (the first one in a flat bill)
    // The asked names in order, or every user parameter of the model when no
    // names were asked; empty when no model was read.
    std::span<const BomParameter> parameters;
    // The model's computed mass properties and its material, where the
    // model was read and holds them.
    std::optional<typed::MassProperties> mass;
    std::string material;  // empty: none assigned
    std::string units;     // the model's unit system; empty if not given
    // Position of the row in the tree, "1", "1.2", ...; empty for row 0. In a
    // flat bill the row's number, from 1.
    std::string position;

    // True when the row has anything the Problem column shows.
    [[nodiscard]] bool hasProblem() const {
        return problem != RowProblem::None || cut || readIncomplete || quantityTooLarge;
    }
    // True when the row makes the bill fail (exit status 1): a problem, the
    // bill's own cut or a quantity too large; a file read incompletely is a
    // warning only.
    [[nodiscard]] bool fails() const { return problem != RowProblem::None || cut || quantityTooLarge; }
};

// The row's problems in English, joined by ", " ("not found", "cut",
// "read incompletely", "quantity too large"); empty when it has none.
[[nodiscard]] std::string rowProblemText(const BomRow& row);

struct BillData;

class BillOfMaterials {
public:
    BillOfMaterials();

    bool flat = false;
    // The parameter columns: the asked names, or the union of the rows' own
    // names in order of first appearance (compared without regard to case).
    std::vector<std::string> parameterNames;
    // What the reader said about files in the bill that it could not read
    // wholly (a component list that may be incomplete, a table cut short),
    // and the files whose data the memory bound left out, in English, one
    // line each without line end.
    std::vector<std::string> warnings;
    // The walk stopped at BomOptions::maxRows: rows after that are missing.
    // The rows it touched say "cut".
    bool cut = false;
    // Stopped on request before it was complete: the rows are not to be used.
    bool stopped = false;
    std::size_t filesRead = 0;   // model files read for the bill
    std::size_t filesFound = 0;  // model files found for it (read or not)

    [[nodiscard]] std::size_t rowCount() const;
    // The row at `index` (< rowCount()), made on each call.
    [[nodiscard]] BomRow row(std::size_t index) const;
    // The rows with fails() true.
    [[nodiscard]] std::size_t problemCount() const;

private:
    friend class Builder;
    std::shared_ptr<BillData> m_data;
};

// Reads one model file; the default reads it from the disk. Tests put in
// their own to make files fail or change while the bill is built.
using ModelReader = std::function<Result<typed::TypedModel>(const std::string& file)>;

struct BomOptions {
    std::vector<std::string> searchFolders;  // --search-path, in order
    std::vector<std::string> names;          // -p; empty: every user parameter
    bool flat = false;
    int maxDepth = 50;  // the deepest level listed; assemblies there are not expanded
    int jobs = 0;       // reading threads; 0: one per core
    // The most rows a multi-level walk lists (a row costs 32 bytes). Sub-
    // assemblies used in two places on each of many levels multiply the
    // rows; a crafted tree could otherwise ask for more than any output
    // holds. A flat bill of a tree without cycles is summed over the graph
    // and never cut; one with a cycle walks its paths, at most this many.
    std::size_t maxRows = 1'000'000;
    // The most bytes of the files' parameters and component names the bill
    // keeps. A file whose data does not fit keeps none, and its rows say
    // "cut".
    std::size_t maxModelBytes = std::size_t{64} << 20;
    ModelReader reader;
    // Asked between reads and rows; true stops the bill, which is then
    // incomplete (BillOfMaterials::stopped). Empty: never stops.
    std::function<bool()> stopRequested;
};

[[nodiscard]] BillOfMaterials buildBillOfMaterials(const std::string& assemblyFile,
                                                   const BomOptions& options);

// The model file from the disk, with the reason it could not be read.
[[nodiscard]] Result<typed::TypedModel> readModelFromDisk(const std::string& file);

}  // namespace wurlo::bom
