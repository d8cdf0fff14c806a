// Listing, recognising and switching the additional bases.
#include "core/dbconn.h"
#include "core/dopbases.h"
#include "core/globals.h"
#include "core/options.h"
#include "platform/db/database.h"
#include "support/dop_bases.h"

#include <QFile>

using ym::test::errorOf;

// Lets gtest print a QString as text in failure messages. It is found through the argument's
// namespace, so it stays in the global one, where QString lives.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The helpers read the program's globals and settings, so what they return is the state at the
// moment of the call.
class Bases : public ym::test::DopBases {
protected:
    // The popup's entries as "caption key", the current one marked with "*".
    static QStringList items(Dop_Kind kind)
    {
        QStringList out;
        for (const Dop_Base_Item& i : Dop_Base_Items(kind))
            out << (i.current ? "*" : "") + i.caption + " " + i.key;
        return out;
    }
    // What a switch may change, to see that a failed one changed none of it.
    struct State {
        QString file, setting, path1, path4, kinds;
        bool operator==(const State&) const = default;
    };
    static State state()
    {
        // Entries 0 and 3 are connections 1 and 4, the two on the costing base. The "-" tells a
        // missing setting from an empty one, and value(0) gives an empty list when there are no
        // menu names.
        return {File_Calc, Opt_Get(opt::dbWS, "-"), Conn_Table()[0].Path, Conn_Table()[3].Path,
                Menu_Names.value(0).join(",")};
    }
    static QString outletName()
    {
        // Goes through connection 4, so it shows whether that one followed a switch of connection
        // 1. It leaves that connection selected, with a new result.
        Base_Select(QString::number(Conn_Sklad));
        Rec_Open("SELECT l1 FROM dt103 ORDER BY ID");
        return Fld("l1").text();
    }
};

TEST_F(Bases, TheBaseInUseIsTheWholePathWithoutLetterCase)
{
    // The names are chosen to be mistaken for each other: ba.mdb ends in "a.mdb", bar.mdb begins
    // like ba.mdb, and db101.mdb exists in both folders. The hidden file and notes.txt must not be
    // listed at all.
    base(Path_DopCalc + "/db101.mdb", ""); // the standard file's name in the additional folder
    base(Path_DopCalc + "/ba.mdb", "");
    base(Path_DopCalc + "/.hidden.mdb", "");
    QFile(baseDir() + "/" + Path_DopCalc + "/notes.txt").open(QIODevice::WriteOnly);
    const QStringList files = {"&(Стандартная) mn1", "ba.mdb mn2", "bar.mdb mn3", "db101.mdb mn4", "kafe.mdb mn5"};
    struct Case {
        const char* file;
        int current; // the entry marked, -1 none
    } cases[] = {
        {"db101.mdb", 0},        {"DB101.MDB", 0},         {"dop_calc/ba.mdb", 1}, {"DOP_CALC\\BA.mdb", 1},
        {"dop_calc//bar.mdb", 2}, {"dop_calc/db101.mdb", 3}, {"dop_calc/Kafe.MDB", 4}, {"a.mdb", -1},
        {"dop_calc/a.mdb", -1},   {"ba.mdb", -1},            {"другая/bar.mdb", -1},
    };
    // A bare name means the standard folder: "db101.mdb" marks entry 0, "dop_calc/db101.mdb" entry
    // 3. Letter case, backslashes and doubled slashes do not matter, so "DOP_CALC\BA.mdb" marks
    // entry 1, while "ba.mdb" without its folder marks none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        File_Calc = c.file;
        QStringList want = files;
        if (c.current >= 0)
            want[c.current].prepend("*");
        EXPECT_EQ(items(Dop_Kind::Calc), want);
    }
    // A missing folder leaves the standard entry alone and raises nothing; product bases have a
    // folder of their own and are still listed.
    Path_DopCalc = "нет_такой";
    File_Calc = "db101.mdb";
    EXPECT_EQ(items(Dop_Kind::Calc), QStringList{"*&(Стандартная) mn1"});
    EXPECT_EQ(items(Dop_Kind::Prod), (QStringList{"*&(Стандартная) mn1", "opt.mdb mn2"}));
}

