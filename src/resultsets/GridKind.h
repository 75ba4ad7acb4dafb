#pragma once

// The two kinds of bound grids. They share the scheme (one node per row, cell
// texts on demand, header clicks sort) and differ in a few display and sort
// rules: the generic binding formats floats as "0.######"; the rows grid of a
// result set shows them in their default text form.
enum class GridKind { Generic, ResultRows };
