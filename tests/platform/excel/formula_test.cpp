/*
 * Checks the text side of cell references: reading and printing addresses, shifting them for
 * inserted rows or a copied formula, refusing malformed formulas and turning R1C1 notation into
 * A1. The tests hand strings straight to free functions, so no workbook or application is needed.
 * Table rows stream their input into the failure message, because one loop runs many cases.
 */
#include "platform/excel/formula.h"
#include "platform/values/values.h"

#include <gtest/gtest.h>

using namespace ym::excel;

TEST(Formula, AddressesParseAndPrint)
{
    struct Case {
        const char* text;
        std::optional<Rect> rect;
    };
    // Rect holds top row, left column, bottom row, right column: $K$12 gives {12, 11, 12, 11}, K
    // being the 11th letter. Corners given backwards are put in order, so J7:B7 equals b7:j7.
    const Case cases[] = {
        {"A1", Rect{1, 1, 1, 1}},
        {"$K$12", Rect{12, 11, 12, 11}},
        {"b7:j7", Rect{7, 2, 7, 10}},
        {"J7:B7", Rect{7, 2, 7, 10}},
        {"12:14", Rect{12, 1, 14, kMaxCol}},
        {"C:D", Rect{1, 3, kMaxRow, 4}},
        {"XFD1048576", Rect{kMaxRow, kMaxCol, kMaxRow, kMaxCol}},
        {"XFE1", std::nullopt},
        {"A0", std::nullopt},
        {"A1048577", std::nullopt},
        {"A1:B", std::nullopt},
        {"Итог", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseAddress(QString::fromUtf8(c.text)), c.rect) << c.text;
    EXPECT_EQ(absoluteAddress({12, 11, 12, 11}), "$K$12");
    EXPECT_EQ(absoluteAddress({7, 2, 7, 10}), "$B$7:$J$7");
    EXPECT_EQ(columnLetters(16384), "XFD");
    EXPECT_EQ(columnNumber(u"AA"), 27);
}

TEST(Formula, RowInsertShiftsReferencesIntoMovedRows)
{
    // Three rows inserted at row 12 of "Лист1".
    struct Case {
        const char* home;
        const char* formula;
        const char* shifted;
    };
    // A reference without a sheet name belongs to the formula's home sheet. Rows from 12 on move
    // by 3, so F12 becomes F15 and F11 stays; a row pushed past 1048576 becomes #REF!.
    const Case cases[] = {
        {"Лист1", "F12*D12/1000", "F15*D15/1000"},
        {"Лист1", "F11*D11", "F11*D11"},
        {"Лист1", "SUM($K$10:$K$12)", "SUM($K$10:$K$15)"}, // a range crossing the row grows
        {"Лист1", "SUM(K12:K13)", "SUM(K15:K16)"},
        {"Лист1", "SUM(12:12)+SUM(A:A)", "SUM(15:15)+SUM(A:A)"},
        {"Лист2", "Лист1!A12+A12", "Лист1!A15+A12"}, // only references to the sheet move
        {"Лист2", "'Лист1'!$B$20&\"A12\"", "'Лист1'!$B$23&\"A12\""}, // texts are left alone
        {"Лист1", "LOG10(A12)+Итог", "LOG10(A15)+Итог"},            // functions and names are no references
        {"Лист1", "[1]Лист1!A12", "[1]Лист1!A12"},                  // another workbook
        {"Лист1", "A1048576", "#REF!"},
        {"Лист1", "IF(A12=\"\",\"\",A12*1.5E-3)", "IF(A15=\"\",\"\",A15*1.5E-3)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shiftFormulaRows(QString::fromUtf8(c.formula), QString::fromUtf8(c.home), "Лист1", 12, 3),
                  QString::fromUtf8(c.shifted))
            << c.formula;
}

TEST(Formula, CopyTranslatesRelativePartsOnly)
{
    EXPECT_EQ(translateFormula("F12*D12/1000", -1, 0), "F11*D11/1000");
    // Two rows down and one column right: K12 becomes L14, $A1 moves only its row and B$1 only its
    // column.
    EXPECT_EQ(translateFormula("SUM($K$12:K12)+$A1+B$1", 2, 1), "SUM($K$12:L14)+$A3+C$1");
    EXPECT_EQ(translateFormula("A1+B2", -1, 0), "#REF!+B1");
    EXPECT_EQ(translateFormula("SUM(3:3)", 1, 5), "SUM(4:4)");
}

TEST(Formula, UnreadableFormulasFail)
{
    for (const char* f : {"SUM(A1", "A1)", "\"open", "'Лист1!A1", "'Лист1'A1", "{1,2"}) {
        try {
            checkFormula(QString::fromUtf8(f));
            ADD_FAILURE() << "accepted " << f;
        } catch (const ym::VbError& e) {
            EXPECT_EQ(e.number(), 1004) << f;
        }
    }
    EXPECT_NO_THROW(checkFormula("Лист1!#REF!+SUM({1,2})"));
}

TEST(Formula, R1C1BecomesA1AtTheCell)
{
    // Row 10, column 8 is H10, so RC[-5] is column 3, C10, and RC[-1] is G10.
    EXPECT_EQ(r1c1ToA1("=RC[-5]*(100+RC[-1])/100", 10, 8), "=C10*(100+G10)/100");
    EXPECT_EQ(r1c1ToA1("=R1C1+R[-1]C+ROUND(RC[-2],2)", 5, 3), "=$A$1+C4+ROUND(A5,2)");
    EXPECT_EQ(r1c1ToA1("=RC[-9]", 10, 8), "=#REF!");
}
