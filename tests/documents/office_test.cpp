// The documents opened by a spreadsheet program that recalculates them (LibreOffice headless),
// when it is installed.
#include "support/doc_fixture.h"

#include "core/excelhelp.h"
#include "documents/cardcmds.h"
#include "documents/menudoc.h"
#include "documents/naryad.h"

#include <QDir>

using namespace doctest;

namespace {

class Office : public DocTest {
protected:
    void SetUp() override
    {
        if (soffice().isEmpty())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed (tools/install-deps.sh --tests installs it): "
                             "the recalculated documents are not checked";
        DocTest::SetUp();
    }
    // The workbook as the office program recalculated and saved it, read with its cached values.
    Book recalculated(const QString& path)
    {
        const QString dir = tmp.path() + "/recalc";
        QDir().mkpath(dir);
        const QString result = convert(path, dir, "xlsx");
        EXPECT_FALSE(result.isEmpty()) << "LibreOffice could not convert " << path.toStdString();
        return readBook(result, true);
    }
};

} // namespace

TEST_F(Office, CardAndMenuRecalculated)
{
    compose();
    option("bNDS", "1");
    Calc_Prev(ctx("blu00010003"));
    Export_All_Menu_In_One_File(ctx());
    ASSERT_EQ(opened.size(), 2);

    const Book card = recalculated(opened[0]);
    expectCells(card, {{"F4", "Борщ \"Домашний\" = новый"},
                       {"I9", "100 шт."},
                       {"L10", "210"},
                       {"I14", "200/25"}, // the yield formula's text
                       {"L12", "2.3625"},
                       {"L13", "2.78775"}});

    const Book menu = recalculated(opened[1]);
    expectCells(menu, {{"A12", "3/1"}, {"A13", "3/3"}, {"A16", "1/2"}, {"J13", "2,79"}, {"B19", "Чай"}});
}

// The borsch, whose eggs are counted in pieces, and the supper: the pattern rows' amounts and sums,
// each dish's subtotal its cost of a portion times its portions, and the order's total.
TEST_F(Office, PurchaseOrderRecalculated)
{
    compose();
    for (int i : {4, 2, 1})
        comp.Menu_Rations(1).colBludo()->Remove(i);
    PreviewNaryad(ctx());
    ASSERT_EQ(opened.size(), 1);
    const Book order = recalculated(opened[0]);
    // Borsch, 5 portions: beet 60 g at 30 руб/кг (1.8 a portion); one egg of 40 g, its line's price
    // per gram 0.3 being the price of a piece (0.3 a portion, 7.5 a kilogram). Tea, 7 portions:
    // 100 g at 5 and 50 g at 25 руб/кг.
    expectCells(order, {{"H11", "0.3"}, {"G11", "30"}, {"I11", "9"},
                        {"H12", "0.2"}, {"G12", "7.5"}, {"I12", "1.5"}, {"I13", "10.5"},
                        {"A14", "Ужин"},
                        {"H15", "0.7"}, {"I15", "3.5"}, {"H16", "0.35"}, {"I16", "8.75"}, {"I17", "12.25"},
                        {"I22", "22.75"}});
}