TEST_F(Bases, ACostingSwitchReopensStoresAndTellsTheWindows)
{
    QStringList told;
    // The first callback is asked before the switch and may refuse it; the second is told
    // afterwards. Recording File_Calc in the second shows that the new path is already in place
    // when windows hear of it.
    Bases_Watch watch([&](Dop_Kind k) { return told << QString("ask %1").arg(int(k)), true; },
                      [&](Dop_Kind k) { told << QString("done %1 %2").arg(int(k)).arg(File_Calc); });

    ASSERT_TRUE(Set_Dop_Calc_Base("kafe.mdb"));
    EXPECT_EQ(File_Calc, "dop_calc/kafe.mdb");
    EXPECT_EQ(Opt_Get(opt::dbWS), "dop_calc/kafe.mdb");
    EXPECT_EQ(Conn_Table()[0].Path, baseDir() + "/dop_calc/kafe.mdb");
    EXPECT_EQ(outletName(), "Кафе «Уют»"); // connection 4 follows 1
    EXPECT_EQ(Menu_Names[0], QStringList{"Бизнес-ланч"});
    EXPECT_EQ(told, (QStringList{"ask 2", "done 2 dop_calc/kafe.mdb"}));

    // A base without the program's own tables gets them, as at start-up.
    ASSERT_TRUE(Set_Dop_Calc_Base("bar.mdb"));
    // Opened apart from the connection table, to see what was really written to the file.
    auto bar = ym::db::Database::open(baseDir() + "/dop_calc/bar.mdb");
    for (const char* t : {"menu_name", "Margin", "Реестр_Калькуляций"})
        EXPECT_TRUE(bar->hasTable(t, Qt::CaseInsensitive)) << t;

    ASSERT_TRUE(Set_Standard_Calc_Base());
    EXPECT_EQ(File_Calc, "db101.mdb");
    // The default comes back, so returning to the standard base removes the setting instead of
    // storing the standard name.
    EXPECT_EQ(Opt_Get(opt::dbWS, "deleted"), "deleted");
    EXPECT_EQ(outletName(), "Столовая");
    EXPECT_EQ(Menu_Names[0], (QStringList{"Завтрак", "Обед"}));
    for (const auto& b : dlg->boxes())
        ADD_FAILURE() << b.text.toStdString();
}

TEST_F(Bases, AFailedSwitchChangesNothing)
{
    QFile text(baseDir() + "/dop_calc/text.mdb");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("это не база");
    text.close();
    // Has just dt103, so the message must name the other five tables; the next base lacks one
    // table and must name that one.
    base("dop_calc/empty.mdb", "CREATE TABLE dt103 (ID INTEGER, l1 TEXT);");
    base("dop_calc/noGroups.mdb", "CREATE TABLE dt101 (ID INTEGER); CREATE TABLE dt102 (ID INTEGER);"
                                  "CREATE TABLE dt103 (ID INTEGER); CREATE TABLE dt105 (ID INTEGER);"
                                  "CREATE TABLE Menu (ID INTEGER);");
    // The starting point is an additional base on purpose: a failed switch that fell back to the
    // standard one would then show in the state.
    ASSERT_TRUE(Set_Dop_Calc_Base("kafe.mdb"));
    const State before = state();

    int asked = 0;
    Bases_Watch watch([&](Dop_Kind) { return ++asked, true; }, [&](Dop_Kind) { ADD_FAILURE() << "told"; });
    struct Case {
        const char* name;
        int error;
        const char* says;
    } cases[] = {
        {"none.mdb", ym::db::errCannotOpen, "Файл не найден: "},
        {"text.mdb", ym::db::errCannotOpen, "/dop_calc/text.mdb» не является базой данных"},
        {"empty.mdb", ym::db::errNoTable, "не база калькуляций: в нём нет таблиц Группы_ЕдИ, dt102, dt105, dt101, Menu"},
        {"noGroups.mdb", ym::db::errNoTable, "в нём нет таблиц Группы_ЕдИ"},
        {"../db101.mdb", ym::errInvalidCall, "Недопустимое имя файла базы: ../db101.mdb"},
        {".hidden.mdb", ym::db::errCannotOpen, "Файл не найден: "},
    };
    // This file does exist, yet a hidden name is reported as not found.
    base("dop_calc/.hidden.mdb", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Set_Dop_Calc_Base(c.name);
            ADD_FAILURE() << "switched";
        } catch (const ym::VbError& e) {
            EXPECT_EQ(e.number(), c.error);
            EXPECT_TRUE(Db_Failure_Text(e).contains(QString::fromUtf8(c.says))) << Db_Failure_Text(e).toStdString();
        }
        // Compared after each failure, so a partial change is tied to the case that caused it.
        EXPECT_EQ(state(), before);
    }
    {
        // While this object lives a switch is refused, even one back to the standard base. The
        // block ends its life before the checks below.
        Bases_Busy busy;
        EXPECT_EQ(errorOf([] { Set_Standard_Calc_Base(); }), ym::errInvalidCall);
        EXPECT_EQ(state(), before);
    }
    // The file is checked before the windows are asked, so nobody is bothered about a switch that
    // cannot happen.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(outletName(), "Кафе «Уют»");
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(Bases, AWindowMayKeepTheOldBase)
{
    const State before = state();
    bool told = false;
    // A refusal is an answer and not an error: the switch returns false, throws nothing and skips
    // the second callback.
    Bases_Watch keep([](Dop_Kind) { return false; }, [&](Dop_Kind) { told = true; });
    EXPECT_FALSE(Set_Dop_Calc_Base("kafe.mdb"));
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(told);
}

