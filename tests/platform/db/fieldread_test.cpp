#include "support/makebase.h"
#include "support/errors.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/db/rows.h"
#include "platform/values/values.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace ym::db;

namespace {

class FieldRead : public ::testing::Test {
protected:
    std::shared_ptr<Database> make(const QString& sql)
    {
        return Database::open(ym::test::makeBase(tmp.path(), QStringLiteral("f.mdb"), sql));
    }
    QTemporaryDir tmp;
};

} // namespace

// A field names its column as the result spells it; a missing one keeps the name asked for,
// and the name stays readable on a copy of the field.
TEST_F(FieldRead, NamesOfFoundAndMissingFields)
{
    auto db = make("CREATE TABLE T (Код INTEGER PRIMARY KEY, Имя TEXT); INSERT INTO T VALUES (1, 'а');");
    auto rs = Recordset::open(db, "SELECT Код, Имя FROM T");
    const Field byText = rs->field(QStringLiteral("Имя")), byUtf8 = rs->field("ИМЯ");
    const Field copy = byUtf8;
    EXPECT_EQ(byText.name(), "Имя");
    EXPECT_EQ(copy.name(), "Имя");
    EXPECT_EQ(copy.text(), "а");
    const Field missing = rs->field("Нет");
    EXPECT_EQ(missing.name(), "Нет");
    EXPECT_EQ(ym::test::errorOf([&] { missing.value(); }), errNotFound);
    EXPECT_EQ(ym::test::errorOf([] { Field().value(); }), errNotFound);
    rs->moveNext();
    const Field past = rs->field("Код");
    EXPECT_FALSE(past.exists());
    EXPECT_EQ(past.name(), "Код");
    EXPECT_EQ(ym::test::errorOf([&] { past.value(); }), errNoCurrent);
}

// Whole numbers read exactly on both sides of the 32-bit range; texts around the length that
// is decoded without Qt read as QString::fromUtf8 makes them.
TEST_F(FieldRead, WholeNumbersAndLongTexts)
{
    auto db = make("CREATE TABLE T (Код INTEGER PRIMARY KEY, Число INTEGER, Текст TEXT);");
    const QList<qlonglong> numbers{0, -1, 2147483647, 2147483648LL, -2147483649LL, 9007199254740993LL};
    const QByteArray cyr = "Ж"; // two bytes
    const QList<QByteArray> texts{QByteArray(255, 'a'), QByteArray(256, 'a'), QByteArray(257, 'a'),
                                  QByteArray(254, 'a') + cyr, QByteArray(255, 'a') + cyr, cyr.repeated(128),
                                  cyr.repeated(129), QByteArray(255, 'a') + "\xD0"};
    for (int i = 0; i < int(texts.size()); ++i)
        db->execute("INSERT INTO T VALUES (?, ?, CAST(? AS TEXT))",
                    {i, numbers[i % numbers.size()], texts[i]});
    auto rs = Recordset::open(db, "SELECT Число, Текст FROM T ORDER BY Код");
    for (int i = 0; i < int(texts.size()); ++i) {
        const qlonglong n = numbers[i % numbers.size()];
        EXPECT_EQ(rs->field("Число").value().toLongLong(), n);
        EXPECT_EQ(ym::cstr(rs->field("Число").value()), QString::number(n));
        EXPECT_EQ(rs->field("Текст").value().toString(), QString::fromUtf8(texts[i])) << i;
        rs->moveNext();
    }
}

// Every mix of up to four pieces (ASCII, two-, three- and four-byte sequences, malformed bytes),
// at two alignments, reads as QString::fromUtf8 makes it.
TEST_F(FieldRead, TextsOfEveryMixOfSequences)
{
    const QList<QByteArray> pieces{"a", "Ж", "€", "\xF0\x9F\x98\x80", "\x80", "\xC1\x81", "\xD0"};
    QList<QByteArray> texts{""};
    for (int length = 0; length < 4; ++length) {
        const qsizetype from = texts.size() - qsizetype(std::pow(pieces.size(), length));
        const qsizetype to = texts.size();
        for (qsizetype i = from; i < to; ++i)
            for (const QByteArray& p : pieces)
                texts.append(texts[i] + p);
    }
    QString script = "CREATE TABLE T (Код INTEGER PRIMARY KEY, Текст TEXT);";
    for (int i = 0; i < int(texts.size()); ++i)
        for (const char* prefix : {"", "z"})
            script += QString("INSERT INTO T (Текст) VALUES (CAST(X'%1' AS TEXT));")
                          .arg(QString::fromLatin1((prefix + texts[i]).toHex()));
    auto db = make(script);
    const Rows rows = db->query("SELECT Текст FROM T ORDER BY Код");
    ASSERT_EQ(rows.count(), 2 * int(texts.size()));
    for (int i = 0; i < rows.count(); ++i) {
        const QByteArray bytes = (i % 2 ? "z" : "") + texts[i / 2];
        ASSERT_EQ(rows.value(i, 0).toString(), QString::fromUtf8(bytes)) << bytes.toHex().toStdString();
    }
}
