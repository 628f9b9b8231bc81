// The typed reader on arbitrary bytes: model files come half-copied and from
// releases nobody has seen, so reading them and printing the result must
// never crash, hang or read out of bounds.
//
// Input: the file bytes as they are.

#include <cstdint>
#include <string_view>

#include "typed/thumbnail.h"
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
    // The preview with its bytes: a compressed one is decoded whole, and
    // must agree with the look at its start that the model took.
    const auto picture = readThumbnail(bytes, true);
    if (picture && result.model.thumbnail &&
        (picture->width != result.model.thumbnail->width ||
         picture->height != result.model.thumbnail->height))
        __builtin_trap();
    return 0;
}
