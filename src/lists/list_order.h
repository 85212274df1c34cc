#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "lists/list_column.h"
#include "lists/text_rows.h"

// The order in which a list shows its rows, as stored rows: Qt-free, so that
// the worker that read a long listing can put it in order before the window
// thread shows it.

// The rows sorted by column, taken in the order shown (stored order when
// shown is empty): equal cells keep that order, except by the list's
// default (time) column, where rows of the same moment follow the order
// number (list_column.h), in the same direction.
std::vector<uint32_t> sorted_rows(const TextRows& rows, std::span<const ListColumn> columns,
                                  int column, bool descending,
                                  const std::vector<uint32_t>& shown = {});

// The rows in the list's default order: by its first time column, ascending;
// empty (the order they came in) for a list without one.
std::vector<uint32_t> default_row_order(const TextRows& rows, std::span<const ListColumn> columns);
