/*
 * Runs the same demo dish through Add_Bludo_To_Menu under different values of bShowHSMenu and
 * looks at the composition text left in the dish line. The fixture works on copies of the demo
 * bases and inserts into its own Composition, while the reading of the composition goes through
 * the global Bl_List. That list's size therefore tells whether the reading ran. Since costings
 * pile up in one Composition, slot 1 can be compared with slot 2 at the end.
 */
#include "costing/addbludo.h"

#include "core/registry.h"
#include "model/composition.h"
#include "support/prices_bases.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The demo bases, whose recipes carry composition values and semi-finished products.
class InsertDemo : public ym::test::PricesBases {
protected:
    void makeBases() override { copyDemoBases(); }
    void SetUp() override
    {
        if (!QFile::exists(QStringLiteral(YM_DATA_DIR "/DB/bl_base.mdb")))
            GTEST_SKIP() << "the demo bases are not built (target demo-bases)";
        PricesBases::SetUp();
        comp.Menu_Rations.ReDim(1);
        comp.Menu_Sostav.ReDim(1);
    }
    void TearDown() override
    {
        // Bl_List and HS_Summ are globals that outlive the fixture, so they are emptied here for
        // the next test in the process.
        Bl_List.ReDim(0);
        HS_Summ.ReDim(0);
        PricesBases::TearDown();
    }
    clsProds& addBorsch()
    {
        QString out;
        double markup = 0;
        // The empty yield text asks for the recipe's own yield.
        Add_Bludo_To_Menu(comp, QStringLiteral("Борщ с капустой и картофелем"), QStringLiteral("bl_first"), out, 1, 1,
                          true, markup, 0);
        // A new dish goes to the end of the section, so the last item is the one just added.
        auto dishes = comp.Menu_Rations(1).colBludo();
        return *dishes->Item(dishes->Count())->clsProds();
    }

    Composition comp;
};

TEST_F(InsertDemo, CompositionTextOnlyWithADisplayOn)
{
    // Three is only a marker size: a reading of the composition resizes the list to 1.
    Bl_List.ReDim(3);
    const clsProds& plain = addBorsch();
    EXPECT_TRUE(plain.KodText().isEmpty());
    EXPECT_EQ(Bl_List.UBound(), 3); // untouched with every display off

    option(QStringLiteral("bShowHSMenu"), QStringLiteral("1"));
    const clsProds& shown = addBorsch();
    EXPECT_TRUE(shown.KodText().startsWith(QStringLiteral("белки - "))) << shown.KodText().toStdString();
    EXPECT_TRUE(shown.KodText().endsWith(QStringLiteral(" ккал.")));
    EXPECT_EQ(Bl_List.UBound(), 1);

    // A value the settings dialog never writes runs the reading, but gives no text.
    option(QStringLiteral("bShowHSMenu"), QStringLiteral("2"));
    Bl_List.ReDim(3);
    const clsProds& odd = addBorsch();
    EXPECT_TRUE(odd.KodText().isEmpty());
    EXPECT_EQ(Bl_List.UBound(), 1);
    EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();

    // The display changes nothing of the costing.
    ASSERT_EQ(comp.Menu_Sostav(1).Count(), comp.Menu_Sostav(2).Count());
    // Slot 1 was costed with every display off and slot 2 with the display on.
    for (int i = 1; i <= comp.Menu_Sostav(1).Count(); ++i) {
        const clsProds& a = *comp.Menu_Sostav(1).Item(i)->clsProds();
        const clsProds& b = *comp.Menu_Sostav(2).Item(i)->clsProds();
        EXPECT_EQ(a.KodText(), b.KodText());
        EXPECT_DOUBLE_EQ(a.Brutto(), b.Brutto());
        EXPECT_DOUBLE_EQ(a.En(), b.En());
    }
}

} // namespace
