/*
 * Opens libxlsxwriter with dlopen and fills a table of function pointers typed from the library's
 * own header, so a benchmark can call it without linking to it. The work happens on the first call
 * of lxw(); later calls return the same table. Callers have to test ok before using a pointer.
 */
#include "gen/lxw.h"

#include <dlfcn.h>
#include <type_traits>

namespace ym::bench {

const Lxw& lxw()
{
    static const Lxw loaded = [] {
        Lxw x;
        void* h = dlopen("libxlsxwriter.so.4", RTLD_NOW);
        // The unversioned name is a fallback for systems where the first is not found. The handle
        // is not closed on success, since the pointers are valid just while the library stays
        // loaded.
        if (!h)
            h = dlopen("libxlsxwriter.so", RTLD_NOW);
        if (!h)
            return x;
        bool all = true;
        auto get = [&](auto& f, const char* name) {
            // f is a reference to a table member, and the cast needs the plain pointer type behind
            // it.
            f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(dlsym(h, name));
            all = all && f != nullptr;
        };
        get(x.newBook, "workbook_new");
        get(x.addSheet, "workbook_add_worksheet");
        get(x.addFormat, "workbook_add_format");
        get(x.setBold, "format_set_bold");
        get(x.setItalic, "format_set_italic");
        get(x.setSize, "format_set_font_size");
        get(x.setNumFormat, "format_set_num_format");
        get(x.setAlign, "format_set_align");
        get(x.setTop, "format_set_top");
        get(x.setBottom, "format_set_bottom");
        get(x.setLeft, "format_set_left");
        get(x.setRight, "format_set_right");
        get(x.setWrap, "format_set_text_wrap");
        get(x.writeNumber, "worksheet_write_number");
        get(x.writeString, "worksheet_write_string");
        get(x.writeFormula, "worksheet_write_formula");
        get(x.writeBlank, "worksheet_write_blank");
        get(x.merge, "worksheet_merge_range");
        get(x.setColumn, "worksheet_set_column");
        get(x.setRowOpt, "worksheet_set_row_opt");
        get(x.setRow, "worksheet_set_row");
        get(x.setPaper, "worksheet_set_paper");
        get(x.setPortrait, "worksheet_set_portrait");
        get(x.fitToPages, "worksheet_fit_to_pages");
        get(x.setMargins, "worksheet_set_margins");
        get(x.repeatRows, "worksheet_repeat_rows");
        get(x.close, "workbook_close");
        // A single missing symbol makes the whole table unusable, even though the other pointers
        // are set.
        x.ok = all;
        return x;
    }();
    return loaded;
}

} // namespace ym::bench
