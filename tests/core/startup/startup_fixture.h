#pragma once
// Small bases of the three kinds, for the start-up and upgrade tests.
#include "core/dbconn.h"
#include "core/globals.h"
#include "platform/db/database.h"
#include "support/db_fixture.h"
#include "support/settings_fixture.h"

#include <QStringList>

namespace startup_test {

// A costing base of the older layout: no menu-kinds table, no register, outlets without "Nac",
// stored menus without the costing fields and "Margin" with "group" instead of "gr".
inline const char* kOldCalc = R"(
CREATE TABLE dt104 (ID INTEGER PRIMARY KEY, Номер TEXT COLLATE NOCASE);
CREATE TABLE dt103 (ID INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE);
INSERT INTO dt103 (Name) VALUES ('Столовая');
CREATE TABLE Menu (ID INTEGER PRIMARY KEY, Дата TEXT COLLATE NOCASE, Name TEXT COLLATE NOCASE);
CREATE TABLE Margin (id INTEGER PRIMARY KEY AUTOINCREMENT, "group" TEXT COLLATE NOCASE,
  dishe TEXT COLLATE NOCASE, base TEXT COLLATE NOCASE, margin REAL);
INSERT INTO Margin ("group", dishe, margin) VALUES ('Супы', 'Борщ', 10), (NULL, 'Щи', 5);
)";

inline const char* kProd = "CREATE TABLE dt010 (Код INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE);";
inline const char* kBl = "CREATE TABLE Base_ID (BD_Name TEXT COLLATE NOCASE, BD_Table TEXT COLLATE NOCASE);";

// Base folder in a temporary folder, scripted dialogs, a clean connection table and store.
class StartupTest : public ym::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Set_Conn_End([] { throw ProgramEnded(); });
    }
    void TearDown() override
    {
        Set_Conn_End({});
        DbTest::TearDown();
    }
    struct ProgramEnded {};

    // The three bases with the given costing base.
    void bases(const QString& calcSql)
    {
        calcPath = base("db101.mdb", calcSql);
        base("db011.MDB", kProd);
        base("bl_base.mdb", kBl);
    }
    // Connection 1 on the costing base, as start-up makes it.
    void connectCalc()
    {
        File_Calc = "db101.mdb";
        Tb_Nakl = "dt104";
        Connect_Init();
        ASSERT_EQ(ConnectSet(File_Calc, Tb_Nakl, false), 1);
    }
    // Every table of the costing base with its fields and rows, to compare two states.
    QString dump() const
    {
        auto db = ym::db::Database::open(calcPath);
        QString out;
        for (const QString& t : db->tableNames()) {
            const QStringList fields = db->fieldNames(t);
            QStringList cols;
            for (const QString& f : fields)
                cols << "quote(" + ym::db::quoteIdentifier(f) + ")";
            out += t + ": " + fields.join(',') + "\n";
            out += db->scalar("SELECT group_concat(" + cols.join(" || ',' || ") + ", '|') FROM " +
                              ym::db::quoteIdentifier(t))
                       .toString() +
                   "\n";
        }
        return out;
    }

    TempSettings settings;
    QString calcPath;
};

} // namespace startup_test
