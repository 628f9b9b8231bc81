#include "form/summary_rows.h"

#include "form/form1.h"

namespace wurlo {

std::vector<TableCell> summaryCells(const Form1& form, const std::vector<std::string>& names, bool read) {
    return summaryCells(names, form.lbl_File, form.List_ergeb.items, form.lastValueTypes, form.List_ASM.items,
                        read);
}

}  // namespace wurlo
