// The typed reader on arbitrary bytes: model files come half-copied and from
// releases nobody has seen, so reading them and printing the result must
// never crash, hang or read out of bounds.
//
// Input: the file bytes as they are.

#include <cstdint>
#include <string_view>

#include "typed/typed_output.h"
#include "typed/typed_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace wurlo::typed;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TypedFileResult result;
    result.file = "fuzz.prt.1";
    result.read = true;
    result.model = readTypedModel(bytes);
    // The output forms walk everything the reader produced.
    (void)typedText(result, {});
    (void)typedJsonLine(result, {});
    (void)typedCsv({result}, {});
    return 0;
}
