#include "bom/bom_output.h"

#include <gtest/gtest.h>

#include "bom/bom_table.h"
#include "report/table_csv.h"

namespace wurlo::bom {
namespace {

using typed::ParamType;

typed::TypedParameter param(const char* name, ParamType type, const char* text, double real = 0,
                            std::int64_t integer = 0, bool decoded = true) {
    typed::TypedParameter p;
    p.name = name;
    p.type = type;
    p.text = text;
    p.real = real;
    p.integer = integer;
    p.decoded = decoded;
    if (!decoded) p.raw = "01 02";
    return p;
}

// A small bill: the assembly, a part with a parameter of every kind, an
// instance, and a component that was not found. Its rows point into its own
// parameters, so it stays where it was made.
struct SmallBill {
    SmallBill() {
        BomRow top;
        top.level = 0;
        top.name = "GETRIEBE";
        top.kind = typed::ComponentKind::Assembly;
        top.file = "w/getriebe.asm.3";
        top.parameters = topParameters;
        BomRow shaft;
        shaft.level = 1;
        shaft.position = "1";
        shaft.name = "WELLE";
        shaft.kind = typed::ComponentKind::Part;
        shaft.quantity = 2;
        shaft.file = "w/welle.prt.7";
        shaft.parameters = shaftParameters;
        BomRow bit;
        bit.level = 1;
        bit.position = "2";
        bit.name = "BIT_25";
        bit.instanceOf = "BIT";
        bit.kind = typed::ComponentKind::Part;
        bit.file = "w/bit.prt.1";
        BomRow missing;
        missing.level = 1;
        missing.position = "3";
        missing.name = "FEHLT";
        missing.kind = typed::ComponentKind::Assembly;
        missing.problem = RowProblem::NotFound;
        missing.heldBy = "w/getriebe.asm.3";
        rows = {top, shaft, bit, missing};
    }
    SmallBill(const SmallBill&) = delete;
    SmallBill& operator=(const SmallBill&) = delete;

    [[nodiscard]] std::string text() const {
        std::string out;
        for (const BomRow& r : rows) out += bomTextRow(r);
        return out;
    }
    [[nodiscard]] ResultTable table() const {
        const BomTableRows cells(parameterNames);
        ResultTable t;
        t.header = cells.header();
        for (const BomRow& r : rows) t.rows.push_back(cells.cells(r));
        return t;
    }

