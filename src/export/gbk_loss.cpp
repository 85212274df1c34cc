#include "export/gbk_loss.h"

#include <algorithm>
#include <vector>

#include "core/converted_texts.h"
#include "core/text_encoding.h"
#include "export/table_cells.h"

std::size_t cells_gbk_lacks(const TableCells& cells) {
    std::size_t count = 0;
    // Each column's texts checked once: a list repeats its channels, shop
    // and cashier names row after row.
    std::vector<ConvertedTexts> gbk_texts;
    for (std::size_t r = 0; r < cells.row_count(); ++r) {
        const std::size_t columns = cells.cell_count(r);
        while (gbk_texts.size() < columns) {
            gbk_texts.emplace_back(to_gbk);
        }
        for (std::size_t c = 0; c < columns; ++c) {
            const std::string_view text = cells.cell(r, c);
            // "?" is no byte of a GBK double-byte character: every "?" the
            // conversion adds stands for a character lost.
            if (!is_ascii(text) && std::count(text.begin(), text.end(), '?') !=
                                       std::ranges::count(gbk_texts[c].of(text), '?')) {
                ++count;
            }
        }
    }
    return count;
}