TEST_F(Bases, ProductAndRecipeSwitches)
{
    int told = 0;
    // A null first callback raises no objection. The watch is held by pointer so that it can be
    // dropped halfway through the test.
    auto watch = std::make_unique<Bases_Watch>(nullptr, [&](Dop_Kind) { ++told; });
    ASSERT_TRUE(Dop_Switch(Dop_Kind::Prod, "opt.mdb"));
    EXPECT_EQ(File_Prod, "dop_bp/opt.mdb");
    EXPECT_EQ(Opt_Get(opt::dbProd), "dop_bp/opt.mdb");
    // The product reference of the costing base's queries follows.
    Base_Select("1");
    Rec_Open("SELECT Имя2 FROM " + Ref_Prod + " WHERE Код = 1");
    EXPECT_EQ(Fld("Имя2").text(), "Картофель мытый, опт");

    ASSERT_TRUE(Dop_Switch(Dop_Kind::Bl, "school.mdb"));
    EXPECT_EQ(File_Bl, "dop_bb/school.mdb");
    EXPECT_EQ(Opt_Get(opt::NameBlBase), "dop_bb/school.mdb");
    Base_Select("3");
    Rec_Open("SELECT BD_Name FROM Base_ID");
    EXPECT_EQ(Fld("BD_Name").text(), "Школьные завтраки");
    EXPECT_EQ(File_Calc, "db101.mdb");

    watch.reset(); // a window that closed is told no more
    ASSERT_TRUE(Dop_Switch(Dop_Kind::Bl, QString()));
    EXPECT_EQ(File_Bl, "bl_base.mdb");
    // One for the product switch and one for the first recipe switch; the third came after the
    // watch was gone.
    EXPECT_EQ(told, 2);

    // A recipe base is a base with its list of recipe tables; a product base one with products.
    EXPECT_EQ(errorOf([] { Dop_Switch(Dop_Kind::Bl, "../dop_calc/kafe.mdb"); }), ym::errInvalidCall);
    // The name is now plain and the file exists, so it is the missing recipe list that makes the
    // switch fail.
    base("dop_bb/kafe.mdb", "CREATE TABLE dt103 (ID INTEGER);");
    EXPECT_EQ(errorOf([] { Dop_Switch(Dop_Kind::Bl, "kafe.mdb"); }), ym::db::errNoTable);
    // Stands for a start-up without a product connection: there is nothing to reopen, and
    // File_Prod must keep its value.
    Conn_Prod = -1;
    EXPECT_EQ(errorOf([] { Dop_Switch(Dop_Kind::Prod, QString()); }), ym::errInvalidCall);
    EXPECT_EQ(File_Prod, "dop_bp/opt.mdb");
}

TEST_F(Bases, AReadOnlyBaseIsMadeWritableFirst)
{
    const QString file = baseDir() + "/dop_calc/kafe.mdb";
    // Takes away the owner's write permission, which the switch has to give back before it opens
    // the base.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(Set_Dop_Calc_Base("kafe.mdb"));
    EXPECT_TRUE(QFile::permissions(file) & QFileDevice::WriteOwner);
}

} // namespace
