#!/usr/bin/env python3
"""Prints a workbook as the tests read it: one line per sheet ("sheet NAME"), then one line per
row with each cell as type:value (str, int, float, datetime or None), tab-separated."""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
for sheet in book.worksheets:
    print("sheet " + sheet.title)
    for row in sheet.iter_rows(values_only=True):
        cells = []
        for value in row:
            if value is None:
                cells.append("None")
            elif isinstance(value, float) and value.is_integer():
                cells.append("number:%d" % int(value))
            elif isinstance(value, (int, float)):
                cells.append("number:%s" % value)
            elif hasattr(value, "strftime"):
                cells.append("date:" + value.strftime("%d/%m/%Y"))
            else:
                cells.append("str:" + str(value))
        print("\t".join(cells))
    widths = [sheet.column_dimensions[c].width for c in ("A", "B", "C", "D")]
    print("widths " + " ".join("%d" % int(w) if w else "-" for w in widths))
