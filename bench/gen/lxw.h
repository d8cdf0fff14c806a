#pragma once
// libxlsxwriter, loaded at run time so that a benchmark needs no link setting of its own: the
// baseline that writes the same cells and formats as a document.
#include <xlsxwriter.h>

namespace ym::bench {

struct Lxw {
    decltype(&workbook_new) newBook = nullptr;
    decltype(&workbook_add_worksheet) addSheet = nullptr;
    decltype(&workbook_add_format) addFormat = nullptr;
    decltype(&format_set_bold) setBold = nullptr;
    decltype(&format_set_italic) setItalic = nullptr;
    decltype(&format_set_font_size) setSize = nullptr;
    decltype(&format_set_num_format) setNumFormat = nullptr;
    decltype(&format_set_align) setAlign = nullptr;
    decltype(&format_set_top) setTop = nullptr;
    decltype(&format_set_bottom) setBottom = nullptr;
    decltype(&format_set_left) setLeft = nullptr;
    decltype(&format_set_right) setRight = nullptr;
    decltype(&format_set_text_wrap) setWrap = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&worksheet_write_formula) writeFormula = nullptr;
    decltype(&worksheet_write_blank) writeBlank = nullptr;
    decltype(&worksheet_merge_range) merge = nullptr;
    decltype(&worksheet_set_column) setColumn = nullptr;
    decltype(&worksheet_set_row_opt) setRowOpt = nullptr;
    decltype(&worksheet_set_row) setRow = nullptr;
    decltype(&worksheet_set_paper) setPaper = nullptr;
    decltype(&worksheet_set_portrait) setPortrait = nullptr;
    decltype(&worksheet_fit_to_pages) fitToPages = nullptr;
    decltype(&worksheet_set_margins) setMargins = nullptr;
    decltype(&worksheet_repeat_rows) repeatRows = nullptr;
    decltype(&workbook_close) close = nullptr;
    bool ok = false;
};

// The loaded library; ok is false when it is not installed.
const Lxw& lxw();

} // namespace ym::bench
