// The web library's pieces without a socket: addresses, the token, the JSON
// quoting every value goes through, the table pages, the search box's
// conditions, the window's address of a search and the preview's caching.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/access_token.h"
#include "web/api_routes.h"
#include "web/json_text.h"
#include "web/listen_address.h"
#include "web/page_address.h"
#include "web/table_page.h"
#include "web/table_questions.h"

namespace wurlo::web {
namespace {

TEST(ListenAddress, TakesAddressAndPortAndRefusesTheRest) {
    struct Row {
        const char* text;
        bool ok;
        const char* host;
        int port;
        bool loopback;
    };
    const Row rows[] = {
        {"127.0.0.1:8080", true, "127.0.0.1", 8080, true},
        {"0.0.0.0:80", true, "0.0.0.0", 80, false},
        {"[::1]:9000", true, "::1", 9000, true},
        {"localhost:0", true, "localhost", 0, true},
        {"wurlo.intern:443", true, "wurlo.intern", 443, false},
        {"::1:8080", false, "", 0, false},
        {"127.0.0.1", false, "", 0, false},
        {":8080", false, "", 0, false},
        {"127.0.0.1:65536", false, "", 0, false},
        {"127.0.0.1:-1", false, "", 0, false},
        {"127.0.0.1:80x", false, "", 0, false},
        {"a b:80", false, "", 0, false},
        {"[]:80", false, "", 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Result<ListenAddress> a = parseListenAddress(r.text);
        ASSERT_EQ(a.ok(), r.ok);
        if (!r.ok) {
            EXPECT_EQ(a.error().kind(), ErrorKind::Usage);
            continue;
        }
        EXPECT_EQ(a->host, r.host);
        EXPECT_EQ(a->port, r.port);
        EXPECT_EQ(a->loopback(), r.loopback);
    }
    EXPECT_EQ(parseListenAddress("[::1]:9000")->text(), "[::1]:9000");
}

TEST(AccessToken, FoundInTheHeaderOrTheCookieAndComparedWhole) {
    EXPECT_EQ(bearerToken("Bearer abc"), "abc");
    EXPECT_EQ(bearerToken("Basic abc"), std::nullopt);
    EXPECT_EQ(cookieToken("a=1; wurlo_token=xyz; b=2"), "xyz");
    EXPECT_EQ(cookieToken("xwurlo_token=xyz"), std::nullopt);
    EXPECT_EQ(cookieToken(""), std::nullopt);
    EXPECT_TRUE(sameToken("0123456789abcdef", "0123456789abcdef"));
    EXPECT_FALSE(sameToken("0123456789abcde", "0123456789abcdef"));
    EXPECT_FALSE(sameToken("0123456789abcdefg", "0123456789abcdef"));
    EXPECT_FALSE(sameToken("", "0123456789abcdef"));
    EXPECT_FALSE(sameToken("1123456789abcdef", "0123456789abcdef"));
}

TEST(JsonText, LeavesNoMarkupAndNoLineSeparator) {
    const std::string hostile = "</script><img src=x onerror=\"a()\">&amp;\u2028\u2029\n\x01";
    const std::string quoted = jsonText(hostile);
    EXPECT_EQ(quoted.find_first_of("<>&\n\x01"), std::string::npos) << quoted;
    EXPECT_EQ(quoted.find("\u2028"), std::string::npos);
    EXPECT_EQ(quoted,
              "\"\\u003c/script\\u003e\\u003cimg src=x "
              "onerror=\\\"a()\\\"\\u003e\\u0026amp;\\u2028\\u2029\\n\\u0001\"");
    EXPECT_EQ(jsonText("Ölschraube \u202e"), "\"Ölschraube \u202e\"");
}

ResultTable table(const std::vector<std::vector<TableCell>>& rows) {
    ResultTable t;
    t.header = {"Datei", "Wert"};
    t.rows = rows;
    return t;
}

TEST(TablePage, SortsNumbersByValueAndKeepsEmptyCellsLast) {
    ResultTable t = table({
        {TableCell::ofText("/v/b.prt.1"), TableCell::ofNumber(10, "10")},
        {TableCell::ofText("/v/a.prt.1"), TableCell::empty()},
        {TableCell::ofText("/v/c.prt.1"), TableCell::ofNumber(9, "9.0")},
        {TableCell::ofText("/v/d.prt.1"), TableCell::ofText("zehn")},
    });
    sortTable(t, 1, false);
    auto files = [&] {
        std::vector<std::string> out;
        for (const auto& r : t.rows) out.push_back(r[0].text);
        return out;
    };
    EXPECT_EQ(files(), (std::vector<std::string>{"/v/c.prt.1", "/v/b.prt.1", "/v/d.prt.1", "/v/a.prt.1"}));
    sortTable(t, 1, true);
    EXPECT_EQ(files(), (std::vector<std::string>{"/v/d.prt.1", "/v/b.prt.1", "/v/c.prt.1", "/v/a.prt.1"}));
}

TEST(TablePage, BringsTheAskedRowsWithTheModelsOfTheLinkColumns) {
    const ResultTable t = table({
        {TableCell::ofText("/v/Welle.PRT.3"), TableCell::ofText("<b>")},
        {TableCell::ofText("/v/lager.prt.1"), TableCell::empty()},
        {TableCell::ofText("/v/deckel.prt.1"), TableCell::ofText("x")},
    });
    PageRequest page;
    page.offset = 1;
    page.limit = 1;
    EXPECT_EQ(
        tablePageJson(t, page, linkColumns(t)),
        "{\"header\":[\"Datei\",\"Wert\"],\"rows\":[[\"/v/lager.prt.1\",null]],\"links\":[[\"lager\",null]],"
        "\"total\":3,\"offset\":1,\"limit\":1,\"sort\":null,\"desc\":false}");
    page.offset = 99;  // past the end: no rows, the offset said as it is clamped
    EXPECT_NE(tablePageJson(t, page, {}).find("\"rows\":[],\"links\":[],\"total\":3,\"offset\":3"),
              std::string::npos);
}

TEST(SearchBox, ConditionsOnlyWhenEveryPartIsOne) {
    EXPECT_EQ(valueConditions("MATERIAL=C45")->size(), 1u);
    const auto two = valueConditions(" MATERIAL=C45 ; BENENNUNG~welle ;");
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[1].test, index::ValueTest::Contains);
    EXPECT_EQ((*two)[1].value, "welle");
    EXPECT_FALSE(valueConditions("welle"));
    EXPECT_FALSE(valueConditions("MATERIAL=C45; welle"));
    EXPECT_FALSE(valueConditions(" ; "));
}

TEST(SearchBox, ResultRowsNameTheModelKindFolderAndVersion) {
    ResultTable t;
    t.header = {"Datei", "Bauteile"};
    t.rows = {{TableCell::ofText("/v/teile/Welle.prt.12"), TableCell::empty()},
              {TableCell::ofText("/v/anlage.asm"), TableCell::ofNumber(2, "2")},
              {TableCell::ofText("/v/my.asmx.prt.1"), TableCell::empty()}};
    const ResultTable view = searchView(t, "/v");
    EXPECT_EQ(view.header, (std::vector<std::string>{"Name", "Art", "Ordner", "Version", "Bauteile"}));
    EXPECT_EQ(view.rows[0][0].text, "Welle");
    EXPECT_EQ(view.rows[0][1].text, "Teil");
    EXPECT_EQ(view.rows[0][2].text, "teile");
    EXPECT_EQ(view.rows[0][3].number, 12);
    EXPECT_EQ(view.rows[1][1].text, "Baugruppe");
    EXPECT_EQ(view.rows[1][2].kind, TableCell::Kind::Empty);
    EXPECT_EQ(view.rows[1][3].kind, TableCell::Kind::Empty);
    EXPECT_EQ(view.rows[1][4].text, "2");
    EXPECT_EQ(view.rows[2][0].text, "my");
    EXPECT_EQ(view.rows[2][1].text, "Teil");
}

TEST(SearchPageAddress, EncodesTheTextAndRefusesWhatIsNoWebAddress) {
    EXPECT_EQ(searchPageAddress("http://h:8080/", "A=1; B~x"), "http://h:8080/?q=A%3D1%3B%20B~x");
    EXPECT_EQ(searchPageAddress(" https://h/wurlo ", "Ö&#"), "https://h/wurlo/?q=%C3%96%26%23");
    EXPECT_EQ(searchPageAddress("javascript:alert(1)", "x"), std::nullopt);
    EXPECT_EQ(searchPageAddress("http://", "x"), std::nullopt);
    EXPECT_EQ(searchPageAddress("http://h/?a=1", "x"), std::nullopt);
    EXPECT_EQ(searchPageAddress("", "x"), std::nullopt);
}

TEST(PictureAnswer, CachedForAYearUnderItsHash) {
    const WebAnswer first = pictureAnswer("PNG", "00ff", "");
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.contentType, "image/jpeg");
    EXPECT_EQ(first.body, "PNG");
    const WebAnswer again = pictureAnswer("PNG", "00ff", "\"00ff\"");
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    for (const WebAnswer& a : {first, again}) {
        bool etag = false;
        bool cache = false;
        for (const auto& [name, value] : a.headers) {
            etag |= name == "ETag" && value == "\"00ff\"";
            cache |= name == "Cache-Control" && value.find("max-age=31536000") != std::string::npos;
        }
        EXPECT_TRUE(etag && cache);
    }
}

}  // namespace
}  // namespace wurlo::web
