/*
 * Exercises two places where menu kinds are kept: the rows of the table menu_name with their
 * mark-ups, and the older numbered list that lives in the settings under opt::MenuN. The fixture
 * adds the table to the bases set up by PricesBases, while put and stored write and read the
 * numbered keys directly. A test of the older list thus lays down keys, lets Legacy_Menu_Open or
 * Legacy_Menu_Store work on them, and compares both the returned names and the keys left behind.
 * The last test points the settings store at a path that cannot be written, to reach the error
 * message.
 */
#include "menu/kinds.h"

#include "core/dbconn.h"
#include "core/options.h"
#include "core/registry.h"
#include "platform/settings/settings.h"
#include "support/prices_bases.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using ym::test::PricesBases;

class Kinds : public PricesBases {
protected:
    void SetUp() override
    {
        PricesBases::SetUp();
        // The rows cover a number, an unset mark-up and a text. SQLite keeps 'abc' as text even in
        // a REAL column, because that affinity converts only text that looks like a number.
        calc(QStringLiteral("CREATE TABLE menu_name (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
                            " menu_name TEXT COLLATE NOCASE, Nac REAL);"
                            "INSERT INTO menu_name (menu_name, Nac) VALUES ('Обед', 20), ('Ужин', NULL), ('Полдник', 'abc');"));
    }
    // The keys of the older list as stored: number -> name.
    static QMap<int, QString> stored()
    {
        QMap<int, QString> m;
        // Only numbers that have a key come back, so a gap in the list is missing from the map
        // instead of appearing as an empty name.
        for (int n : Opt_Numbers(opt::MenuN))
            m.insert(n, Opt_Get(opt::MenuN, n));
        return m;
    }
    static void put(const QMap<int, QString>& keys)
    {
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            Opt_Save(opt::MenuN, it.key(), it.value());
    }
};

TEST_F(Kinds, MarkupIsStoredAsANumberAndShownWithTheDecimalComma)
{
    const Markup_Table t = Kinds_Table();
    QList<Markup_Row> rows = Markup_Rows(t);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(Markup_Text(t, rows[0]), QStringLiteral("20"));
    EXPECT_EQ(Markup_Text(t, rows[1]), QStringLiteral("0")); // unset
    EXPECT_EQ(Markup_Text(t, rows[2]), QStringLiteral("0")); // no number

    // Comma and point are both accepted as the decimal sign on input. The row is addressed by its
    // id, not by its place in the list.
    EXPECT_TRUE(Markup_Store(t, rows[1].id, QStringLiteral("12,5")));
    EXPECT_TRUE(Markup_Store(t, rows[2].id, QStringLiteral("7.25")));
    // The rows are a copy taken before the change, so they have to be fetched again to see what
    // was stored.
    rows = Markup_Rows(t);
    EXPECT_EQ(rows[1].markup, QVariant(12.5));
    EXPECT_EQ(Markup_Text(t, rows[1]), QStringLiteral("12,5"));
    EXPECT_EQ(Markup_Text(t, rows[2]), QStringLiteral("7,25"));
}

