#include "table/xlsx_table_writer.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <system_error>

#include "base/replace_file.h"

namespace wurlo {
namespace {

namespace fs = std::filesystem;

static_assert(XlsxTableWriter::kSheetRowLimit == LXW_ROW_MAX);
constexpr int64_t kMaxColumns = LXW_COL_MAX;
// The most characters a cell holds; a longer text is cut at a character.
constexpr std::size_t kMaxCellBytes = 32767;
// Column widths in characters: wide enough for a short header, never so
// wide that one long path fills the screen.
constexpr double kMinWidth = 6;
constexpr double kMaxWidth = 80;
constexpr double kWidthPadding = 2;

// The length of the well-formed UTF-8 sequence at `at`, or 0.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    uint32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[at + i]);
        if ((c & 0xC0) != 0x80) return 0;
        code = (code << 6) | (c & 0x3F);
    }
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A workbook's reader takes "_xHHHH_" in a cell for the character U+HHHH
// (the way the format writes characters XML cannot carry), so a value that
// holds those letters would be read as another text: "_x0041_" as "A". The
// underscore of each such literal is written as "_x005F_", which readers
// take for the underscore itself.
std::string withLiteralEscapesKept(std::string_view text) {
    std::string out;
    std::size_t copied = 0;  // text before this is in out
    for (std::size_t at = text.find("_x"); at != std::string_view::npos; at = text.find("_x", at + 1)) {
        if (at + 7 > text.size() || text[at + 6] != '_') continue;
        if (!isHexDigit(text[at + 2]) || !isHexDigit(text[at + 3]) || !isHexDigit(text[at + 4]) ||
            !isHexDigit(text[at + 5]))
            continue;
        out.append(text, copied, at - copied);
        out += "_x005F";
        copied = at;
    }
    out.append(text, copied, std::string_view::npos);
    return out;
}

// The text as well-formed UTF-8 without the control characters XML cannot
// carry: a byte that is not UTF-8 (a Linux file name in another code page)
// becomes U+FFFD, a control character other than tab and line ends a blank,
// and a literal "_xHHHH_" is kept as it is (withLiteralEscapesKept). Cut at
// a character boundary to what a cell holds.
std::string cellText(std::string_view original) {
    const std::string kept = withLiteralEscapesKept(original);
    const std::string_view text = kept;
    std::string out;
    out.reserve(std::min(text.size(), kMaxCellBytes));
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceAt(text, i);
        std::string_view piece = length == 0 ? std::string_view("\xEF\xBF\xBD") : text.substr(i, length);
        i += length == 0 ? 1 : length;
        if (piece.size() == 1) {
            const auto c = static_cast<unsigned char>(piece[0]);
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) piece = " ";
        }
        if (out.size() + piece.size() > kMaxCellBytes) break;
        out.append(piece);
    }
    return out;
}

// The width a text needs, in characters (code points).
double textWidth(std::string_view text) {
    double count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count;
}

// A path as UTF-8, the text libxlsxwriter takes for a file name on every
// system (path::string() is the ANSI code page with MSVC).
std::string utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string quoted(const fs::path& path) {
    return "\"" + utf8Of(path) + "\"";
}

Error workbookError(const fs::path& target, lxw_error error) {
    const ErrorKind kind =
        error == LXW_ERROR_MEMORY_MALLOC_FAILED ? ErrorKind::NoMemory : ErrorKind::WriteFailed;
    return Error(kind, "cannot write " + quoted(target) + ": " + lxw_strerror(error));
}

}  // namespace

struct XlsxTableWriter::Workbook {
    lxw_workbook* book = nullptr;
    lxw_format* headerFormat = nullptr;
    std::vector<lxw_worksheet*> sheets;
};

XlsxTableWriter::XlsxTableWriter(int64_t rowsPerSheet)
    : m_rowsPerSheet(std::clamp<int64_t>(rowsPerSheet, 2, kSheetRowLimit)) {}

XlsxTableWriter::~XlsxTableWriter() {
    discard();
}

void XlsxTableWriter::discard() {
    if (m_book && m_book->book) {
        // Closing is the only way to free a workbook; what it writes goes
        // into the temporary file, which the replacing writer removes.
        workbook_close(m_book->book);
        m_book->book = nullptr;
    }
    m_book.reset();
    m_file.reset();
}

Status XlsxTableWriter::begin(const fs::path& target, std::vector<std::string> header) {
    discard();
    m_target = target;
    m_header = std::move(header);
    m_widths.clear();
    if (static_cast<int64_t>(m_header.size()) > kMaxColumns)
        return Error(ErrorKind::Refused, "cannot write " + quoted(target) + ": a sheet holds at most " +
                                             std::to_string(kMaxColumns) + " columns");
    // The temporary file beside the target, created exclusively; the
    // workbook library truncates and fills it by name, on Windows without
    // sharing it.
    Result<ReplacingWriter> file = ReplacingWriter::open(target);
    if (!file) return file.error();
    if (Status left = file->leaveTemporaryToLibrary(); !left) return left.error();
    m_file = std::make_unique<ReplacingWriter>(std::move(*file));

    lxw_workbook_options options{};
    // Rows go to a temporary file as they come, so memory stays flat
    // however long the table is; text cells are then stored inline.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_FALSE;
    m_book = std::make_unique<Workbook>();
    m_book->book = workbook_new_opt(utf8Of(m_file->temporaryPath()).c_str(), &options);
    if (!m_book->book) {
        discard();
        return Error(ErrorKind::NoMemory, "cannot write " + quoted(target) + ": cannot start a workbook");
    }
    m_book->headerFormat = workbook_add_format(m_book->book);
    format_set_bold(m_book->headerFormat);
    return startSheet();
}