    std::vector<BomParameter> topParameters{
        {"BENENNUNG", param("BENENNUNG", ParamType::String, "Getriebe \"A\"")}};
    std::vector<BomParameter> shaftParameters{
        {"BENENNUNG", param("BENENNUNG", ParamType::String, "Welle, lang")},
        {"LAENGE", param("LAENGE", ParamType::Real, "", 120.5)},
        {"ANZAHL", param("ANZAHL", ParamType::Integer, "", 0, -3)},
        {"GEPRUEFT", param("GEPRUEFT", ParamType::YesNo, "", 0, 1)},
        {"ALT", param("ALT", ParamType::Real, "", 0, 0, false)},
        {"GEWICHT", std::nullopt},
    };
    std::vector<BomRow> rows;
    std::vector<std::string> parameterNames{"BENENNUNG", "LAENGE", "ANZAHL", "GEPRUEFT", "ALT", "GEWICHT"};
};

TEST(BomOutput, JsonLinesCarryExactlyTheRowFieldsWithTypedValues) {
    const SmallBill bill;
    EXPECT_EQ(bomJsonLine(bill.rows[1]),
              "{\"level\":1,\"name\":\"WELLE\",\"kind\":\"part\",\"quantity\":2,\"file\":\"w/welle.prt.7\","
              "\"instance_of\":null,\"problem\":null,\"mass\":null,\"material\":null,\"parameters\":["
              "{\"name\":\"BENENNUNG\",\"type\":\"string\",\"value\":\"Welle, lang\"},"
              "{\"name\":\"LAENGE\",\"type\":\"real\",\"value\":120.5},"
              "{\"name\":\"ANZAHL\",\"type\":\"integer\",\"value\":-3},"
              "{\"name\":\"GEPRUEFT\",\"type\":\"yes/no\",\"value\":true},"
              "{\"name\":\"ALT\",\"type\":\"real\",\"value\":null},"
              "{\"name\":\"GEWICHT\",\"type\":\"absent\",\"value\":null}]}\n");
    EXPECT_EQ(bomJsonLine(bill.rows[3]),
              "{\"level\":1,\"name\":\"FEHLT\",\"kind\":\"assembly\",\"quantity\":1,\"file\":null,"
              "\"instance_of\":null,\"problem\":\"not "
              "found\",\"mass\":null,\"material\":null,\"parameters\":[]}\n");
    BomRow flat = bill.rows[2];
    flat.level.reset();
    EXPECT_EQ(
        bomJsonLine(flat),
        "{\"level\":null,\"name\":\"BIT_25\",\"kind\":\"part\",\"quantity\":1,\"file\":\"w/bit.prt.1\","
        "\"instance_of\":\"BIT\",\"problem\":null,\"mass\":null,\"material\":null,\"parameters\":[]}\n");
}

TEST(BomOutput, TextIsATreeIndentedByLevel) {
    EXPECT_EQ(SmallBill().text(),
              "GETRIEBE (assembly)  w/getriebe.asm.3\n"
              "    BENENNUNG (string) = Getriebe \"A\"\n"
              "  2 x WELLE (part)  w/welle.prt.7\n"
              "      BENENNUNG (string) = Welle, lang\n"
              "      LAENGE (real) = 120.5\n"
              "      ANZAHL (integer) = -3\n"
              "      GEPRUEFT (yes/no) = YES\n"
              "      ALT (real) = not decodable, raw: 01 02\n"
              "      GEWICHT  absent\n"
              "  1 x BIT_25 (part, instance of BIT)  w/bit.prt.1\n"
              "  1 x FEHLT (assembly)  -  [not found]\n");
}

TEST(BomTable, ColumnsAndCellsForCsvAndWorkbook) {
    const ResultTable table = SmallBill().table();
    EXPECT_EQ(table.header, (std::vector<std::string>{"Ebene", "Position", "Name", "Art", "Menge", "Datei",
                                                      "BENENNUNG", "LAENGE", "ANZAHL", "GEPRUEFT", "ALT",
                                                      "GEWICHT", "Masse", "Werkstoff", "Problem"}));
    ASSERT_EQ(table.rows.size(), 4u);
    for (const auto& row : table.rows) EXPECT_EQ(row.size(), table.header.size());
    const auto& shaft = table.rows[1];
    EXPECT_EQ(shaft[0].kind, TableCell::Kind::Number);
    EXPECT_EQ(shaft[0].number, 1);
    EXPECT_EQ(shaft[3].text, "Teil");
    EXPECT_EQ(shaft[4].kind, TableCell::Kind::Number);
    EXPECT_EQ(shaft[4].number, 2);
    EXPECT_EQ(shaft[7].kind, TableCell::Kind::Number);
    EXPECT_EQ(shaft[7].number, 120.5);
    EXPECT_EQ(shaft[7].text, "120.5");
    EXPECT_EQ(shaft[8].number, -3);
    EXPECT_EQ(shaft[9].text, "YES");
    EXPECT_EQ(shaft[10].text, "- nicht lesbar -");
    EXPECT_EQ(shaft[11].kind, TableCell::Kind::Empty);
    EXPECT_EQ(shaft[12].kind, TableCell::Kind::Empty);
    const auto& missing = table.rows[3];
    EXPECT_EQ(missing[3].text, "Baugruppe");
    EXPECT_EQ(missing[5].kind, TableCell::Kind::Empty);
    EXPECT_EQ(missing[14].text, "nicht gefunden");
    EXPECT_EQ(table.rows[0][1].text, "");  // row 0 has no position

    const std::string csv = csvTableText(table);
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(
        csv.find("\r\n1,1,WELLE,Teil,2,w/welle.prt.7,\"Welle, lang\",120.5,-3,YES,'- nicht lesbar -,,,,\r\n"),
        std::string::npos)
        << csv;
}

TEST(BomOutput, ProblemLinesNameTheRowAndItsHolder) {
    const SmallBill bill;
    EXPECT_EQ(problemLine(bill.rows[1]), "");
    EXPECT_EQ(problemLine(bill.rows[3]), "position 3, FEHLT (assembly) in \"w/getriebe.asm.3\": not found");
    BomRow folder = bill.rows[1];
    folder.problem = RowProblem::Unreadable;
    folder.problemDetail = "is a folder";
    folder.heldBy = "w/getriebe.asm.3";
    EXPECT_EQ(problemLine(folder),
              "position 1, WELLE (part) in \"w/getriebe.asm.3\": cannot read \"w/welle.prt.7\": is a folder");
}

}  // namespace
}  // namespace wurlo::bom
