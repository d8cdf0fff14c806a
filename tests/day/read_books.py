#!/usr/bin/env python3
"""Prints the workbooks named on the command line as JSON: for each file its sheets in order,
each sheet a list of rows from row 1, each row a list of cell values from column A (formulas as
the values cached in the file, numbers as numbers, dates as ISO texts, empty cells as null).
Exit status 2 when openpyxl is missing."""
import datetime
import json
import sys

try:
    import openpyxl
except ImportError:
    print("python3-openpyxl is not installed", file=sys.stderr)
    sys.exit(2)


def value(v):
    if isinstance(v, (datetime.datetime, datetime.date)):
        return v.isoformat()
    return v


books = {}
for path in sys.argv[1:]:
    wb = openpyxl.load_workbook(path, data_only=True)
    books[path] = [
        {"name": ws.title,
         "rows": [[value(c) for c in row] for row in ws.iter_rows(values_only=True)]}
        for ws in wb.worksheets
    ]
print(json.dumps(books, ensure_ascii=False))