Status XlsxTableWriter::startSheet() {
    const std::string name = "Tabelle" + std::to_string(m_book->sheets.size() + 1);
    lxw_worksheet* sheet = workbook_add_worksheet(m_book->book, name.c_str());
    if (!sheet)
        return Error(ErrorKind::NoMemory, "cannot write " + quoted(m_target) + ": cannot add a sheet");
    m_book->sheets.push_back(sheet);
    worksheet_freeze_panes(sheet, 1, 0);
    m_row = 0;
    for (std::size_t c = 0; c < m_header.size(); ++c) {
        if (Status s = writeCell(static_cast<int64_t>(c), TableCell::ofText(m_header[c]), true); !s) return s;
    }
    m_row = 1;
    return {};
}

Status XlsxTableWriter::writeCell(int64_t column, const TableCell& cell, bool header) {
    lxw_worksheet* sheet = m_book->sheets.back();
    const auto row = static_cast<lxw_row_t>(m_row);
    const auto col = static_cast<lxw_col_t>(column);
    lxw_format* format = header ? m_book->headerFormat : nullptr;
    lxw_error error = LXW_NO_ERROR;
    double width = 0;
    // A number Excel cannot hold (not finite) keeps its text.
    if (cell.kind == TableCell::Kind::Number && std::isfinite(cell.number)) {
        error = worksheet_write_number(sheet, row, col, cell.number, format);
        width = textWidth(cell.text);
    } else if (cell.kind != TableCell::Kind::Empty && !cell.text.empty()) {
        const std::string text = cellText(cell.text);
        error = worksheet_write_string(sheet, row, col, text.c_str(), format);
        width = textWidth(text);
    }
    if (error != LXW_NO_ERROR) return workbookError(m_target, error);
    if (m_widths.size() <= static_cast<std::size_t>(column))
        m_widths.resize(static_cast<std::size_t>(column) + 1);
    double& widest = m_widths[static_cast<std::size_t>(column)];
    widest = std::max(widest, width);
    return {};
}

Status XlsxTableWriter::addPicture(int64_t column, std::string_view picture) {
    if (!m_book || m_row < 1 || picture.empty()) return {};
    lxw_worksheet* sheet = m_book->sheets.back();
    const auto row = static_cast<lxw_row_t>(m_row - 1);
    // The previews are 256 pixels wide; the row is set in points (3/4 px).
    constexpr double kSourceSize = 256.0;
    lxw_image_options options{};
    options.x_scale = kPictureSize / kSourceSize;
    options.y_scale = kPictureSize / kSourceSize;
    options.x_offset = 2;
    options.y_offset = 2;
    worksheet_set_row(sheet, row, (kPictureSize + 4) * 0.75, nullptr);
    const lxw_error error = worksheet_insert_image_buffer_opt(
        sheet, row, static_cast<lxw_col_t>(column), reinterpret_cast<const unsigned char*>(picture.data()),
        picture.size(), &options);
    // A picture the library cannot take (not a JPEG or PNG) leaves its cell empty.
    if (error == LXW_ERROR_IMAGE_DIMENSIONS || error == LXW_ERROR_PARAMETER_VALIDATION) return {};
    if (error != LXW_NO_ERROR) return workbookError(m_target, error);
    if (m_widths.size() <= static_cast<std::size_t>(column))
        m_widths.resize(static_cast<std::size_t>(column) + 1);
    // Wide enough for the picture, in characters of about 7 pixels.
    m_widths[static_cast<std::size_t>(column)] = std::max(m_widths[static_cast<std::size_t>(column)], 8.0);
    return {};
}

Status XlsxTableWriter::addRow(const std::vector<TableCell>& row) {
    if (!m_book)
        return Error(ErrorKind::Other, "cannot write " + quoted(m_target) + ": the workbook is not open");
    if (m_row >= m_rowsPerSheet) {
        if (Status s = startSheet(); !s) return s;
    }
    const std::size_t width = std::min(row.size(), m_header.size());
    for (std::size_t c = 0; c < width; ++c) {
        if (Status s = writeCell(static_cast<int64_t>(c), row[c], false); !s) return s;
    }
    ++m_row;
    return {};
}

Status XlsxTableWriter::finish() {
    if (!m_book)
        return Error(ErrorKind::Other, "cannot write " + quoted(m_target) + ": the workbook is not open");
    for (std::size_t c = 0; c < m_widths.size(); ++c) {
        const double width = std::clamp(m_widths[c] + kWidthPadding, kMinWidth, kMaxWidth);
        for (lxw_worksheet* sheet : m_book->sheets)
            worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr);
    }
    const lxw_error closed = workbook_close(m_book->book);
    m_book->book = nullptr;
    m_book.reset();
    if (closed != LXW_NO_ERROR) {
        const Error error = workbookError(m_target, closed);
        discard();
        return error;
    }
    const Status committed = m_file->commit();
    m_file.reset();
    return committed;
}

}  // namespace wurlo
