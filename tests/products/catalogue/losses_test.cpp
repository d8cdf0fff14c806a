#include "products/losses.h"
#include "products/prodfixture.h"

#include "core/registry.h"

#include <gtest/gtest.h>

namespace {

class Losses : public prodtest::ProdBases {
protected:
    // Shows product code as the window does and returns its key.
    Prod_Key show(qint32 code)
    {
        Prod_Load();
        Prod_Move_To(Prod_Pos_Of(code));
        return Prod_Current();
    }
    // The grid's rows as "name=value shown in per cent", and the standard value.
    static QStringList rows()
    {
        QStringList out;
        for (const Meh_Row& r : Meh_Read().rows)
            out << r.name + "=" + Meh_Show(r.value, false);
        return out;
    }
    static QString out() { return Meh_Show(Fld("Out").value(), false); }
};

TEST_F(Losses, ThreeShapesOfTheGrid)
{
    show(1);
    Meh_Table t = Meh_Read();
    EXPECT_EQ(t.shape, Meh_Shape::Seasonal);
    ASSERT_EQ(t.rows.size(), 12);
    EXPECT_EQ(rows().first(), "январь=61,00");
    EXPECT_EQ(rows().last(), "декабрь=72,00");
    EXPECT_EQ(t.rows[2].field, 3);

    show(2);
    EXPECT_EQ(Meh_Read().shape, Meh_Shape::Variants);
    EXPECT_EQ(rows(), (QStringList{"очистка=80,00", "нарезка=75,00", "соломка=70,00"}));

    show(3);
    t = Meh_Read();
    EXPECT_EQ(t.shape, Meh_Shape::Standard);
    ASSERT_EQ(t.rows.size(), 1);
    EXPECT_EQ(t.rows[0].field, 0);
    EXPECT_EQ(rows(), QStringList{"(стандартн.)=90,00"});

    // Ticking the seasonal box shows the months over the variants' values.
    const Prod_Key carrot = show(2);
    ASSERT_TRUE(Prod_Set_Seasonal(carrot, true));
    EXPECT_EQ(rows().mid(0, 3), (QStringList{"январь=80,00", "февраль=75,00", "март=70,00"}));
    EXPECT_EQ(product(2, "l72").toInt(), 1);
}

TEST_F(Losses, ValuesShownAndTypedAsSharesOrYields)
{
    struct Shown {
        QVariant stored;
        bool yield;
        const char* text;
    };
    const Shown shown[] = {
        {80.0, false, "80,00"}, {80.0, true, "125,00"}, {0.0, false, "0,00"}, {0.0, true, ""},
        {QVariant(), false, ""}, {QVariant(), true, ""}, {QString("72.5"), false, "72,50"},
    };
    for (const Shown& s : shown)
        EXPECT_EQ(Meh_Show(s.stored, s.yield), s.text) << s.stored.toString().toStdString() << " " << s.yield;

    struct Typed {
        const char* text;
        bool yield;
        std::optional<double> share; // nullopt: refused with a box
    };
    const Typed typed[] = {
        {"80", false, 80},   {"72,5", false, 72.5}, {"72.5", false, 72.5}, {"100", false, 100},
        {"125", true, 80},   {"100", true, 100},    {"-5", false, {}},     {"150", false, {}},
        {"0", false, {}},    {"abc", false, {}},    {"", false, {}},       {",", false, {}},
        {"1,,2", false, {}}, {"0", true, {}},       {"50", true, {}},      {"1e999", true, {}},
    };
    for (const Typed& t : typed) {
        dlg->clear();
        EXPECT_EQ(Meh_Typed(QString::fromUtf8(t.text), t.yield), t.share) << t.text << " " << t.yield;
        EXPECT_EQ(dlg->boxes().size(), t.share ? 0 : 1) << t.text;
        if (!t.share) {
            EXPECT_EQ(dlg->last().title, "Механическая обработка");
        }
    }

    EXPECT_FALSE(Meh_Yield_Mode());
    EXPECT_EQ(Meh_Header(false), "Сохранность");
    Reg_Save(15, "boolProcUseInBase", "False");
    EXPECT_TRUE(Meh_Yield_Mode());
    EXPECT_EQ(Meh_Header(true), "Выход, г");
}

TEST_F(Losses, AddingAndDeletingKeepTheVariantsContiguous)
{
    const Prod_Key flour = show(3);
    ASSERT_TRUE(Meh_Obr_Add(flour));
    EXPECT_EQ(rows(), (QStringList{"потери=90,00", "очистка=100,00"}));
    EXPECT_EQ(out(), "90,00");
    ASSERT_TRUE(Meh_Store_Value(flour, 2, 95));
    // Deleting either of two leaves the lone standard row with the other's value.
    ASSERT_TRUE(Del_Meh_Obr(flour, 1));
    EXPECT_EQ(rows(), QStringList{"(стандартн.)=95,00"});
    EXPECT_EQ(product(3, "Список1").toString(), "");
    EXPECT_FALSE(Del_Meh_Obr(flour, 1));
    EXPECT_EQ(dlg->last().text, "Удалить единственную обработку невозможно\r");

    // a, b, c less b: c moves to field 2, name field 3 is emptied, its value stays.
    const Prod_Key carrot = show(2);
    ASSERT_TRUE(Del_Meh_Obr(carrot, 2));
    EXPECT_EQ(rows(), (QStringList{"очистка=80,00", "соломка=70,00"}));
    EXPECT_EQ(product(2, "Потери2").toDouble(), 70);
    EXPECT_EQ(product(2, "Список3").toString(), "");
    EXPECT_EQ(product(2, "Потери3").toDouble(), 70);

    // Up to twelve; the thirteenth is refused.
    for (int i = 3; i <= 12; ++i)
        ASSERT_TRUE(Meh_Obr_Add(carrot)) << i;
    EXPECT_EQ(Meh_Read().rows.size(), 12);
    dlg->clear();
    EXPECT_FALSE(Meh_Obr_Add(carrot));
    EXPECT_EQ(dlg->last().text, "Максимально может быть 12 вариантов.\rУдалите предыдующие варианты");
    EXPECT_EQ(dlg->last().icon(), ym::ui::vbInformation);

    // The standard command copies a variant's value; a row outside the grid does nothing.
    ASSERT_TRUE(Def_Meh_Obr(carrot, 2));
    EXPECT_EQ(out(), "70,00");
    EXPECT_FALSE(Def_Meh_Obr(carrot, 0));
    EXPECT_FALSE(Del_Meh_Obr(carrot, 0));
    EXPECT_FALSE(Del_Meh_Obr(carrot, 13));

    // A seasonal product has no variants to add or delete; its months take values.
    const Prod_Key potato = show(1);
    EXPECT_FALSE(Meh_Obr_Add(potato));
    EXPECT_FALSE(Del_Meh_Obr(potato, 1));
    EXPECT_FALSE(Meh_Store_Name(potato, 1, "весна"));
    ASSERT_TRUE(Meh_Store_Value(potato, 3, 55));
    EXPECT_EQ(product(1, "Потери3").toDouble(), 55);
}

TEST_F(Losses, AnEmptiedNameOrAStoredGapLeavesNoHole)
{
    const Prod_Key carrot = show(2);
    ASSERT_TRUE(Meh_Store_Name(carrot, 2, ""));
    EXPECT_EQ(rows(), (QStringList{"очистка=80,00", "соломка=70,00"}));
    ASSERT_TRUE(Meh_Store_Name(carrot, 1, "мойка"));
    EXPECT_EQ(product(2, "Список1").toString(), "мойка");

    // A base that holds a gap: each row still writes its own field, and a change closes it.
    prod("UPDATE dt010 SET \"Список1\" = 'a', \"Потери1\" = 50, \"Список2\" = NULL, \"Потери2\" = 1,"
         " \"Список3\" = 'c', \"Потери3\" = 60 WHERE \"Код\" = 3;");
    const Prod_Key flour = show(3);
    EXPECT_EQ(rows(), (QStringList{"a=50,00", "c=60,00"}));
    ASSERT_TRUE(Meh_Store_Value(flour, 2, 65));
    EXPECT_EQ(product(3, "Потери3").toDouble(), 65);
    EXPECT_EQ(product(3, "Потери2").toDouble(), 1);
    ASSERT_TRUE(Meh_Obr_Add(flour));
    EXPECT_EQ(rows(), (QStringList{"a=50,00", "c=65,00", "очистка=100,00"}));
    EXPECT_EQ(product(3, "Список2").toString(), "c");

    // Another product current: nothing is written.
    show(2);
    EXPECT_FALSE(Meh_Store_Value(flour, 1, 10));
    EXPECT_FALSE(Meh_Obr_Add(flour));
    EXPECT_EQ(product(3, "Потери1").toDouble(), 50);
}

} // namespace
