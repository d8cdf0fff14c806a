/*
 * Checks the composition model from the bottom up: one line record, the lists that hold such
 * records, the one-based arrays and the text table, and last the program-wide composition that
 * joins them. Lists and arrays hand out shared objects, so several tests write through one handle
 * and read through another. Errors are compared by number through errorOf. The last test works on
 * program-wide arrays and therefore sizes them itself.
 */
#include "platform/values/values.h"
#include "model/composition.h"

#include "support/errors.h"

#include <gtest/gtest.h>

namespace {

using ym::test::errorOf;

TEST(LineRecord, NewRecordIsEmpty)
{
    clsProds p;
    EXPECT_FALSE(p.Expand());
    EXPECT_FALSE(p.HS_Full());
    EXPECT_EQ(p.ID_MB(), 0);
    EXPECT_EQ(p.TN_Vid(), 0);
    EXPECT_EQ(p.Brutto(), 0);
    EXPECT_EQ(p.Netto(), 0);
    // Walks the fields by number, so the HsField values must run from 0 without gaps; the name in
    // the message tells which one failed.
    for (int i = 0; i < HsFieldCount; ++i)
        EXPECT_EQ(p.hs(static_cast<HsField>(i)), 0) << clsProds::hsName(static_cast<HsField>(i));
    for (const QString& t : {p.ID_Prod(), p.ID(), p.NameND(), p.ID_Price(), p.Oform(), p.Num_Norm(),
                             p.out(), p.ND(), p.Num_In_Base(), p.FullName(), p.ShortName()})
        EXPECT_TRUE(t.isEmpty());
    // The code is a variant that starts as null, yet reading it as text or as a number gives empty
    // and 0, not an error.
    EXPECT_TRUE(ym::isNull(p.Kod()));
    EXPECT_EQ(p.KodText(), QString());
    EXPECT_EQ(p.KodNumber(), 0);
}

TEST(LineRecord, NamedAccessorsAndIndexAgree)
{
    clsProds p;
    p.Bel(5.5);
    p.валин(1.25);
    p.Voda(70);
    EXPECT_EQ(p.hs(HsField::Bel), 5.5);
    EXPECT_EQ(p.hs(HsField::валин), 1.25);
    // The other direction: written by index, read by name, so a name tied to the wrong slot shows
    // either way.
    p.setHs(HsField::En, 131);
    EXPECT_EQ(p.En(), 131);
    EXPECT_STREQ(clsProds::hsName(HsField::Voda), "Voda");
    EXPECT_STREQ(clsProds::hsName(HsField::En), "En");
}

TEST(LineRecord, SixteenBitAndWideKeys)
{
    clsProds p;
    p.TN_Vid(32767);
    // 32767 is the largest signed 16-bit value; one more raises overflow and must leave the stored
    // value as it was.
    EXPECT_EQ(errorOf([&] { p.TN_Vid(32768); }), ym::errOverflow);
    EXPECT_EQ(p.TN_Vid(), 32767);
    p.ID_MB(40000); // the register key is 32-bit
    EXPECT_EQ(p.ID_MB(), 40000);
    p.Kod(QVariant(12));
    EXPECT_EQ(p.KodText(), "12");
    EXPECT_EQ(p.KodNumber(), 12);
}

TEST(Lists, AddItemRemove)
{
    colBludo list;
    EXPECT_EQ(list.Count(), 0);
    for (int i = 1; i <= 3; ++i)
        list.Add()->clsProds()->NameND(QString::number(i));
    auto added = list.Add();
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Item(4), added);
    EXPECT_EQ(list.Item(QVariant("2"))->clsProds()->NameND(), "2");

    list.Remove(1);
    EXPECT_EQ(list.Count(), 3);
    // The later entries move down by one: the record named 2 is now at position 1, and 4 is past
    // the end.
    EXPECT_EQ(list.Item(1)->clsProds()->NameND(), "2");
    EXPECT_EQ(errorOf([&] { list.Item(4); }), ym::errSubscript);
    EXPECT_EQ(errorOf([&] { list.Item(0); }), ym::errSubscript);
    EXPECT_EQ(errorOf([&] { list.Remove(4); }), ym::errSubscript);
    EXPECT_EQ(list.Count(), 3);
}

TEST(Lists, EntriesAndRecordsAreShared)
{
    colBludo list;
    auto entry = list.Add();
    auto rec = entry->clsProds();
    EXPECT_EQ(entry->clsProds(), rec);
    list.Item(1)->clsProds()->Brutto(12.5);
    EXPECT_EQ(rec->Brutto(), 12.5);

    colRation section;
    auto dishes = section.colBludo();
    EXPECT_EQ(dishes->Count(), 0);
    EXPECT_EQ(section.colBludo(), dishes);
}

TEST(Arrays, ElementsMadeOnFirstUse)
{
    VbArray<colBludo> a(3);
    EXPECT_EQ(a(2).Count(), 0);
    EXPECT_EQ(a.at(2), a.at(2));
    a(1).Add();
    EXPECT_EQ(errorOf([&] { a.at(4); }), ym::errSubscript);
    EXPECT_EQ(errorOf([&] { a.at(0); }), ym::errSubscript);

    auto kept = a.at(1);
    a.ReDimPreserve(5);
    EXPECT_EQ(a.at(1), kept);
    EXPECT_EQ(a(5).Count(), 0);
    // Element 1 already has one entry from above; adding through element 5 makes two.
    a.set(5, kept); // two elements naming one list
    a(5).Add();
    EXPECT_EQ(a(1).Count(), 2);

    a.ReDim(1);
    // kept still holds the old list, so a different pointer proves that ReDim made the element
    // anew.
    EXPECT_NE(a.at(1), kept);
    EXPECT_EQ(a(1).Count(), 0);

    VbArray<colRation> rations(1);
    EXPECT_EQ(rations(1).colBludo()->Count(), 0);
}

TEST(Arrays, TextTableKeepsRowsWhenColumnsGrow)
{
    TextTable t;
    t.ReDim(10, 2);
    t(1, 2) = "Обед";
    t(2, 2) = "2";
    t.ReDimPreserve(3);
    EXPECT_EQ(t.UBound(1), 10);
    EXPECT_EQ(t.UBound(2), 3);
    EXPECT_EQ(t(1, 2), "Обед");
    EXPECT_EQ(t(2, 2), "2");
    EXPECT_EQ(t(1, 3), "");
    EXPECT_EQ(errorOf([&] { t(11, 1); }), ym::errSubscript);
    EXPECT_EQ(errorOf([&] { t(1, 4); }), ym::errSubscript);
}

TEST(Composition, ProgramNamesReferToProgramComposition)
{
    Menu_Rations.ReDim(2);
    Menu_Rations(2).colBludo()->Add();
    EXPECT_EQ(Program_Composition().Menu_Rations(2).colBludo()->Count(), 1);
    EXPECT_EQ(&Menu_Sostav, &Program_Composition().Menu_Sostav);
    EXPECT_EQ(&Menu_List, &Program_Composition().Menu_List);

    Composition own; // a window's own composition is apart from the program's
    own.Menu_Rations.ReDim(1);
    own.Menu_Rations(1).colBludo()->Add();
    EXPECT_EQ(Menu_Rations(2).colBludo()->Count(), 1);
    EXPECT_EQ(Menu_Rations.UBound(), 2);
    // The array outlives the test, so it is emptied for tests that run later in the same process.
    Menu_Rations.ReDim(0);
}

} // namespace