// The older list as its window opens it, from what the settings hold.
TEST_F(Kinds, OpeningTheOlderListKeepsEveryStoredName)
{
    const QStringList defaults = Legacy_Menu_Defaults();
    struct Case {
        const char* name;
        QMap<int, QString> before;
        QStringList listed;
        QMap<int, QString> after;
    };
    QMap<int, QString> many; // Menu2 .. Menu99 hold names, Menu1 is empty
    QStringList manyNames;
    for (int n = 2; n <= 99; ++n) {
        many.insert(n, QStringLiteral("Меню %1").arg(n));
        manyNames.append(QStringLiteral("Меню %1").arg(n));
    }
    QMap<int, QString> manyAfter;
    // The list ends at 100 entries. The 98 names of Menu2 to Menu99 leave room for two of the
    // three defaults, hence mid(0, 2).
    const QStringList manyListed = defaults.mid(0, 2) + manyNames;
    // Keys count from 1 and the list from 0. "Меню 2" sits at index 2 and so moves to key 3, and
    // "Меню 99" ends on key 100.
    for (int p = 1; p <= manyListed.size(); ++p)
        manyAfter.insert(p, manyListed.at(p - 1));
    const QList<Case> cases = {
        {"nothing stored: the defaults", {}, defaults, {{1, defaults[0]}, {2, defaults[1]}, {3, defaults[2]}}},
        {"gaps are listed in key order and left as stored", {{1, "А"}, {3, "В"}}, {"А", "В"}, {{1, "А"}, {3, "В"}}},
        {"Menu1 empty: the defaults come first, the names after them",
         {{1, ""}, {2, "Школьное"}, {4, "Детское"}},
         defaults + QStringList{"Школьное", "Детское"},
         {{1, defaults[0]}, {2, defaults[1]}, {3, defaults[2]}, {4, "Школьное"}, {5, "Детское"}}},
        {"the defaults give way to the names when the keys run out", many, manyListed, manyAfter},
    };
    // The cases share one settings store, so the keys left by the case before are deleted first;
    // otherwise they would mix with c.before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n : Opt_Numbers(opt::MenuN))
            Opt_Delete(opt::MenuN, n);
        put(c.before);
        // The two strings name the calling window and procedure. They matter only when storing
        // fails, where they turn up in the message.
        EXPECT_EQ(Legacy_Menu_Open(QStringLiteral("frmRenameMenu"), QStringLiteral("Form_Load")), c.listed);
        EXPECT_EQ(stored(), c.after);
        EXPECT_TRUE(dlg->boxes().isEmpty());
    }
}

TEST_F(Kinds, StoringTheOlderListLeavesNoKeyPastItsEnd)
{
    // Keys 101 and 150 lie beyond the list's 100 places; storing two names must clear them as well
    // as key 3.
    put({{1, "А"}, {2, "Б"}, {3, "В"}, {101, "Сто первое"}, {150, "Сто пятидесятое"}});
    // Keys of another form are not the list's.
    Reg_Save(Sec_Calc, QStringLiteral("Menu05"), QStringLiteral("чужое"));
    Reg_Save(Sec_Calc, QStringLiteral("MenuX"), QStringLiteral("чужое"));

    Legacy_Menu_Store({"Б", "Г"});
    // This also shows that Menu05 is not taken for number 5, since stored() would then hold a
    // third entry.
    EXPECT_EQ(stored(), (QMap<int, QString>{{1, "Б"}, {2, "Г"}}));
    EXPECT_EQ(Reg_Get(Sec_Calc, QStringLiteral("Menu05")), QStringLiteral("чужое"));
    EXPECT_EQ(Reg_Get(Sec_Calc, QStringLiteral("MenuX")), QStringLiteral("чужое"));

    Legacy_Menu_Store({});
    EXPECT_TRUE(stored().isEmpty());
    // 101 names are one more than fit: the call raises errSubscript, and the next check shows that
    // no part of the list stays stored.
    EXPECT_EQ(ym::test::errorOf([] { Legacy_Menu_Store(QStringList(101, QStringLiteral("М"))); }), ym::errSubscript);
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(Kinds, DefaultsThatCannotBeStoredAreSaidOnceAndListed)
{
    // A settings file below a plain file cannot be written.
    const QString blocker = tmp.filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The path uses the plain file as if it were a directory. The store is switched before the
    // list is opened, so writing the defaults is what fails.
    ym::settings::setStoreFile(blocker + QStringLiteral("/settings.conf"));

    EXPECT_EQ(Legacy_Menu_Open(QStringLiteral("frmRenameMenu"), QStringLiteral("Form_Load")), Legacy_Menu_Defaults());
    // Three defaults are due to be stored, yet the failure gives one message, not one for each
    // key.
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.startsWith(QStringLiteral("Ошибка выполнения функции: Не удалось записать файл настроек")))
        << dlg->last().text.toStdString();
    EXPECT_TRUE(dlg->last().text.contains(QStringLiteral("frmRenameMenu\rForm_Load")));
}

} // namespace
