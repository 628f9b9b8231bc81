#include "typed/model_facts.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/support/real_data.h"
#include "typed/compressed_section.h"
#include "typed/sections.h"
#include "typed/thumbnail.h"
#include "typed/typed_reader.h"

namespace wurlo::typed {
namespace {

using namespace std::string_literals;

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string hexOf(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

double fromIeee(std::uint64_t bits) {
    return std::bit_cast<double>(bits);
}

// Volumes, densities and materials of real files, each number checked
// against the bytes the file holds at its place: the stored real (code
// byte and value bytes) and the IEEE double those bytes stand for by the
// codes of docs/FORMAT.md (2D: top byte 40 and seven bytes; 23: top byte
// 3E; 78: top bytes 3FED and six bytes; ED: all eight; 2F 8F 40: 1000;
// 0F: 1.0).
TEST(ModelFacts, MassMaterialAndUnitsOfRealFilesAsTheBytesHoldThem) {
    WURLO_REQUIRE_REALDATA();
    struct Stored {
        std::size_t offset;
        const char* bytes;
        std::uint64_t ieee;
    };
    struct Row {
        const char* file;
        std::optional<Stored> volume;
        std::optional<Stored> density;  // nullopt with a volume: not decodable
        bool defaultDensity;
        const char* material;  // nullptr: none
        const char* units;
    } rows[] = {
        {"bearing.prt.9", Stored{20856, "2D A9 54 3F 4A EC B5 76", 0x40A9543F4AECB576},
         Stored{20759, "23 40 CE FB DD A3 04 BD", 0x3E40CEFBDDA304BD}, false, "STEEL",
         "millimeter Newton Second (mmNs)"},
        {"bighexbolt.prt.3", Stored{67483, "2D A7 A9 45 CF D7 45 D5", 0x40A7A945CFD745D5},
         Stored{67400, "0F", 0x3FF0000000000000}, true, nullptr, "millimeter Newton Second (mmNs)"},
        {"kvt_339m3.prt", Stored{61980, "2D 50 2D 27 01 02 F3 D0", 0x40502D270102F3D0},
         Stored{61883, "23 E0 40 BF E3 B0 3E 21", 0x3EE040BFE3B03E21}, false, nullptr, "PSOLunit"},
        {"skf_61801.prt.1", Stored{113070, "2D 88 83 91 52 2D 93 77", 0x40888391522D9377},
         Stored{112987, "0F", 0x3FF0000000000000}, true, nullptr, "millimeter Newton Second (mmNs)"},
        // Assemblies: the average density over the components.
        {"asm0006truck.asm.3", Stored{10734, "ED 41 06 64 34 09 98 30 0C", 0x410664340998300C},
         Stored{10706, "78 BC D3 D6 5A 2A 9E", 0x3FEDBCD3D65A2A9E}, false, nullptr,
         "millimeter Newton Second (mmNs)"},
        {"engine.asm", Stored{57865, "ED 41 15 C8 F1 03 B7 06 BF", 0x4115C8F103B706BF},
         Stored{57841, "2F 8F 40", 0x408F400000000000}, false, nullptr, "MM_KG_SEC"},
        // The average density is stored in a form not decoded: no mass.
        {"baseplate.asm.2", Stored{10766, "2D BB E6 02 06 22 BF 60", 0x40BBE6020622BF60}, std::nullopt, false,
         nullptr, "millimeter Newton Second (mmNs)"},
        // A material, but no mass properties computed.
        {"GB_Yang.prt.1", std::nullopt, std::nullopt, false, "PA66MD25V0", nullptr},
        {"shaft.prt", std::nullopt, std::nullopt, false, nullptr, "millimeter Kilogram Sec (mmKs)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const auto path = test::realModelFile(row.file);
        ASSERT_TRUE(path.has_value());
        const std::string data = readAll(*path);
        const TypedModel model = readTypedModel(data);
        auto stored = [&](const Stored& s) {
            const std::size_t n = (std::string_view(s.bytes).size() + 1) / 3;
            EXPECT_EQ(hexOf(std::string_view(data).substr(s.offset, n)), s.bytes);
            return fromIeee(s.ieee);
        };
        if (!row.volume) {
            EXPECT_FALSE(model.mass.has_value());
        } else {
            ASSERT_TRUE(model.mass.has_value());
            EXPECT_EQ(model.mass->volume, stored(*row.volume));
            if (row.density) {
                const double density = stored(*row.density);
                ASSERT_TRUE(model.mass->density.has_value());
                EXPECT_EQ(*model.mass->density, density);
                ASSERT_TRUE(model.mass->mass.has_value());
                EXPECT_EQ(*model.mass->mass, model.mass->volume * density);
            } else {
                EXPECT_FALSE(model.mass->density.has_value());
                EXPECT_FALSE(model.mass->mass.has_value());
            }
            EXPECT_EQ(model.mass->defaultDensity, row.defaultDensity);
            EXPECT_TRUE(model.mass->surfaceArea.has_value());
            EXPECT_TRUE(model.mass->centreOfGravity.has_value());
        }
        if (row.material) {
            ASSERT_TRUE(model.material.has_value());
            EXPECT_EQ(model.material->name, row.material);
        } else {
            EXPECT_FALSE(model.material.has_value());
        }
        if (row.units) {
            EXPECT_EQ(model.units, row.units);
        }
    }
    // The material's own density property, where it gives one.
    const auto bearing = readTypedModel(readAll(*test::realModelFile("bearing.prt.9")));
    ASSERT_TRUE(bearing.material && bearing.material->density);
    EXPECT_EQ(*bearing.material->density, fromIeee(0x3E40CEFBDDA304BD));
    const auto yang = readTypedModel(readAll(*test::realModelFile("GB_Yang.prt.1")));
    ASSERT_TRUE(yang.material && yang.material->density);
    EXPECT_DOUBLE_EQ(*yang.material->density, 0.00136);
}

// The system parameter PTC_MATERIAL_NAME names the same material as the
// mass properties in every real file that holds both, and stands in where
// the mass properties name none.
TEST(ModelFacts, TheMaterialParameterAgreesWithTheMassProperties) {
    WURLO_REQUIRE_REALDATA();
    int both = 0;
    for (const auto& path : test::realModelFiles()) {
        SCOPED_TRACE(path.filename().string());
        const TypedModel model = readTypedModel(readAll(path));
        if (model.materialParameter.empty()) continue;
        ASSERT_TRUE(model.material.has_value());
        EXPECT_EQ(model.material->name, model.materialParameter);
        ++both;
    }
    EXPECT_EQ(both, 4);  // bearing, bearing_mir and the two GB_Yang parts
    TypedModel onlyParameter;
    onlyParameter.materialParameter = "AL";
    readModelFacts("", onlyParameter);
    ASSERT_TRUE(onlyParameter.material.has_value());
    EXPECT_EQ(onlyParameter.material->name, "AL");
    EXPECT_FALSE(onlyParameter.material->density.has_value());
}

// Where a file holds both, the computed values agree with their copies in
// the parameter table's mass property set (PRO_MP_VOLUME, PRO_MP_COGX, ...),
// which keep a coordinate of less than 1e-4 as 0.
TEST(ModelFacts, AgreeWithTheMassPropertyParametersOnRealFiles) {
    WURLO_REQUIRE_REALDATA();
    int compared = 0;
    for (const auto& path : test::realModelFiles()) {
        SCOPED_TRACE(path.filename().string());
        ReadOptions options;
        options.massProperties = true;
        const TypedModel model = readTypedModel(readAll(path), options);
        std::map<std::string, double> copies;
        for (const TypedParameter& p : model.massProperties)
            if (p.type == ParamType::Real && p.decoded) copies[p.name] = p.real;
        auto agree = [&](const char* name, double value) {
            const auto it = copies.find(name);
            if (it == copies.end()) return;
            // The copies hold values below 1e-4 as 0 (a centre of gravity
            // on an axis); everything else to the last digits.
            EXPECT_NEAR(value, it->second, std::max(1e-4, 1e-9 * std::abs(value))) << name;
            ++compared;
        };
        if (!model.mass) {
            // No computed values: no copy says otherwise.
            if (copies.count("PRO_MP_VOLUME")) {
                EXPECT_EQ(copies["PRO_MP_VOLUME"], 0.0);
            }
            continue;
        }
        agree("PRO_MP_VOLUME", model.mass->volume);
        if (model.mass->surfaceArea) agree("PRO_MP_AREA", *model.mass->surfaceArea);
        if (model.mass->mass) agree("PRO_MP_MASS", *model.mass->mass);
        if (model.mass->centreOfGravity) {
            agree("PRO_MP_COGX", (*model.mass->centreOfGravity)[0]);
            agree("PRO_MP_COGY", (*model.mass->centreOfGravity)[1]);
            agree("PRO_MP_COGZ", (*model.mass->centreOfGravity)[2]);
        }
    }
    EXPECT_GT(compared, 40);
}

// Every preview of the real files is a whole JPEG: FF D8 where the section
// begins, FF D9 exactly at its end (stored as it is, or the end of the
// decompressed bytes, whose length the table states), and 256 x 256.
TEST(Thumbnail, EveryPreviewOfTheRealFilesIsAWholePicture) {
    WURLO_REQUIRE_REALDATA();
    int previews = 0;
    int compressed = 0;
    for (const auto& path : test::realModelFiles()) {
        SCOPED_TRACE(path.filename().string());
        const std::string data = readAll(path);
        const auto section = findListedSection(data, "THMB_IMG_MAIN");
        const auto thumbnail = readThumbnail(data);
        ASSERT_EQ(section.has_value(), thumbnail.has_value());
        if (!section) continue;
        ++previews;
        const std::string_view stored =
            std::string_view(data).substr(section->begin, section->end - section->begin);
        if (isCompressStream(stored)) {
            ++compressed;
            EXPECT_EQ(thumbnail->jpeg.size(), section->dataLength);
        } else {
            EXPECT_EQ(thumbnail->jpeg, stored);
        }
        EXPECT_EQ(hexOf(std::string_view(thumbnail->jpeg).substr(0, 2)), "FF D8");
        EXPECT_EQ(hexOf(std::string_view(thumbnail->jpeg).substr(thumbnail->jpeg.size() - 2)), "FF D9");
        EXPECT_EQ(thumbnail->width, 256);
        EXPECT_EQ(thumbnail->height, 256);
        EXPECT_EQ(thumbnail->bytes, thumbnail->jpeg.size());
        // Read without its bytes, as the typed reader does unless asked,
        // the picture has the same size and length.
        const auto sized = readThumbnail(data, false);
        ASSERT_TRUE(sized.has_value());
        EXPECT_TRUE(sized->jpeg.empty());
        EXPECT_EQ(sized->bytes, thumbnail->bytes);
        EXPECT_EQ(sized->width, thumbnail->width);
        EXPECT_EQ(sized->height, thumbnail->height);
    }
    EXPECT_EQ(previews, 43);
    EXPECT_EQ(compressed, 8);
    // bearing.prt.9 lists its preview only in the second table of contents.
    const std::string bearing = readAll(*test::realModelFile("bearing.prt.9"));
    const std::size_t second = bearing.find("#UGC_TOC ", bearing.find("#UGC_TOC ") + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(bearing.find("\nTHMB_IMG_MAIN "), bearing.find("\nTHMB_IMG_MAIN ", second));
    ASSERT_TRUE(readThumbnail(bearing).has_value());
}

// A picture is taken only whole: cut, without its end marker or without a
// frame header there is none, and the size is read from the frame header
// behind any number of other segments.
TEST(Thumbnail, TheSizeComesFromTheFrameHeader) {
    const std::string app = "\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"s;
    const std::string frame = "\xFF\xC0\x00\x11\x08\x00\x40\x01\x00\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"s;
    const std::string scan = "\xFF\xDA\x00\x02\x12\x34\xFF\xD9"s;
    struct Row {
        const char* what;
        std::string jpeg;
        int width;  // 0: none
        int height;
    } rows[] = {
        {"frame after an application segment", "\xFF\xD8"s + app + frame + scan, 256, 64},
        {"fill bytes in front of a marker", "\xFF\xD8\xFF\xFF"s + app + frame + scan, 256, 64},
        {"progressive frame", "\xFF\xD8"s + app + "\xFF\xC2"s + frame.substr(2) + scan, 256, 64},
        {"no frame before the scan", "\xFF\xD8"s + app + scan, 0, 0},
        {"a segment longer than the bytes", "\xFF\xD8\xFF\xE0\x7F\xFF"s, 0, 0},
        {"no start marker", app + frame + scan, 0, 0},
        {"a zero width", "\xFF\xD8"s + frame.substr(0, 7) + "\x00\x00"s + frame.substr(9) + scan, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto size = jpegSize(row.jpeg);
        if (row.width == 0) {
            EXPECT_FALSE(size.has_value());
            continue;
        }
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width, row.width);
        EXPECT_EQ(size->height, row.height);
    }
}

// The elements of a real array with its count, with repeats and nulls.
TEST(ModelFacts, RealArrayElements) {
    // F8 03, 1.0, repeated once, -1.0; then an array without its count.
    const std::string withCount = "\xF8\x03\x0F\xE4\x10"s;
    auto values = realElements(withCount, 0, withCount.size(), 3);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[1], 1.0);
    EXPECT_EQ(values[2], -1.0);
    const std::string bare = "\x18\xE1\x0E"s;
    values = realElements(bare, 0, bare.size(), 3);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 0.0);
    EXPECT_FALSE(values[1].has_value());
    EXPECT_EQ(values[2], 0.5);
    // Cut short: fewer, never read past the end.
    EXPECT_EQ(realElements(withCount, 0, 3, 3).size(), 1u);
    EXPECT_TRUE(realElements("\xE4"s, 0, 1, 3).empty());
}

}  // namespace
}  // namespace wurlo::typed
